// KvsMapEx and KvsHashsetEx: insertion order with holes, walking by slot, Compact and its rules, the
// iterator guard, copies, the warning text, and sets of work ids over both map layouts.
#include <KT/Testing/KtTesting.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>
#include <kvstempl.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "MonitorWindow.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::MonitorWindow;
using OrderedMap = KvsMapEx<std::int64_t, std::int64_t, std::int64_t>;

class KvsMapExTest : public ::testing::Test {
 protected:
  void SetUp() override { kvs::testing::kt::checkLiveBlocksAtEnd(); }
  MonitorWindow monitor;
};

// The keys of the ordered slots, 0 for a hole; also checks that each value slot belongs to its key.
std::vector<std::int64_t> Slots(const OrderedMap& map) {
  std::vector<std::int64_t> keys;
  const auto& keyArray = map.GetKeyArray();
  const auto& valueArray = map.GetValueArray();
  EXPECT_EQ(keyArray.GetSize(), valueArray.GetSize());
  for (int i = 0; i < keyArray.GetSize(); ++i) {
    std::int64_t* key = keyArray[i];
    EXPECT_EQ(key == nullptr, valueArray[i] == nullptr);
    keys.push_back(key ? *key : 0);
    if (key) {
      EXPECT_EQ(*valueArray[i], *key * 10) << "slot " << i;
    }
  }
  return keys;
}

// A map of keys 1..slots (value key * 10) from which the first `holes` odd keys, then even keys, were
// removed, leaving holes in the ordered arrays.
void Fill(OrderedMap& map, int slots, int holes) {
  for (int key = 1; key <= slots; ++key) map[key] = key * 10;
  std::vector<int> order;
  for (int key = 1; key <= slots; key += 2) order.push_back(key);
  for (int key = 2; key <= slots; key += 2) order.push_back(key);
  for (int i = 0; i < holes; ++i) map.RemoveKey(order[i]);
}

TEST_F(KvsMapExTest, OrderedArraysKeepInsertionOrderWithHoles) {
  OrderedMap map;
  for (std::int64_t key : {50, 10, 40, 20, 30}) map[key] = key * 10;
  map.RemoveKey(10);
  map.RemoveKey(20);
  EXPECT_EQ(Slots(map), (std::vector<std::int64_t>{50, 0, 40, 0, 30}));
  EXPECT_EQ(map.GetHoleCount(), 2);

  // Walking by slot: a hole moves the index towards the end or the start; outside the array, null.
  const struct {
    std::int32_t index;
    int direction;
    std::int64_t key;  // 0: null
    std::int32_t indexAfter;
  } walks[] = {{0, 1, 50, 0}, {1, 1, 40, 2}, {1, 0, 50, 0}, {3, -1, 40, 2},
               {4, 1, 30, 4}, {5, 1, 0, 5},  {-1, 1, 0, -1}};
  for (const auto& w : walks) {
    SCOPED_TRACE(testing::Message() << w.index << " towards " << w.direction);
    std::int32_t index = w.index;
    std::int64_t* key = map.GetKeyAtPosition(index, w.direction);
    EXPECT_EQ(key ? *key : 0, w.key);
    EXPECT_EQ(index, w.indexAfter);
    std::int32_t valueIndex = w.index;
    std::int64_t* value = map.GetValueAtPosition(valueIndex, w.direction);
    EXPECT_EQ(value ? *value : 0, w.key * 10);
  }

  // Re-inserting a removed key appends it; removing the last entry empties everything.
  map[10] = 100;
  EXPECT_EQ(Slots(map), (std::vector<std::int64_t>{50, 0, 40, 0, 30, 10}));
  for (std::int64_t key : {50, 40, 30, 10}) map.RemoveKey(key);
  EXPECT_EQ(map.GetKeyArray().GetSize(), 0);
  EXPECT_EQ(map.GetHoleCount(), 0);

  OrderedMap unordered(10, false);
  unordered[1] = 10;
  std::int32_t index = 0;
  EXPECT_EQ(unordered.GetKeyAtPosition(index, 1), nullptr);
  EXPECT_EQ(unordered.GetKeyArray().GetSize(), 0);
}

