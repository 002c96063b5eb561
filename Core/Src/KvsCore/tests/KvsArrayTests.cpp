// The growable array: growth and SetSize rules, invalid indices, self-inserts, out of memory and the
// diagnostics switches.
#include <KT/Testing/KtTesting.h>
#include <KvsArray.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <compare>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MonitorWindow.h"

namespace kvs::testing::core {
unsigned char ByteLeftByRemovalInAnotherUnit();  // OtherUnitArrays.cpp
}  // namespace kvs::testing::core

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::CapturedRecord;
using kvs::testing::core::MonitorWindow;

// Element types of these tests.
struct Item {
  int value;
  // Defaulting this operator also supplies ==, which the searches use when they are given no
  // function.
  auto operator<=>(const Item&) const = default;
};
// At 64 bytes each, 16384 of these make exactly 1 MiB, the growth limit checked below.
struct Record64 {
  char bytes[64];
};
using Items = KvsArray<Item>;

static_assert(!KvsIsRawMovable<std::string>::value, "libstdc++ strings point into themselves");
static_assert(KvsIsRawMovable<KvsStringW>::value && KvsIsRawMovable<KvsArray<KvsStringW>>::value);

// Its low 32 bits are all zero, so code that narrowed it before checking would take it for index
// or count 0.
constexpr std::int64_t k2To32 = std::int64_t(1) << 32;

std::vector<int> Values(const Items& items) {
  std::vector<int> values;
  for (int i = 0; i < items.GetSize(); ++i) values.push_back(items.GetData()[i].value);
  return values;
}

// Fills an empty array with values, in a block with room for `spare` more.
void Fill(Items& items, const std::vector<int>& values, std::int64_t spare = 0) {
  // The block is first sized for values and spare together; the second call lowers the size but
  // keeps the capacity. Three values with 2 spare give size 3 and capacity 5. With no values and
  // no spare, the array stays without a block.
  items.SetSize(static_cast<std::int64_t>(values.size()) + spare);
  items.SetSize(static_cast<std::int64_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) items.GetData()[i].value = values[i];
}

std::vector<std::u16string> Texts(const KvsArray<KvsStringW>& strings) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < strings.GetSize(); ++i) texts.emplace_back(strings[i].GetString());
  return texts;
}

// Every test keeps a monitor window (a trace sent without one would silence the channel for good) and
// gets the module's switches back as they were.
class KvsArrayTest : public ::testing::Test {
 protected:
  // Runs even when a test stops at a failed assertion, so a switch left on can't leak into the
  // next test.
  ~KvsArrayTest() override { g_KvsMemSwitches = m_savedSwitches; }

  // The traces sent since the last call, as "text@line".
  std::vector<std::string> TakeTraces() {
    // Works as a cursor over the monitor's records: m_seen marks where the last call stopped.
    // Tests also call it just to discard what their setup traced. Each new record is checked for
    // its source file and category on the way.
    std::vector<std::string> lines;
    const auto records = m_monitor.records();
    for (std::size_t i = m_seen; i < records.size(); ++i) {
      const CapturedRecord& r = records[i];
      EXPECT_EQ(r.file, "Core\\Include\\kvstempl.h");
      EXPECT_EQ(r.record.category, 0x8040100u);
      lines.push_back(std::string(r.text.begin(), r.text.end()) + "@" + std::to_string(r.record.line));
    }
    m_seen = records.size();
    return lines;
  }

  MonitorWindow m_monitor;
  std::size_t m_seen = 0;
  // Initialized while the fixture is built, before the test body can change a switch.
  KvsMemSwitches m_savedSwitches = g_KvsMemSwitches;
};

