// The KT allocator: accounting, Realloc, the allocation fault, misuse and the live-block check.
#include "alloc/KtAllocator.h"

#include <KT/Testing/KtTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KT_TEST_ASKS_SANITIZER 1
extern "C" int __asan_address_is_poisoned(const volatile void* addr);
#endif

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::kt::KtAllocator;
using kvs::testing::kt::LiveBlock;
using kvs::testing::kt::liveBlocks;
using kvs::testing::kt::liveSites;

IKtAllocator& Kt() { return KtAllocator::Instance(); }

// The blocks allocated after the first `skip` live ones, as "file:line kind size".
std::vector<std::string> NewBlocks(std::size_t skip) {
  std::vector<std::string> lines;
  std::vector<LiveBlock> blocks = liveBlocks();
  for (std::size_t i = skip; i < blocks.size(); ++i)
    lines.push_back(blocks[i].file + ":" + std::to_string(blocks[i].line) + " " + std::to_string(blocks[i].kind) +
                    " " + std::to_string(blocks[i].size));
  return lines;
}

std::vector<std::string> KtEndCheckFailures() {
  std::vector<std::string> failures;
  for (const std::string& line : kvs::testing::runEndChecks())
    if (line.rfind("kt.liveBlocks", 0) == 0) failures.push_back(line);
  return failures;
}

TEST(KtAllocator, AccountsBlocksByBaseNameLineKindAndSize) {
  const std::size_t before = liveBlocks().size();
  void* raw = Kt().Alloc(16, "C:\\src\\Core\\Alpha.cpp", 10, 1);
  void* empty = Kt().Alloc(0, "/home/build/Beta.cpp", 20, 0);
  void* plain = Kt().Alloc(8, "Gamma.cpp", 30, 0);
  void* fromNull = Kt().Realloc(nullptr, 4, "dir/Delta.cpp", 40);
  ASSERT_TRUE(raw && empty && plain && fromNull);
  EXPECT_NE(raw, empty);
  EXPECT_THAT(NewBlocks(before), testing::ElementsAre("Alpha.cpp:10 1 16", "Beta.cpp:20 0 0", "Gamma.cpp:30 0 8",
                                                      "Delta.cpp:40 0 4"));

  // Realloc keeps the kind and the bytes, takes the new file and line; size 0 frees; Free(null) is a no-op.
  std::memcpy(raw, "0123456789abcdef", 16);
  void* grown = Kt().Realloc(raw, 4096, "sub\\Epsilon.cpp", 50);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::memcmp(grown, "0123456789abcdef", 16), 0);
  EXPECT_EQ(Kt().Realloc(plain, 0, "Zeta.cpp", 60), nullptr);
  Kt().Free(nullptr, "Eta.cpp", 70, 0);
  Kt().Free(empty, "Eta.cpp", 71, 0);
  EXPECT_THAT(NewBlocks(before), testing::ElementsAre("Epsilon.cpp:50 1 4096", "Delta.cpp:40 0 4"));

  Kt().Free(grown, "Eta.cpp", 72, 1);
  Kt().Free(fromNull, "Eta.cpp", 73, 0);
  EXPECT_EQ(liveBlocks().size(), before);
}

TEST(KtAllocator, AllocationFaultAnswersNullAndKeepsTheOldBlock) {
  const std::size_t before = liveBlocks().size();
  kvs::testing::failNthAllocation(2);
  void* first = Kt().Alloc(8, "F.cpp", 1, 0);
  void* second = Kt().Alloc(8, "F.cpp", 2, 0);
  void* third = Kt().Alloc(8, "F.cpp", 3, 0);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);

  // Growing consults the fault point and leaves the block as it was; shrinking does not.
  kvs::testing::faults().failAlways("kt.alloc");
  std::memcpy(first, "keepsafe", 8);
  EXPECT_EQ(Kt().Realloc(first, 64, "G.cpp", 4), nullptr);
  EXPECT_EQ(std::memcmp(first, "keepsafe", 8), 0);
  EXPECT_EQ(Kt().Alloc(1, "G.cpp", 5, 0), nullptr);
  void* shrunk = Kt().Realloc(third, 4, "G.cpp", 6);
  EXPECT_NE(shrunk, nullptr);
  EXPECT_THAT(NewBlocks(before), testing::ElementsAre("F.cpp:1 0 8", "G.cpp:6 0 4"));
  kvs::testing::faults().clear();

  EXPECT_EQ(Kt().Alloc(KT_MAX_BLOCK_SIZE + 1, "H.cpp", 7, 0), nullptr);
  Kt().Free(first, "H.cpp", 8, 0);
  Kt().Free(shrunk, "H.cpp", 9, 0);
  EXPECT_EQ(liveBlocks().size(), before);
}