TEST_F(KvsMapExTest, CompactRemovesHolesOnlyWhenTheyAreWorthIt) {
  const struct {
    int slots;
    int holes;
    bool force;
    std::int32_t removed;
  } cases[] = {
      {30, 10, false, 0},                      // 10 / 30 is not above one half
      {30, 15, false, 0},                      // exactly one half
      {30, 16, false, 16}, {12, 7, false, 0},  // 20 slots or fewer
      {21, 11, false, 11}, {30, 10, true, 10}, {12, 7, true, 7}, {12, 0, true, 0},  // nothing to remove
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.holes << " of " << c.slots << (c.force ? " forced" : ""));
    OrderedMap map;
    Fill(map, c.slots, c.holes);
    const std::vector<std::int64_t> before = Slots(map);
    EXPECT_EQ(map.Compact(c.force), c.removed);
    if (c.removed == 0) {
      EXPECT_EQ(Slots(map), before);
      continue;
    }
    std::vector<std::int64_t> expected;
    for (std::int64_t key : before)
      if (key) expected.push_back(key);
    EXPECT_EQ(Slots(map), expected);
    EXPECT_EQ(map.GetHoleCount(), 0);
    // Entries know their new slots: removing one makes a hole exactly there.
    map.RemoveKey(expected[1]);
    expected[1] = 0;
    EXPECT_EQ(Slots(map), expected);
  }
}

TEST_F(KvsMapExTest, AWalkHoldsTheGuardAndSurvivesRemovals) {
  OrderedMap map;
  Fill(map, 30, 16);
  {
    KvsMapExPosition position;
    ASSERT_TRUE(map.StartWalk(position));
    EXPECT_EQ(map.Compact(true), 0);  // the walk holds the guard

    std::vector<std::int64_t> seen;
    const std::int64_t* key = nullptr;
    std::int64_t* value = nullptr;
    while (map.WalkNext(position, key, value)) {
      EXPECT_EQ(*value, *key * 10);
      seen.push_back(*key);
      map.RemoveKey(*key + 2);  // the walk must skip the slot this empties
    }
    EXPECT_TRUE(position.IsEmpty());  // the end of the walk let go of the guard
    EXPECT_EQ(seen, (std::vector<std::int64_t>{4, 8, 12, 16, 20, 24, 28}));
    EXPECT_EQ(map.Compact(false), 23);
  }

  // Backward, with an early stop: the position lets go when it is destroyed.
  {
    KvsMapExPosition position;
    ASSERT_TRUE(map.StartWalk(position, false));
    const std::int64_t* key = nullptr;
    std::int64_t* value = nullptr;
    ASSERT_TRUE(map.WalkNext(position, key, value));
    EXPECT_EQ(*key, 28);
    KvsMapExPosition copy = position;  // copies hold the guard too
    position.Release();
    map.RemoveKey(28);
    EXPECT_EQ(map.Compact(true), 0);
  }
  EXPECT_EQ(map.Compact(true), 1);

  KvsMapExPosition unused;
  OrderedMap empty;
  EXPECT_FALSE(empty.StartWalk(unused));
  EXPECT_TRUE(unused.IsEmpty());
}

TEST_F(KvsMapExTest, TheGuardOutlivesTheMapWhileAWalkHoldsIt) {
  KvsMapExPosition position;
  {
    auto map = std::make_unique<OrderedMap>();
    (*map)[1] = 10;
    ASSERT_TRUE(map->StartWalk(position));
  }
  EXPECT_FALSE(position.IsEmpty());
  position.Release();  // frees the dead map's guard (the leak check would catch it otherwise)
  EXPECT_TRUE(position.IsEmpty());
}

