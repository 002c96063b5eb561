// Test control of KT: allocator accounting and seeded settings.
#pragma once

#include <KT/KT.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvs::testing::kt {

struct LiveBlock {
  std::string file;  // base name of the asking source file
  std::int32_t line;
  std::uint8_t kind;
  std::uint64_t size;
};

// Blocks allocated and not yet freed, in allocation order.
KT_API std::vector<LiveBlock> liveBlocks();
// Opt-in end-of-test check: fail the test when it leaves KT blocks allocated.
KT_API void checkLiveBlocksAtEnd();

// Seeds one setting for the current test (cleared by the KT reset).
KT_API void seedSetting(const std::u16string& section, const std::u16string& key, const std::u16string& value);

}  // namespace kvs::testing::kt