// A grown block keeps spare room: growing within it stays in place, accounts the bytes asked for, still
// asks the fault point, and leaves the rest of the room off limits to the address sanitizer.
TEST(KtAllocator, GrowthWithinTheSpareRoomStaysInPlace) {
  const std::size_t before = liveBlocks().size();
  auto* block = static_cast<char*>(Kt().Alloc(16, "S.cpp", 1, 0));
  auto* grown = static_cast<char*>(Kt().Realloc(block, 1000, "S.cpp", 1));
  ASSERT_NE(grown, nullptr);
  std::memset(grown, 'a', 1000);
  auto* inPlace = static_cast<char*>(Kt().Realloc(grown, 1400, "S.cpp", 1));
  EXPECT_EQ(inPlace, grown);
  EXPECT_EQ(inPlace[999], 'a');
  EXPECT_THAT(NewBlocks(before), testing::ElementsAre("S.cpp:1 0 1400"));
#ifdef KT_TEST_ASKS_SANITIZER
  EXPECT_FALSE(__asan_address_is_poisoned(inPlace + 1399));
  EXPECT_TRUE(__asan_address_is_poisoned(inPlace + 1400));
#endif
  kvs::testing::faults().failAlways("kt.alloc");
  EXPECT_EQ(Kt().Realloc(inPlace, 1450, "S.cpp", 1), nullptr);
  kvs::testing::faults().clear();
  EXPECT_THAT(NewBlocks(before), testing::ElementsAre("S.cpp:1 0 1400"));
  Kt().Free(inPlace, "S.cpp", 2, 0);
  EXPECT_EQ(liveBlocks().size(), before);
}

// Freed blocks serve later requests (outside the sanitizer a freed block of a size comes back for the
// next request of that size); random allocations, growths, shrinks and frees of sizes on both sides of
// the kept range never hand out bytes of a live block, and the live list stays right.
TEST(KtAllocator, FreedBlocksServeLaterRequestsWithoutOverlap) {
  const std::size_t before = liveBlocks().size();
#ifndef KT_TEST_ASKS_SANITIZER
  for (std::uint64_t size : {1, 16, 17, 100, 832, 1208, 4000}) {
    SCOPED_TRACE(size);
    void* first = Kt().Alloc(size, "K.cpp", 1, 0);
    Kt().Free(first, "K.cpp", 2, 0);
    void* again = Kt().Alloc(size, "K.cpp", 3, 0);
    EXPECT_EQ(again, first);
    Kt().Free(again, "K.cpp", 4, 0);
  }
#endif
  struct Live {
    unsigned char* bytes;
    std::size_t size;
    unsigned char mark;
  };
  std::vector<Live> live;
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  auto intact = [](const Live& block) {
    for (std::size_t i = 0; i < block.size; ++i)
      if (block.bytes[i] != block.mark) return false;
    return true;
  };
  unsigned char mark = 0;
  for (int step = 0; step < 4000; ++step) {
    const std::uint32_t action = next(10);
    if (live.empty() || action < 5) {
      const std::size_t size = next(2) ? next(200) : next(6000);
      auto* bytes = static_cast<unsigned char*>(Kt().Alloc(size, "R.cpp", 1, 0));
      ASSERT_NE(bytes, nullptr);
      std::memset(bytes, ++mark, size);
      live.push_back({bytes, size, mark});
    } else if (action < 7) {
      Live& block = live[next(std::uint32_t(live.size()))];
      ASSERT_TRUE(intact(block)) << "step " << step;
      const std::size_t size = next(2) ? block.size / 2 : block.size + next(3000);
      auto* bytes = static_cast<unsigned char*>(Kt().Realloc(block.bytes, size, "R.cpp", 2));
      ASSERT_TRUE(bytes || size == 0);
      block = {bytes, size, block.mark};
      if (size > 0) std::memset(bytes, block.mark, size);
      if (size == 0) {
        block = live.back();
        live.pop_back();
      }
    } else {
      const std::size_t at = next(std::uint32_t(live.size()));
      ASSERT_TRUE(intact(live[at])) << "step " << step;
      Kt().Free(live[at].bytes, "R.cpp", 3, 0);
      live[at] = live.back();
      live.pop_back();
    }
    ASSERT_EQ(liveBlocks().size(), before + live.size());
  }
  for (const Live& block : live) {
    EXPECT_TRUE(intact(block));
    Kt().Free(block.bytes, "R.cpp", 4, 0);
  }
  EXPECT_EQ(liveBlocks().size(), before);
}

TEST(KtAllocator, ForeignBlockIsMisuse) {
  int notFromKt = 0;
  EXPECT_THROW(Kt().Free(&notFromKt, "M.cpp", 1, 0), kvs::testing::StandInMisuse);
  EXPECT_THROW(Kt().Realloc(&notFromKt, 8, "M.cpp", 2), kvs::testing::StandInMisuse);
  EXPECT_EQ(kvs::testing::misuseLog().size(), 2u);
  kvs::testing::acknowledgeMisuse();
}