TEST_F(KvsArrayTest, GrowsByHalfItsSizeBetweenTenAndOneMebibyteOfElements) {
  Items items;
  items.SetSize(1);
  EXPECT_EQ(items.m_nMaxSize, 1);
  std::vector<int> capacities;
  // Add returns the new element's index, so index + 1 is the new size; when that exceeds the last
  // capacity noted, the block has just grown. The step is half the size but at least 10: 1 becomes
  // 11, then 21 and 31, then 31 + 15 = 46, 46 + 23 = 69 and 69 + 34 = 103.
  for (int i = 0; i < 102; ++i)
    if (items.Add(Item{i}) + 1 > (capacities.empty() ? 1 : capacities.back()))
      capacities.push_back(items.m_nMaxSize);
  EXPECT_EQ(capacities, (std::vector<int>{11, 21, 31, 46, 69, 103}));
  EXPECT_EQ(Values(items)[102], 101);

  // Large arrays grow linearly: 1 MiB of elements per step.
  KvsArray<Record64> records;
  records.SetSize(40000);
  // Half of 40000 would be 20000, but 1 MiB holds only 16384 records of 64 bytes, so the step is
  // cut to that.
  records.SetSize(40001);
  EXPECT_EQ(records.m_nMaxSize, 40000 + 16384);
  KvsArray<std::int32_t> ints;
  ints.SetSize(600000);
  // Here half would be 300000, and the limit is 1 MiB / 4 bytes = 262144.
  ints.Add(1);
  EXPECT_EQ(ints.m_nMaxSize, 600000 + 262144);
}

TEST_F(KvsArrayTest, SetSizeKeepsTheStepItIsGivenAndTheElementsBelowTheNewSize) {
  Items items;
  items.SetSize(5, 3);
  EXPECT_EQ(items.m_nMaxSize, 5);
  EXPECT_EQ(items.m_nGrowBy, 3);
  for (int i = 0; i < 5; ++i) items.GetData()[i].value = i + 1;
  // No step is passed, so the stored 3 stays in force: one element too many takes the capacity
  // from 5 to 5 + 3 = 8.
  items.SetSize(6);
  EXPECT_EQ(items.m_nMaxSize, 8);
  EXPECT_EQ(items.m_nGrowBy, 3);
  EXPECT_EQ(Values(items), (std::vector<int>{1, 2, 3, 4, 5, 0}));  // new elements are zero-built
  items.SetSize(30);  // beyond capacity + step: exactly the new size
  EXPECT_EQ(items.m_nMaxSize, 30);
  items.SetSize(2);
  EXPECT_EQ(Values(items), (std::vector<int>{1, 2}));

  // Size 0 and RemoveAll differ: SetSize(0) keeps the block and its capacity of 30 for reuse,
  // while RemoveAll gives up both.
  Item* block = items.GetData();
  items.SetSize(0);
  EXPECT_EQ(items.GetSize(), 0);
  EXPECT_EQ(items.GetData(), block);
  EXPECT_EQ(items.m_nMaxSize, 30);
  items.RemoveAll();
  EXPECT_EQ(items.GetData(), nullptr);
  EXPECT_EQ(items.m_nMaxSize, 0);

  Items spare;
  // Leaves two elements in a block for seven, so FreeExtra has five slots to give back.
  Fill(spare, {1, 2}, 5);
  spare.FreeExtra();
  EXPECT_EQ(spare.m_nMaxSize, 2);
  EXPECT_EQ(Values(spare), (std::vector<int>{1, 2}));
}

