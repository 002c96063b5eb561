// Tests of the shared test control: misuse log, reset order, end checks and the test main's scratch.
#include <Windows/Testing/Testing.h>

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

using namespace kvs::testing;
using ::testing::ElementsAre;

// Exercises the hooks and logs that tests share. A misuse both throws and enters a log, so it
// still surfaces in runEndChecks when some code swallows the exception, until acknowledgeMisuse
// empties the log. Resets and end checks are registered under a name, and registering a name again
// replaces its function. Tests that register hooks therefore put empty ones in their place before
// they end, so that no later run meets a captured local that is gone or a report meant for one
// test.
TEST(Testing, MisuseIsLoggedThrownAndReportedAtTheEnd) {
  EXPECT_THROW(misuse("close without open"), StandInMisuse);
  try {
    misuse("write through a read-open object");
  } catch (const StandInMisuse& e) {
    EXPECT_STREQ(e.what(), "write through a read-open object");
  }
  EXPECT_THAT(misuseLog(), ElementsAre("close without open", "write through a read-open object"));
  EXPECT_THAT(runEndChecks(),
              ElementsAre("misuse: close without open", "misuse: write through a read-open object"));
  acknowledgeMisuse();
  EXPECT_THAT(runEndChecks(), ::testing::IsEmpty());
}

// Registration is deliberately out of layer order, so the expected sequence can come only from
// sorting by layer. The replaced hook keeps the place of its first registration and still runs
// before "kt second".
TEST(Testing, ResetsRunByLayerOrderThenInRegistrationOrder) {
  std::vector<std::string> ran;
  registerReset(ResetOrder::Windows, "test.windows", [&] { ran.push_back("windows"); });
  registerReset(ResetOrder::KT, "test.kt.first", [&] { ran.push_back("kt first"); });
  registerReset(ResetOrder::Host, "test.host", [&] { ran.push_back("host"); });
  registerReset(ResetOrder::KT, "test.kt.second", [&] { ran.push_back("kt second"); });
  registerReset(ResetOrder::KT, "test.kt.first", [&] { ran.push_back("kt first, replaced"); });
  resetAll();
  EXPECT_THAT(ran, ElementsAre("host", "kt first, replaced", "kt second", "windows"));
  // The hooks above capture the local vector by reference, so they must give way before it is
  // destroyed.
  for (const char* name : {"test.windows", "test.kt.first", "test.host", "test.kt.second"})
    registerReset(ResetOrder::Host, name, [] {});
}

// Each store gets one entry first; otherwise the checks after the reset would pass on stores that
// had been empty throughout.
TEST(Testing, ResetEmptiesTheSharedTestState) {
  record("test.channel", "kind", "text");
  faults().failAlways("test.point");
  script().add(MessageBoxAnswer(1));
  try {
    misuse("left over");
  } catch (const StandInMisuse&) {
  }
  resetAll();
  EXPECT_TRUE(journal("test.channel").empty());
  EXPECT_FALSE(faults().check("test.point"));
  EXPECT_TRUE(script().empty());
  EXPECT_TRUE(misuseLog().empty());
}

TEST(Testing, RegisteredEndCheckReportsWithItsName) {
  registerEndCheck("test.balance", [] { return std::vector<std::string>{"2 opens, 1 close"}; });
  registerEndCheck("test.throws", []() -> std::vector<std::string> { throw std::runtime_error("broken"); });
  // An exception inside a check becomes a reported line with its message, and does not escape from
  // runEndChecks.
  EXPECT_THAT(runEndChecks(), ElementsAre("test.balance: 2 opens, 1 close", "test.throws: the check threw: broken"));
  registerEndCheck("test.balance", [] { return std::vector<std::string>{}; });
  registerEndCheck("test.throws", [] { return std::vector<std::string>{}; });
  EXPECT_THAT(runEndChecks(), ::testing::IsEmpty());
}

// A module that brought a layer in may be unloaded before the end checks: the hooks the layer
// registered still run, because the library that registered them stays loaded.
TEST(Testing, HooksOutliveTheModuleThatRegisteredThem) {
  void* module = dlopen(KVS_HOOK_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto registerHooks = reinterpret_cast<void (*)()>(dlsym(module, "HookProbeRegister"));
  ASSERT_NE(registerHooks, nullptr);
  registerHooks();
  dlclose(module);

  // RTLD_NOLOAD loads nothing and gives a handle only if the library is still resident, so a
  // non-null result proves it outlived the dlclose above. The handle adds a reference, which the
  // next dlclose gives back.
  void* still = dlopen(KVS_HOOK_PROBE_PATH, RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_NE(still, nullptr);
  if (still) dlclose(still);
  EXPECT_THAT(runEndChecks(), ElementsAre("probe.hooks: probe ran"));
  resetAll();
  // The probe's check would report again on a later run, and resetAll is not relied on to remove
  // it.
  registerEndCheck("probe.hooks", [] { return std::vector<std::string>{}; });
}

TEST(Testing, EachTestHasAnEmptyScratchFolderOfItsOwn) {
  ASSERT_TRUE(active());
  ASSERT_TRUE(std::filesystem::is_directory(scratch()));
  EXPECT_TRUE(std::filesystem::is_empty(scratch()));
  // The folder is named after the suite and the test, joined by a dot.
  EXPECT_EQ(scratch().filename(), "Testing.EachTestHasAnEmptyScratchFolderOfItsOwn");
}