// Freeing or growing what is not a live block of the allocator is misuse that the end check reports,
// and leaves the live blocks as they were.
TEST(KtAllocator, DoubleFreeMovedAndInnerPointersAreMisuse) {
  void* kept = Kt().Alloc(32, "Kept.cpp", 1, 0);
  const std::size_t before = liveBlocks().size();
  void* freed = Kt().Alloc(64, "N.cpp", 1, 0);
  Kt().Free(freed, "N.cpp", 2, 0);
  void* moving = Kt().Alloc(16, "N.cpp", 3, 0);
  void* moved = Kt().Realloc(moving, 1 << 20, "N.cpp", 4);
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(moved, moving) << "a block grown to 1 MiB is expected to move";
  std::vector<void*> heapBlocks = {freed, moving, static_cast<char*>(kept) + 16, static_cast<char*>(kept) + 1};
  for (void* block : heapBlocks) {
    SCOPED_TRACE(block == freed ? "freed" : block == moving ? "old place of a moved block" : "inner pointer");
    EXPECT_THROW(Kt().Free(block, "N.cpp", 5, 0), kvs::testing::StandInMisuse);
    EXPECT_THROW(Kt().Realloc(block, 8, "N.cpp", 6), kvs::testing::StandInMisuse);
  }
  EXPECT_EQ(liveBlocks().size(), before + 1);
  EXPECT_THAT(kvs::testing::runEndChecks(),
              testing::Contains("misuse: KT Free of a block the allocator does not own"));
  kvs::testing::acknowledgeMisuse();
  Kt().Free(moved, "N.cpp", 7, 0);
  Kt().Free(kept, "N.cpp", 8, 0);
  EXPECT_EQ(liveBlocks().size(), before - 1);
}

TEST(KtAllocator, CountsLiveBlocksAndBytesPerSite) {
  auto countsOf = [](const std::string& file) {
    std::vector<std::string> lines;
    for (const auto& site : liveSites())
      if (site.file == file)
        lines.push_back(std::to_string(site.line) + " " + std::to_string(site.kind) + ": " +
                        std::to_string(site.blocks) + " blocks " + std::to_string(site.bytes) + " bytes");
    return lines;
  };
  // The same name passed from two places (two modules' copies of a header name) is one site.
  const char* const first = "inc/Sites.h";
  const char* const second = "other/Sites.h";
  void* a = Kt().Alloc(10, first, 5, 0);
  void* b = Kt().Alloc(20, second, 5, 0);
  void* c = Kt().Alloc(30, first, 5, 1);
  void* d = Kt().Alloc(40, first, 9, 0);
  EXPECT_THAT(countsOf("Sites.h"),
              testing::ElementsAre("5 0: 2 blocks 30 bytes", "5 1: 1 blocks 30 bytes", "9 0: 1 blocks 40 bytes"));
  // Realloc moves the bytes to its own line and keeps the kind.
  d = Kt().Realloc(d, 100, first, 5);
  Kt().Free(a, first, 6, 0);
  EXPECT_THAT(countsOf("Sites.h"), testing::ElementsAre("5 0: 2 blocks 120 bytes", "5 1: 1 blocks 30 bytes"));
  Kt().Free(b, first, 6, 0);
  Kt().Free(c, first, 6, 1);
  Kt().Free(d, first, 6, 0);
  EXPECT_THAT(countsOf("Sites.h"), testing::IsEmpty());
}

TEST(KtAllocator, LiveBlockCheckReportsOnlyTheTestsBlocks) {
  void* older = Kt().Alloc(8, "Older.cpp", 1, 0);
  kvs::testing::resetAll();  // a new test starts: the older block belongs to no test
  void* unchecked = Kt().Alloc(8, "Unchecked.cpp", 2, 0);
  EXPECT_THAT(KtEndCheckFailures(), testing::IsEmpty()) << "the check is opt-in";

  kvs::testing::kt::checkLiveBlocksAtEnd();
  void* leak = Kt().Alloc(24, "src/Leak.cpp", 7, 1);
  EXPECT_THAT(KtEndCheckFailures(), testing::ElementsAre("kt.liveBlocks: Unchecked.cpp:2 kind 0: 8 bytes still allocated",
                                                         "kt.liveBlocks: Leak.cpp:7 kind 1: 24 bytes still allocated"));
  Kt().Free(leak, "Leak.cpp", 8, 1);
  Kt().Free(unchecked, "Leak.cpp", 9, 0);
  EXPECT_THAT(KtEndCheckFailures(), testing::IsEmpty());
  Kt().Free(older, "Leak.cpp", 10, 0);
}

// A maker that gives up when its second block cannot be had and forgets the first: the injected
// failure answers null, and the end check reports the forgotten block and nothing for the failed one.
TEST(KtAllocator, LiveBlockCheckCatchesTheLeakOfAFailedMaker) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  kvs::testing::failNthAllocation(2);
  void* first = Kt().Alloc(12, "Maker.cpp", 1, 0);
  void* second = Kt().Alloc(48, "Maker.cpp", 2, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_THAT(KtEndCheckFailures(), testing::ElementsAre("kt.liveBlocks: Maker.cpp:1 kind 0: 12 bytes still allocated"));
  Kt().Free(first, "Maker.cpp", 3, 0);
  EXPECT_THAT(KtEndCheckFailures(), testing::IsEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
