// The element functions (template and KT's compiled ones), Sort and KvsSortByMember.
#include <KvsArray.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "MonitorWindow.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::MonitorWindow;

// Records what is done to it, in order; destroying id `throwOn` throws.
struct Tracked {
  // Shared by every Tracked object, so each step of a test clears it first; entries left from an
  // earlier step would break the exact comparison.
  static inline std::vector<std::string> log;
  // -1 is also the id a fresh Tracked holds, so an element needs another id before it is
  // destroyed.
  static inline int throwOn = -1;
  int id;
  Tracked() : id(-1) { log.push_back("build"); }
  Tracked& operator=(const Tracked& other) {
    log.push_back("assign " + std::to_string(other.id));
    id = other.id;
    return *this;
  }
  // Destructors are noexcept by default, and a throw from one would end the program;
  // noexcept(false) lets it reach the caller. The entry is logged before the throw, so the
  // throwing element is still recorded.
  ~Tracked() noexcept(false) {
    log.push_back("destroy " + std::to_string(id));
    if (id == throwOn) throw 1;
  }
};

TEST(KvsElements, BuildCopyAndDestroyInIncreasingOrder) {
  // Raw bytes, so no Tracked exists here until KvsConstructElements builds it, and nothing
  // destroys the elements when the test ends.
  alignas(Tracked) unsigned char storage[3][sizeof(Tracked)];
  auto* elements = reinterpret_cast<Tracked*>(storage);
  Tracked::log.clear();
  // A count of 0 must build nothing: the log checked after the second call holds three entries for
  // both calls together.
  KvsConstructElements(elements, 0);
  KvsConstructElements(elements, 3);
  EXPECT_EQ(Tracked::log, (std::vector<std::string>{"build", "build", "build"}));

  Tracked::log.clear();
  const int ids[3] = {7, 8, 9};
  Tracked sources[3];
  for (int i = 0; i < 3; ++i) sources[i].id = ids[i];
  // Drops the three "build" entries of the sources, leaving only the assignments to compare.
  Tracked::log.clear();
  KvsCopyElements(elements, sources, 3);
  EXPECT_EQ(Tracked::log, (std::vector<std::string>{"assign 7", "assign 8", "assign 9"}));

  // A throwing destructor ends the destruction there; the exception goes no further.
  Tracked::log.clear();
  Tracked::throwOn = 8;
  EXPECT_NO_THROW(KvsDestructElements(elements, 3));
  EXPECT_EQ(Tracked::log, (std::vector<std::string>{"destroy 7", "destroy 8"}));
  // Must be undone before the test ends: sources[1] also has id 8, and its destructor would
  // otherwise throw on the way out.
  Tracked::throwOn = -1;
  // Destruction stopped at id 8, so the element with id 9 is still alive and is ended by hand.
  elements[2].~Tracked();
  Tracked::log.clear();
}

TEST(KvsElements, KtInstancesZeroBuildStringsAndNullWorkIds) {
  std::int32_t numbers[3] = {5, 6, 7};
  // Only two of the three are built: 5 and 6 become 0, while the 7 behind them shows that nothing
  // past the count is written.
  KvsConstructElements(numbers, 2);
  EXPECT_EQ(numbers[0] + numbers[1], 0);
  EXPECT_EQ(numbers[2], 7);

  KtWorkIdRecord ids[2];
  KvsConstructElements(ids, 2);
  EXPECT_EQ(ids[1].index, -1);
  EXPECT_EQ(ids[1].guid[15], 0);

  alignas(KvsStringW) unsigned char storage[2][sizeof(KvsStringW)];
  auto* strings = reinterpret_cast<KvsStringW*>(storage);
  KvsConstructElements(strings, 2);
  EXPECT_TRUE(strings[1].IsEmpty());
  const KvsStringW sources[2] = {u"x", u"yz"};
  KvsCopyElements(strings, sources, 2);
  EXPECT_EQ(std::u16string(strings[1].GetString()), u"yz");
  KvsDestructElements(strings, 2);  // the sanitizer build sees a leaked text
}