TEST_F(KvsArrayTest, InvalidIndicesAndCountsChangeNothing) {
  Items items;
  Fill(items, {1, 2, 3}, 2);
  Item* const block = items.GetData();
  // What ElementAt and GetAt return for an index out of range, instead of null. Callers can't
  // detect a bad index with a null test, and the tests compare the pointer without reading through
  // it.
  const Item* const marker = reinterpret_cast<const Item*>(std::uintptr_t{0xFDFD2006});
  EXPECT_EQ(items.ElementAt(-1), marker);
  EXPECT_EQ(items.ElementAt(3), marker);
  EXPECT_EQ(items.GetAt(3), marker);
  EXPECT_EQ(items.GetAt(k2To32), marker);
  EXPECT_EQ(items.ElementAt(2), block + 2);

  Items other;
  Fill(other, {9});
  const Item x{7};
  // All rows run on the same array {1, 2, 3}, so each must leave it untouched for the next. The
  // range rows fail on the sum: RemoveAt(2, 2) and Sort(1, 3) both end at 4, past the size of 3.
  // The latter sorts descending because an accepted ascending sort of {1, 2, 3} would go
  // unnoticed.
  const struct {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"SetSize(-1)", [&] { items.SetSize(-1); }},
      {"SetSize(2^32)", [&] { items.SetSize(k2To32); }},
      {"SetSize with step 2^32", [&] { items.SetSize(1, k2To32); }},
      {"SetAtGrow(2^32)", [&] { items.SetAtGrow(k2To32, x); }},
      {"SetAtGrow(-1)", [&] { items.SetAtGrow(-1, x); }},
      {"InsertAt past the end", [&] { items.InsertAt(4, 1, &x); }},
      {"InsertAt count 0", [&] { items.InsertAt(0, 0, &x); }},
      {"InsertAt count 2^32", [&] { items.InsertAt(0, k2To32, &x); }},
      {"InsertAt null source", [&] { items.InsertAt(0, 1, nullptr); }},
      {"InsertAt array, first -1", [&] { items.InsertAt(0, &other, -1, 1); }},
      {"InsertAt array, beyond its size", [&] { items.InsertAt(0, &other, 0, 2); }},
      {"InsertAt null array", [&] { items.InsertAt(0, static_cast<const Items*>(nullptr), 0, 1); }},
      {"RemoveAt past the end", [&] { items.RemoveAt(2, 2); }},
      {"Sort from the size", [&] { items.Sort(3, 0); }},
      {"Sort beyond the size", [&] { items.Sort(0, 4, false); }},
      {"Sort from inside past the end", [&] { items.Sort(1, 3, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    EXPECT_EQ(Values(items), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(items.GetData(), block);
    EXPECT_EQ(items.m_nMaxSize, 5);
    // Shows that the refused step of 2^32 was not stored either.
    EXPECT_EQ(items.m_nGrowBy, 0);
  }
  EXPECT_TRUE(TakeTraces().empty());

  // Preset to a value Find wouldn't produce here, to tell two failures apart: a start equal to the
  // size is an ordinary miss and stores -1, while a start of 2^32 is refused before the index is
  // written.
  int index = 5;
  EXPECT_FALSE(items.Find(Item{1}, index, 3));
  EXPECT_EQ(index, -1);
  index = 5;
  EXPECT_FALSE(items.Find(Item{1}, index, k2To32));
  EXPECT_EQ(index, 5);  // not stored
}

TEST_F(KvsArrayTest, AnElementOfTheArrayItselfIsCopiedBeforeTheArrayChanges) {
  // Strings: an insert that read from a moved or freed block shows as a sanitizer fault or a wrong text.
  using Strings = KvsArray<KvsStringW>;
  // The number after @ is the line the trace record reports in kvstempl.h, so moving code in that
  // header changes these texts. Add of an own element reports under SetAtGrow's name as well.
  const std::string setAtGrow = "KvsArray::SetAtGrow --- Self-insert, can cause problems !@1385";
  const std::string selfAppend = "KvsArray::InsertAt --- Self-append, can cause problems !@1572";
  const std::string selfInsert = "KvsArray::InsertAt --- Self-insert, can cause problems !@1530";
  // A source inside the array is copied first, and traced, when it reaches past the insertion
  // point or the block must grow. Inserting a[0] at 2 with spare room needs neither, since the
  // shift leaves a[0] in place. SetAtGrow(1, a[2]) moves nothing and is silent too. A source of
  // two elements from a[2] runs past the three live ones, so it is refused. SetAtGrow(5, a[2])
  // fills slots 3 and 4 with empty strings.
  const struct {
    const char* name;
    int spare;
    void (*operation)(Strings&);
    std::vector<std::u16string> expected;
    std::vector<std::string> traces;
  } cases[] = {
      {"Add(a[0]), full block", 0, [](Strings& a) { a.Add(a[0]); }, {u"a", u"b", u"c", u"a"}, {setAtGrow}},
      {"Add(a[0]), spare room", 4, [](Strings& a) { a.Add(a[0]); }, {u"a", u"b", u"c", u"a"}, {setAtGrow}},
      {"SetAtGrow(5, a[2])",
       0,
       [](Strings& a) { a.SetAtGrow(5, a[2]); },
       {u"a", u"b", u"c", u"", u"", u"c"},
       {setAtGrow}},
      {"SetAtGrow(1, a[2]) in range", 0, [](Strings& a) { a.SetAtGrow(1, a[2]); }, {u"a", u"c", u"c"}, {}},
      {"source before the insertion point",
       4,
       [](Strings& a) { a.InsertAt(2, 1, &a[0]); },
       {u"a", u"b", u"a", u"c"},
       {}},
      {"source reaching past the insertion point",
       4,
       [](Strings& a) { a.InsertAt(0, 1, &a[1]); },
       {u"b", u"a", u"b", u"c"},
       {selfAppend}},
      {"source in a block that must grow",
       0,
       [](Strings& a) { a.Append(2, &a[0]); },
       {u"a", u"b", u"c", u"a", u"b"},
       {selfAppend}},
      {"source running past the live elements",
       4,
       [](Strings& a) { a.InsertAt(1, 2, &a[2]); },
       {u"a", u"b", u"c"},
       {}},
      {"InsertAt from the array itself",
       0,
       [](Strings& a) { a.InsertAt(1, &a, 1, 2); },
       {u"a", u"b", u"c", u"b", u"c"},
       {selfInsert}},
      {"Append of the array itself",
       4,
       [](Strings& a) { a.Append(a); },
       {u"a", u"b", u"c", u"a", u"b", u"c"},
       {selfInsert}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Strings strings;
    // Sets the capacity before the size, so a spare of 0 gives a full block and 4 leaves room for
    // the insert.
    strings.SetSize(3 + c.spare);
    strings.SetSize(3);
    strings[0] = u"a";
    strings[1] = u"b";
    strings[2] = u"c";
    TakeTraces();
    c.operation(strings);
    EXPECT_EQ(Texts(strings), c.expected);
    EXPECT_EQ(TakeTraces(), c.traces);
  }
}

// The same for a trivially copyable element, whose Add stores with one copy: appending an element of
// a full array reads it before the block moves (a sanitizer fault or a wrong value otherwise).
TEST_F(KvsArrayTest, AddingAnIntElementOfAFullArrayCopiesItBeforeTheBlockGrows) {
  KvsArray<int> numbers;
  for (int i = 0; i < 10; ++i) numbers.Add(100 + i);  // the first block holds ten
  TakeTraces();
  // Each round fills the block to its capacity, then appends its last element, so the growth
  // happens during the very Add whose argument lies in the old block. Repeating it covers blocks
  // of different sizes.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    while (numbers.GetSize() < numbers.m_nMaxSize) numbers.Add(0);
    const int last = numbers.GetSize() - 1;
    // A value unique to the round, so a stale or wrong read can't pass by matching the zeros used
    // as filling.
    numbers.GetData()[last] = 7000 + round;
    EXPECT_EQ(numbers.Add(numbers.GetData()[last]), last + 1);
    EXPECT_GT(numbers.m_nMaxSize, last + 1);
    EXPECT_EQ(numbers.GetData()[last + 1], 7000 + round);
    EXPECT_EQ(numbers.GetData()[0], 100);
    // Exactly one trace: the filling Adds pass a value from outside the array and must stay
    // silent.
    EXPECT_EQ(TakeTraces(),
              std::vector<std::string>{"KvsArray::SetAtGrow --- Self-insert, can cause problems !@1385"});
  }
}

TEST_F(KvsArrayTest, OutOfMemoryIsTracedAndThrownWithTheContentsIntact) {
  // Static, so the lambdas below can use it without a capture; one with a capture would not
  // convert to a plain function pointer.
  static const Item nine{9};
  const struct {
    const char* name;
    std::vector<int> initial;
    bool jumpOnAdd;
    void (*operation)(Items&);
    // Tells which allocation failed: 1287 for a first block, 1336 for growth, 1241 for the fresh
    // block of a jump. The self-append row reports 1287 because the copy taken of its source is
    // the allocation that fails, before the array itself grows.
    int traceLine;
  } cases[] = {
      {"first block", {}, false, [](Items& a) { a.SetSize(1); }, 1287},
      {"growth", {1, 2, 3}, false, [](Items& a) { a.Add(nine); }, 1336},
      {"growth through InsertAt", {1, 2, 3}, false, [](Items& a) { a.InsertAt(0, 1, &nine); }, 1336},
      {"relocation before growth", {1, 2, 3}, true, [](Items& a) { a.SetSize(10); }, 1241},
      {"copy of a self-append", {1, 2, 3}, false, [](Items& a) { a.Append(2, a.GetData()); }, 1287},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Items items;
    // No spare room, so each operation on a filled array has to allocate, and the capacity
    // afterwards must still equal the number of values.
    Fill(items, c.initial);
    g_KvsMemSwitches.JumpArrOnAdd = c.jumpOnAdd;
    TakeTraces();
    kvs::testing::failNthAllocation(1);
    KvsThrowCode thrown = 0;
    try {
      c.operation(items);
    } catch (KvsThrowCode code) {
      thrown = code;
    }
    // The fixture restores the switches only at the end of the test, so each row must turn its own
    // off before the next one starts.
    g_KvsMemSwitches.JumpArrOnAdd = false;
    kvs::testing::faults().clear();
    EXPECT_EQ(thrown, E_OUTOFMEMORY);
    const auto traces = TakeTraces();
    ASSERT_FALSE(traces.empty());
    // Only the last trace is compared, because the self-append row also traces the self-append
    // itself before the allocation fails.
    EXPECT_EQ(traces.back(), "E_CHECK_OUT_OF_MEMORY@" + std::to_string(c.traceLine));
    EXPECT_EQ(Values(items), c.initial);
    EXPECT_EQ(items.m_nMaxSize, static_cast<int>(c.initial.size()));
  }
}

// Add under JumpArrOnAdd moves the elements first; when the growth after that fails, the array must
// hold the new block (the old one is freed: reading it is a sanitizer fault, losing the new one a leak).
TEST_F(KvsArrayTest, AnAddWhoseGrowthFailsAfterTheJumpKeepsTheMovedBlock) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  Items items;
  Fill(items, {1, 2, 3});
  Item* const before = items.GetData();
  g_KvsMemSwitches.JumpArrOnAdd = true;
  TakeTraces();
  kvs::testing::failNthAllocation(2);  // the first is the jump's fresh block
  KvsThrowCode thrown = 0;
  try {
    items.Add(Item{9});
  } catch (KvsThrowCode code) {
    thrown = code;
  }
  kvs::testing::faults().clear();
  EXPECT_EQ(thrown, E_OUTOFMEMORY);
  EXPECT_EQ(TakeTraces(), std::vector<std::string>{"E_CHECK_OUT_OF_MEMORY@1336"});
  // The new address with the old capacity of 3 shows the state between the two steps: moved, but
  // not grown.
  EXPECT_NE(items.GetData(), before);
  EXPECT_EQ(items.m_nMaxSize, 3);
  EXPECT_EQ(Values(items), (std::vector<int>{1, 2, 3}));
  // JumpArrOnAdd is still on, so this Add goes through both the jump and the growth, now with no
  // fault set.
  items.Add(Item{4});  // the moved block grows normally afterwards
  EXPECT_EQ(Values(items), (std::vector<int>{1, 2, 3, 4}));
}

// A new size of 2^32 is refused by SetSize; what asked for it must then store and copy nothing (the
// store or copy would land far past the block).
TEST_F(KvsArrayTest, RequestsReachingTwoToThe32ElementsChangeNothing) {
  Items items;
  // One slot is left free, so a size narrowed to 32 bits would seem to fit: for InsertAt(0, 2^32 -
  // 1) the new size is 2^32 + 2, whose low 32 bits are 2, below the capacity of 4.
  Fill(items, {1, 2, 3}, 1);
  Item* const block = items.GetData();
  static const Item x{7};
  // An index of 2^32 - 1 needs a size of 2^32, and inserting 2^32 - 3 elements at 3 reaches the
  // same sum. The second row passes an element of the array, which takes the self-insert path to
  // the same refusal.
  const struct {
    const char* name;
    void (*call)(Items&);
  } cases[] = {
      {"SetAtGrow(2^32 - 1)", [](Items& a) { a.SetAtGrow(k2To32 - 1, x); }},
      {"SetAtGrow(2^32 - 1) of an element", [](Items& a) { a.SetAtGrow(k2To32 - 1, a[0]); }},
      {"InsertAt(size, 2^32 - size)", [](Items& a) { a.InsertAt(a.GetSize(), k2To32 - a.GetSize(), &x); }},
      {"InsertAt(0, 2^32 - 1)", [](Items& a) { a.InsertAt(0, k2To32 - 1, &x); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(items);
    EXPECT_EQ(Values(items), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(items.GetData(), block);
    EXPECT_EQ(items.m_nMaxSize, 4);
  }
}

TEST_F(KvsArrayTest, DefecateMemFillsRawAndDeadStorage) {
  g_KvsMemSwitches.DefecateMem = true;
  Items items;
  // The step of 6 is larger than the size, so the first block holds six: slots 0 and 1 are live, 2
  // to 5 are raw.
  items.SetSize(2, 6);
  // Copies the bytes straight from the block, because the slots of interest lie at or past the
  // size, where ElementAt gives only the marker.
  const auto bytesAt = [&](int index) {
    std::vector<unsigned char> bytes(sizeof(Item));
    std::memcpy(bytes.data(), static_cast<const void*>(items.GetData() + index), sizeof(Item));
    return bytes;
  };
  const std::vector<unsigned char> dead(sizeof(Item), 0xFC), zero(sizeof(Item), 0);
  EXPECT_EQ(bytesAt(1), zero);
  EXPECT_EQ(bytesAt(5), dead);  // raw slot of a fresh block
  // Makes the slot differ from both patterns, so the 0xFC found afterwards must come from the
  // removal.
  items.GetData()[1].value = 5;
  items.RemoveLast();
  EXPECT_EQ(bytesAt(1), dead);
  items.SetSize(7);  // growth fills the new raw slots
  EXPECT_EQ(bytesAt(7), dead);
  // Slot 4 was live and zero-built after SetSize(7), so finding 0xFC there shows that shrinking
  // fills every kind of dropped slot, not just the last one.
  items.SetSize(3);
  EXPECT_EQ(bytesAt(4), dead);
}

TEST_F(KvsArrayTest, JumpSwitchesMoveTheStorageAndKeepTheElements) {
  // A jump on add happens only when the capacity is exceeded: growing from 3 to 4 with one spare
  // slot stays in place. The last row turns on the wrong switch for its operation, to show that
  // the two work separately.
  const struct {
    const char* name;
    int spare;
    bool onAdd, onRemove;
    void (*operation)(Items&);
    bool moves;
    std::vector<int> expected;
  } cases[] = {
      {"add past the capacity", 0, true, false, [](Items& a) { a.Add(Item{4}); }, true, {1, 2, 3, 4}},
      {"add within the capacity", 1, true, false, [](Items& a) { a.SetSize(4); }, false, {1, 2, 3, 0}},
      {"remove last", 1, false, true, [](Items& a) { a.RemoveLast(); }, true, {1, 2}},
      {"remove last, switch off", 1, true, false, [](Items& a) { a.RemoveLast(); }, false, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Items items;
    Fill(items, {1, 2, 3}, c.spare);
    const std::int32_t capacity = items.m_nMaxSize;
    Item* const before = items.GetData();
    g_KvsMemSwitches.JumpArrOnAdd = c.onAdd;
    g_KvsMemSwitches.JumpArrOnRemove = c.onRemove;
    c.operation(items);
    // Turned off before the next row, because Fill itself shrinks the array and would run under
    // the remove switch.
    g_KvsMemSwitches.JumpArrOnAdd = g_KvsMemSwitches.JumpArrOnRemove = false;
    EXPECT_EQ(items.GetData() != before, c.moves);
    EXPECT_EQ(Values(items), c.expected);
    // A jump on removal must keep the capacity, spare slot included. The rows that add are left
    // out, as growth changes it.
    if (c.onRemove) {
      EXPECT_EQ(items.m_nMaxSize, capacity);
    }
  }
}

// The switches are the module's: array code built in another compilation unit follows them too.
TEST_F(KvsArrayTest, ArrayCodeOfEveryUnitReadsTheModulesSwitches) {
  // The same function is called with the switch on and then off, so a different byte can only come
  // from this unit's change reaching the other one.
  g_KvsMemSwitches.DefecateMem = true;
  EXPECT_EQ(kvs::testing::core::ByteLeftByRemovalInAnotherUnit(), 0xFC);
  g_KvsMemSwitches.DefecateMem = false;
  EXPECT_EQ(kvs::testing::core::ByteLeftByRemovalInAnotherUnit(), 0);
}

TEST_F(KvsArrayTest, SearchesCopiesAndRemovals) {
  Items items;
  Fill(items, {4, 5, 4});
  int index = -7;
  // The search starts at 1, so the equal element at 0 is skipped and the 4 at index 2 is found.
  EXPECT_TRUE(items.Find(Item{4}, index, 1));
  EXPECT_EQ(index, 2);
  // Called with the element first and the searched value second. Under it 7 matches 5, the first
  // odd element, though no element equals 7.
  const auto sameParity = [](const Item& element, const Item& value) {
    return element.value % 2 == value.value % 2;
  };
  EXPECT_TRUE(items.Find(Item{7}, index, 0, sameParity));
  EXPECT_EQ(index, 1);
  bool (*none)(const Item&, const Item&) = nullptr;  // a null function uses the equality
  EXPECT_FALSE(items.Contains(Item{7}, none));

  EXPECT_FALSE(items.AddUnique(Item{5}));
  EXPECT_FALSE(items.AddUnique(items[0]));  // an element itself
  EXPECT_TRUE(items.AddUnique(Item{6}));
  // 8 is not in the array, but by parity it counts as a duplicate of 4, so nothing is added.
  EXPECT_FALSE(items.AddUnique(Item{8}, sameParity));
  EXPECT_EQ(Values(items), (std::vector<int>{4, 5, 4, 6}));

  // Takes out just the first match: {4, 5, 4, 6} becomes {5, 4, 6}, with the second 4 still there.
  EXPECT_TRUE(items.Remove(Item{4}));
  EXPECT_FALSE(items.Remove(Item{9}));
  EXPECT_EQ(Values(items), (std::vector<int>{5, 4, 6}));

  Items copy;
  // Gives the target an element and a step of its own, to show that assignment replaces both.
  copy.SetSize(1, 7);
  copy = items;
  EXPECT_EQ(Values(copy), (std::vector<int>{5, 4, 6}));
  EXPECT_EQ(copy.m_nGrowBy, 0);  // the source's step
  // Takes two elements of the source from its index 1, {4, 6}, and puts them before index 1 of the
  // copy.
  copy.InsertAt(1, &items, 1, 2);
  EXPECT_EQ(Values(copy), (std::vector<int>{5, 4, 6, 4, 6}));
  copy.RemoveAt(0, 4);
  EXPECT_EQ(Values(copy), (std::vector<int>{6}));

  KvsArray<KvsStringW> strings;
  strings.Add(u"Ab");
  strings.Add(u"ab");
  EXPECT_TRUE(strings.Find(KvsStringW(u"ab"), index));  // by text, not by buffer
  EXPECT_EQ(index, 1);
  // Takes character pointers although the elements are KvsStringW, so Find must accept a function
  // whose parameters the strings convert to. Ignoring case, "AB" already matches "Ab" at 0, where
  // the plain search for "ab" went on to 1.
  const auto noCase = [](const WCHAR* element, const WCHAR* value) {
    return KvsStringW(element).CompareNoCase(value) == 0;
  };
  EXPECT_TRUE(strings.Find(KvsStringW(u"AB"), index, 0, noCase));
  EXPECT_EQ(index, 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
