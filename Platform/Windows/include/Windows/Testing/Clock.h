// Test control of the kernel's clock: under the test main GetTickCount reads this fake clock and Sleep
// only advances it.
#pragma once

#include <Windows/Types.h>

#include <cstdint>

namespace kvs::testing {

// 2021-06-01 12:00 UTC in milliseconds since 1970-01-01 00:00 UTC: where the clock stands at the start
// of every test (the Windows reset puts it back).
inline constexpr std::int64_t kClockStart = 1622548800000;

class KVS_WINDOWS_API Clock {
 public:
  // Milliseconds since 1970-01-01 00:00 UTC.
  std::int64_t now() const;
  // Moves the clock forward; nothing else happens (no timer fires, no message is posted).
  void advance(std::uint32_t milliseconds);
};

KVS_WINDOWS_API Clock& clock();

}  // namespace kvs::testing