TEST(KvsArraySort, SortsARangeInEitherDirection) {
  MonitorWindow monitor;
  // A count of 0 means up to the end: start 3 sorts {1, 3, 7} descending into {7, 3, 1}. Start 1
  // with count 3 touches only {3, 9, 1}. A range that doesn't fit, such as count 3 in an array of
  // two, leaves the order as it was.
  const struct {
    const char* name;
    std::vector<int> input;
    std::int64_t start, count;
    bool ascending;
    std::vector<int> expected;
  } cases[] = {
      {"whole, ascending", {5, 3, 9, 1, 3, 7}, 0, 0, true, {1, 3, 3, 5, 7, 9}},
      {"whole, descending", {5, 3, 9, 1, 3, 7}, 0, 0, false, {9, 7, 5, 3, 3, 1}},
      {"middle range", {5, 3, 9, 1, 3, 7}, 1, 3, true, {5, 1, 3, 9, 3, 7}},
      {"from start to the end", {5, 3, 9, 1, 3, 7}, 3, 0, false, {5, 3, 9, 7, 3, 1}},
      {"sorted already", {1, 2, 3, 4}, 0, 0, true, {1, 2, 3, 4}},
      {"one element", {2, 1}, 1, 1, true, {2, 1}},
      {"count above the size", {2, 1}, 0, 3, true, {2, 1}},
      {"negative start", {2, 1}, -1, 0, true, {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KvsArray<int> values;
    for (int v : c.input) values.Add(v);
    values.Sort(c.start, c.count, c.ascending);
    EXPECT_EQ(std::vector<int>(values.GetData(), values.GetData() + values.GetSize()), c.expected);
  }

  KvsArray<KvsStringW> strings;
  // The strings' own ordering (not their code units: "Fig" would lead).
  for (const char16_t* text : {u"pear", u"banana", u"Fig", u"apple"}) strings.Add(text);
  strings.Sort();
  std::vector<std::u16string> sorted;
  for (int i = 0; i < strings.GetSize(); ++i) sorted.emplace_back(strings[i].GetString());
  EXPECT_EQ(sorted, (std::vector<std::u16string>{u"apple", u"banana", u"Fig", u"pear"}));
}

// The gate's records: 56 bytes, sorted by the real at offset 48.
struct Placement {
  double data[6];
  double key;
};
// KvsSortByMember is told the key only by byte offset and size, so the layout is fixed here: six
// doubles fill 48 bytes and the key follows them.
static_assert(sizeof(Placement) == 56 && offsetof(Placement, key) == 48);

// Reads back the id that the test stores in data[0], so the result shows where whole records went,
// even when their keys are equal.
std::vector<int> Order(const std::vector<Placement>& records) {
  std::vector<int> ids;
  for (const Placement& r : records) ids.push_back(static_cast<int>(r.data[0]));
  return ids;
}

TEST(KvsArraySort, SortByMemberOrdersRecordsByTheirRealKey) {
  const struct {
    const char* name;
    std::vector<double> keys;  // record i has id i
    // With three equal keys, skipEqual false ends with ids 2, 1, 0, the outer two swapped; true
    // leaves 0, 1, 2. Neither order can be seen from the keys alone.
    bool ascending, skipEqual;
    std::vector<int> expected;
  } cases[] = {
      {"ascending", {3.5, -1, 2, 0.25, 9}, true, false, {1, 3, 2, 0, 4}},
      {"descending", {3.5, -1, 2, 0.25, 9}, false, false, {4, 0, 2, 3, 1}},
      {"equal keys are exchanged", {1, 1, 1}, true, false, {2, 1, 0}},
      {"equal keys are left in place", {1, 1, 1}, true, true, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Placement> records;
    for (std::size_t i = 0; i < c.keys.size(); ++i) records.push_back({{double(i)}, c.keys[i]});
    // The bounds are first and last index, both included, so five records are sorted with 0 and 4.
    KvsSortByMember(records.data(), 0, std::int64_t(records.size()) - 1, c.ascending,
                    offsetof(Placement, key), sizeof(double), c.skipEqual);
    EXPECT_EQ(Order(records), c.expected);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
