// The object manager's table of loaded objects: entries, replacement, removal amid runs of colliding
// slots, growth and moves, checked against an ordered map.
#include <KvTyp/Testing/HeldObjectTable.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::kvtyp::HeldObjectTable;

// Ids that differ only in their last two bytes (as work ids made in sequence may), and stand-in object
// pointers the table never dereferences.
GUID IdOf(std::uint32_t n) {
  GUID id = {0x7E570000, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
  id.Data4[6] = static_cast<unsigned char>(n >> 8);
  id.Data4[7] = static_cast<unsigned char>(n);
  return id;
}
IKvObject* ObjectOf(std::uint32_t n) { return reinterpret_cast<IKvObject*>(std::uintptr_t(n + 1) * 16); }

struct IdOrder {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// Every entry of the reference is found, the table has no other, and a few absent ids answer null.
void ExpectSame(const HeldObjectTable& table, const std::map<GUID, IKvObject*, IdOrder>& expected) {
  ASSERT_EQ(table.size(), expected.size());
  for (const auto& [id, object] : expected) ASSERT_EQ(table.Find(id), object);
  auto entries = table.Entries();
  ASSERT_EQ(entries.size(), expected.size());
  for (const auto& [id, object] : entries) ASSERT_EQ(expected.at(id), object);
  for (std::uint32_t n = 60000; n < 60010; ++n) EXPECT_EQ(table.Find(IdOf(n)), nullptr);
}

TEST(HeldObjectTable, PutAnswersTheReplacedObjectAndTakeTheRemovedOne) {
  HeldObjectTable table;
  EXPECT_EQ(table.Find(IdOf(1)), nullptr);
  EXPECT_EQ(table.Take(IdOf(1)), nullptr);
  EXPECT_EQ(table.Put(IdOf(1), ObjectOf(1)), nullptr);
  EXPECT_EQ(table.Put(IdOf(1), ObjectOf(2)), ObjectOf(1)) << "an id entered again replaces its object";
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.Take(IdOf(1)), ObjectOf(2));
  EXPECT_EQ(table.Take(IdOf(1)), nullptr);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.Put(IdOf(1), ObjectOf(3)), nullptr) << "the table serves again once emptied";
}

// Many entries (the table grows several times), then removals and re-entries in a random order: every
// removal shifts the rest of its run, and a lookup after it must still find every other entry.
TEST(HeldObjectTable, ChurnKeepsEveryEntryReachable) {
  HeldObjectTable table;
  std::map<GUID, IKvObject*, IdOrder> expected;
  std::mt19937 random(88);
  for (std::uint32_t n = 0; n < 5000; ++n) {
    table.Put(IdOf(n), ObjectOf(n));
    expected[IdOf(n)] = ObjectOf(n);
  }
  ExpectSame(table, expected);
  for (int round = 0; round < 20000; ++round) {
    const std::uint32_t n = random() % 7000;
    if (random() % 2) {
      EXPECT_EQ(table.Take(IdOf(n)), expected.count(IdOf(n)) ? expected[IdOf(n)] : nullptr);
      expected.erase(IdOf(n));
    } else {
      IKvObject* object = ObjectOf(n + round);
      EXPECT_EQ(table.Put(IdOf(n), object), expected.count(IdOf(n)) ? expected[IdOf(n)] : nullptr);
      expected[IdOf(n)] = object;
    }
  }
  ExpectSame(table, expected);
}

TEST(HeldObjectTable, MoveHandsOverTheEntriesAndClearForgetsThem) {
  HeldObjectTable table;
  for (std::uint32_t n = 0; n < 100; ++n) table.Put(IdOf(n), ObjectOf(n));
  HeldObjectTable moved = std::move(table);
  EXPECT_TRUE(table.empty());  // NOLINT(bugprone-use-after-move): a moved-from table is empty
  EXPECT_EQ(table.Find(IdOf(5)), nullptr);
  EXPECT_EQ(moved.size(), 100u);
  EXPECT_EQ(moved.Find(IdOf(99)), ObjectOf(99));
  table = std::move(moved);
  EXPECT_EQ(table.Find(IdOf(0)), ObjectOf(0));
  table.clear();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.Find(IdOf(0)), nullptr);
  EXPECT_TRUE(table.Entries().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
