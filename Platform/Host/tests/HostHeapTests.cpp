// The host heap: accounting, the "host.heap" fault, misuse and the opt-in live-block check.
#include <Host/AcBase.h>
#include <Host/AcDb.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::liveHeapBlocks;

// The live blocks allocated after the first `skip` ones.
std::vector<std::uint64_t> NewBlocks(std::size_t skip) {
  std::vector<std::uint64_t> blocks = liveHeapBlocks();
  return {blocks.begin() + static_cast<std::ptrdiff_t>(std::min(skip, blocks.size())), blocks.end()};
}

std::vector<std::string> HeapEndCheckFailures() {
  std::vector<std::string> failures;
  for (const std::string& line : kvs::testing::runEndChecks())
    if (line.rfind("host.heap", 0) == 0) failures.push_back(line);
  return failures;
}

TEST(HostHeap, CountsBlocksUntilFreed) {
  const std::size_t before = liveHeapBlocks().size();
  void* small = acHeapAlloc(nullptr, 24);
  void* empty = acHeapAlloc(nullptr, 0);
  void* other = acHeapAlloc(nullptr, 0);
  ASSERT_TRUE(small && empty && other);
  EXPECT_NE(empty, other);
  std::memset(small, 0xAB, 24);
  EXPECT_THAT(NewBlocks(before), testing::ElementsAre(24u, 0u, 0u));

  acHeapFree(nullptr, nullptr);
  acHeapFree(nullptr, empty);
  EXPECT_THAT(NewBlocks(before), testing::ElementsAre(24u, 0u));
  acHeapFree(nullptr, small);
  acHeapFree(nullptr, other);
  EXPECT_EQ(liveHeapBlocks().size(), before);

  EXPECT_EQ(acHeapAlloc(nullptr, std::size_t{0x80000000}), nullptr);
  EXPECT_EQ(liveHeapBlocks().size(), before);
}

TEST(HostHeap, FaultPointFailsTheNthAllocationAndDatabaseNew) {
  kvs::testing::faults().failNth("host.heap", 2);
  void* first = acHeapAlloc(nullptr, 8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(acHeapAlloc(nullptr, 8), nullptr);
  acHeapFree(nullptr, first);

  // A database made with new comes from the host heap: the failure gives null and no database.
  const std::size_t before = liveHeapBlocks().size();
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(new AcDbDatabase(), nullptr);
  AcDbDatabase* database = new AcDbDatabase();
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(liveHeapBlocks().size(), before + 1);
  delete database;
  EXPECT_EQ(liveHeapBlocks().size(), before);
}

TEST(HostHeap, ForeignBlocksAndOtherHeapsAreMisuse) {
  int onStack = 0;
  EXPECT_THROW(acHeapFree(nullptr, &onStack), kvs::testing::StandInMisuse);
  auto* someHeap = reinterpret_cast<AcHeap*>(&onStack);
  EXPECT_THROW(acHeapAlloc(someHeap, 8), kvs::testing::StandInMisuse);
  EXPECT_EQ(kvs::testing::misuseLog().size(), 2u);
  kvs::testing::acknowledgeMisuse();
}

// A freed block, a pointer inside a live block and a freed neighbour's address are not blocks of the
// heap: each free is misuse and leaves the live blocks as they were.
TEST(HostHeap, DoubleFreesAndInnerPointersAreMisuse) {
  const std::size_t before = liveHeapBlocks().size();
  auto* first = static_cast<unsigned char*>(acHeapAlloc(nullptr, 64));
  void* second = acHeapAlloc(nullptr, 64);
  void* third = acHeapAlloc(nullptr, 8);
  ASSERT_TRUE(first && second && third);
  acHeapFree(nullptr, second);
  EXPECT_THROW(acHeapFree(nullptr, second), kvs::testing::StandInMisuse);
  EXPECT_THROW(acHeapFree(nullptr, first + 16), kvs::testing::StandInMisuse);
  EXPECT_THROW(acHeapFree(nullptr, first + 1), kvs::testing::StandInMisuse);
  EXPECT_EQ(kvs::testing::misuseLog().size(), 3u);
  kvs::testing::acknowledgeMisuse();
  EXPECT_THAT(NewBlocks(before), testing::ElementsAre(64u, 8u));
  acHeapFree(nullptr, first);
  acHeapFree(nullptr, third);
  EXPECT_EQ(liveHeapBlocks().size(), before);
}

TEST(HostHeap, LiveBlockCheckReportsOnlyThisTestsBlocksWhenAskedFor) {
  void* older = acHeapAlloc(nullptr, 16);
  kvs::testing::resetAll();  // a new test starts: the older block belongs to no test
  void* leaked = acHeapAlloc(nullptr, 40);
  EXPECT_THAT(HeapEndCheckFailures(), testing::IsEmpty());  // not asked for

  kvs::testing::host::checkHeapBlocksAtEnd();
  EXPECT_THAT(HeapEndCheckFailures(),
              testing::ElementsAre("host.heap: a block of 40 bytes is still allocated"));
  acHeapFree(nullptr, leaked);
  EXPECT_THAT(HeapEndCheckFailures(), testing::IsEmpty());
  acHeapFree(nullptr, older);
}

}  // namespace KVS_UNITY_ID
}  // namespace
