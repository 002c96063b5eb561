// Test control of GUID generation: under the test main CoCreateGuid numbers its GUIDs.
#pragma once

#include <Windows/Types.h>

#include <cstdint>

namespace kvs::testing {

// The test GUID of a number: {7E570000-0000-4000-8000-NNNNNNNNNNNN}, the number in the last 48 bits
// (big-endian, as the text shows it). A version 4 GUID of the RFC variant, like the real ones.
constexpr GUID testGuid(std::uint64_t number) {
  GUID guid{0x7E570000, 0x0000, 0x4000, {0x80, 0x00, 0, 0, 0, 0, 0, 0}};
  for (int i = 7; i >= 2; --i, number >>= 8) guid.Data4[i] = static_cast<std::uint8_t>(number & 0xFF);
  return guid;
}

// The number of the next GUID CoCreateGuid answers in a test; 1 at the start of every test (the
// Windows reset puts it back). Numbers wrap at 48 bits.
KVS_WINDOWS_API void setGuidSeed(std::uint64_t nextNumber);
KVS_WINDOWS_API std::uint64_t guidSeed();

}  // namespace kvs::testing
