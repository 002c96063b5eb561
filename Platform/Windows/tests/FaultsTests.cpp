// Tests of fault points: nth, always, keyed, and the shorthands' points and keys.
#include <Windows/Testing/Faults.h>

#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <optional>

using namespace kvs::testing;

namespace {
namespace KVS_UNITY_ID {

// The calls (1-based) on which check(point, key) fires, over `calls` calls.
std::vector<int> firingCalls(const std::string& point, const std::string& key, int calls) {
  std::vector<int> out;
  // Counting from 1 makes the results comparable with the number given to failNth. A call counts
  // as fired when check returns a value at all, even 0.
  for (int i = 1; i <= calls; ++i)
    if (faults().check(point, key)) out.push_back(i);
  return out;
}


TEST(Faults, NthFiresOnceCountingFromArming) {
  faults().check("test.open");  // calls before arming do not count
  // The count starts here and follows this point alone: the call on test.other does not advance
  // it, so the third test.open gives -5. After that the arming is spent.
  faults().failNth("test.open", 3, -5);
  EXPECT_EQ(faults().check("test.open"), std::nullopt);
  EXPECT_EQ(faults().check("test.other"), std::nullopt);
  EXPECT_EQ(faults().check("test.open"), std::nullopt);
  EXPECT_EQ(faults().check("test.open"), -5);
  EXPECT_EQ(firingCalls("test.open", "", 5), std::vector<int>{});
}

TEST(Faults, KeyedArmingsCountOnlyTheirKeyAndCoexist) {
  // Key "1" comes at positions 2, 4 and 5, so its second call, position 4, gives 7. Key "3" gives
  // 9 at positions 3 and 6.
  faults().failNth("test.hatch", 2, 7, "1");
  faults().failAlways("test.hatch", 9, "3");
  // Keys in call order: 0 1 3 1 1 3.
  std::vector<std::optional<std::int64_t>> got;
  for (const char* key : {"0", "1", "3", "1", "1", "3"}) got.push_back(faults().check("test.hatch", key));
  std::vector<std::optional<std::int64_t>> want = {std::nullopt, std::nullopt, 9, 7, std::nullopt, 9};
  EXPECT_EQ(got, want);
}

TEST(Faults, EveryMatchingNthArmingCountsTheCall) {
  faults().failNth("test.alloc", 1, 1);
  // Counts the first call too, although the other arming fires on it. Otherwise this one would
  // fire on the third call, not the second.
  faults().failNth("test.alloc", 2, 2);
  EXPECT_EQ(faults().check("test.alloc"), 1);
  EXPECT_EQ(faults().check("test.alloc"), 2);
  EXPECT_EQ(faults().check("test.alloc"), std::nullopt);
}

TEST(Faults, AlwaysFiresUntilClearedAndNeverOutsideTestMode) {
  faults().failAlways("test.txn", 3);
  // Armed without a key, the point fires for whatever key is passed.
  EXPECT_EQ(firingCalls("test.txn", "any", 3), (std::vector<int>{1, 2, 3}));
  setActive(false);
  EXPECT_EQ(faults().check("test.txn"), std::nullopt);
  // Test mode is back on before the clear, so the last empty result is due to the clear.
  setActive(true);
  faults().clear();
  EXPECT_EQ(faults().check("test.txn"), std::nullopt);
}

TEST(Faults, Shorthands) {
  failNthAllocation(2);
  // One shorthand arms two points with separate counts, so each fires on its own second call.
  EXPECT_EQ(firingCalls("kt.alloc", "", 3), std::vector<int>{2});
  EXPECT_EQ(firingCalls("host.heap", "", 3), std::vector<int>{2});

  // The key is the file name without folder or extension, in upper case.
  makeModuleMissing(u"C:\\Program Files\\Kv\\zr.dll");
  EXPECT_EQ(faults().check("win.module.load", "ZR"), 126);
  EXPECT_EQ(faults().check("win.module.load", "KT"), std::nullopt);

  // The key joins the module, shortened the same way, and the export name with its case kept.
  makeExportMissing(u"kvsbrowser.dll", "KVSInit");
  EXPECT_EQ(faults().check("win.module.export", "KVSBROWSER!KVSInit"), 127);
  EXPECT_EQ(faults().check("win.module.export", "KVSBROWSER!KVSUnInit"), std::nullopt);
}

}  // namespace KVS_UNITY_ID
}  // namespace