TEST_F(KvsMapExTest, WalksInBucketOrderWithoutTheOrderedMode) {
  OrderedMap map(3, false);
  for (std::int64_t key = 1; key <= 8; ++key) map[key] = key * 10;
  KvsMapExPosition position;
  ASSERT_TRUE(map.StartWalk(position));
  std::vector<std::int64_t> walked;
  const std::int64_t* key = nullptr;
  std::int64_t* value = nullptr;
  while (map.WalkNext(position, key, value)) walked.push_back(*key);
  std::vector<std::int64_t> expected;
  for (KVSPOSITION pos = map.GetStartPosition(); pos;) {
    std::int64_t k = 0, v = 0;
    map.GetNextAssoc(pos, k, v);
    expected.push_back(k);
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(walked.size(), 8u);
}

TEST_F(KvsMapExTest, CopiesTakeEntriesInOrderWithoutHoles) {
  OrderedMap source(4);
  Fill(source, 9, 3);
  source.InitHashTable(0);  // has entries: ignored

  OrderedMap copy(source);
  EXPECT_EQ(copy.GetCount(), 6);
  EXPECT_EQ(Slots(copy), (std::vector<std::int64_t>{2, 4, 6, 7, 8, 9}));
  EXPECT_EQ(copy.GetHashTableSize(), source.GetHashTableSize());

  OrderedMap assigned;
  assigned[100] = 1000;
  assigned = source;
  EXPECT_EQ(Slots(assigned), Slots(copy));
  assigned = static_cast<OrderedMap&>(assigned);  // to itself: nothing
  EXPECT_EQ(assigned.GetCount(), 6);

  OrderedMap unordered(10, false);
  for (std::int64_t key : {3, 1, 2}) unordered[key] = key * 10;
  OrderedMap unorderedCopy(unordered);
  EXPECT_FALSE(unorderedCopy.IsOrdered());
  EXPECT_EQ(*unorderedCopy.PLookup(2), 20);
  EXPECT_EQ(unorderedCopy.GetCount(), 3);
}

// A failed growth of an ordered array throws and leaves no trace of the new entry.
TEST_F(KvsMapExTest, OutOfMemoryInTheOrderedArraysLeavesTheMapAsItWas) {
  const struct {
    const char* name;
    int failingNth;  // of the first insertion: buckets, node block, key array, value array
  } cases[] = {{"key array", 3}, {"value array", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrderedMap map;
    kvs::testing::failNthAllocation(c.failingNth);
    EXPECT_THROW(map[1] = 10, KvsThrowCode);
    kvs::testing::faults().clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.Contains(1));
    EXPECT_EQ(map.GetKeyArray().GetSize(), 0);
    map[2] = 20;
    map[3] = 30;
    map.RemoveKey(2);
    EXPECT_EQ(Slots(map), (std::vector<std::int64_t>{0, 3}));
  }
}

TEST_F(KvsMapExTest, WarnsWithItsOwnTextOnce) {
  KvsMapEx<std::int32_t, std::int32_t, std::int32_t> map;
  map.InitHashTable(1000003);
  for (std::int32_t i = 0; i < 8; ++i) map[9 + 1000003 * i] = i;
  const auto records = monitor.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, u"Increase the size of a hash table or optimize an KvsHashKey function");
  EXPECT_EQ(records[0].record.line, 3575u);
}

// The sets over both layouts: KvsHashset (KvsMap's) and KvsHashsetEx (KvsMapEx's).
template <class Set>
class WorkIdSetTest : public KvsMapExTest {};
using WorkIdSets = ::testing::Types<KvsHashset<kvsWorkID>, KvsHashsetEx<kvsWorkID>>;
TYPED_TEST_SUITE(WorkIdSetTest, WorkIdSets);

TYPED_TEST(WorkIdSetTest, ComparesByGuidAndCopiesOut) {
  TypeParam set;
  EXPECT_EQ(set.GetHashTableSize(), 11u);
  const GUID a = {0xA, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  const GUID b = {0xB, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  kvsWorkID first(a);
  first.index = 4;
  EXPECT_TRUE(set.Add(first));
  EXPECT_FALSE(set.Add(kvsWorkID(a)));  // the index takes no part
  EXPECT_EQ(set.GetCount(), 1);
  EXPECT_TRUE(set.Add(kvsWorkID(b)));
  EXPECT_TRUE(set.Contains(kvsWorkID(b)));
  EXPECT_EQ(KvsHashKey(first), KvsHashKey(a));
  if constexpr (std::is_same_v<TypeParam, KvsHashsetEx<kvsWorkID>>) {
    EXPECT_EQ(set.GetValueArray().GetSize(), 0);  // a set keeps no values
  }

  KvsArray<kvsWorkID> ids;
  ids.Add(kvsWorkID());
  set.CopyTo(ids);
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_TRUE((ids[0] == kvsWorkID(a) && ids[1] == kvsWorkID(b)) ||
              (ids[0] == kvsWorkID(b) && ids[1] == kvsWorkID(a)))
      << "both ids, in walk order";

  EXPECT_TRUE(set.Remove(kvsWorkID(a)));
  EXPECT_FALSE(set.Remove(kvsWorkID(a)));
  set.RemoveAll();
  set.CopyTo(ids);
  EXPECT_EQ(ids.GetSize(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
