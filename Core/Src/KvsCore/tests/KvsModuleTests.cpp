// What each module decides for itself: its kt.ini switches, its assertion switch and its monitor
// channels, seen through fresh copies of the probe module.
#include <KvsDebug.h>

#include "MonitorWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::MonitorWindow;
using kvs::testing::core::ProbeModule;

using FlagsFn = DWORD();
using BoolFn = bool();
using TraceFn = bool(const char*);
using TraceWFn = bool(const WCHAR*);
using ReportFn = void(HRESULT, const WCHAR*);

TEST(KtIniSwitches, AreReadFromTheKtIniBesideTheModule) {
  struct Case {
    const char* name;
    const char* ktIni;  // null: no file
    DWORD flags;
  };
  const Case cases[] = {
      {"addAndDefecate", "[kt]\nJumpArrOnAdd=1\nDefecateMem=5\n", 5},
      {"noFile", nullptr, 0},
      {"remove", "[KT]\njumparronremove = 1\n", 2},
      {"allThree", "[kt]\nJumpArrOnAdd=-1\nJumpArrOnRemove=2\nDefecateMem=1\n", 7},
      {"zeroAndText", "[kt]\nJumpArrOnAdd=0\nDefecateMem=on\n", 0},
      {"otherSection", "[other]\nJumpArrOnAdd=1\n[kt]\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeModule probe(c.name, c.ktIni);
    ASSERT_NE(probe.handle(), nullptr);
    EXPECT_EQ(probe.get<FlagsFn>("ProbeReadKtIniFlags")(), c.flags);
    // The unit copies were set from the same reading when the module loaded.
    EXPECT_EQ(probe.get<FlagsFn>("ProbeUnitSwitches")(), c.flags);
  }
}

TEST(AssertSwitch, IsOnOnlyWithAMonitorAtLoadAndTheKeySet) {
  struct Case {
    const char* name;
    bool monitorAtLoad;
    const char* ktIni;
    bool enabled;
  };
  const Case cases[] = {
      {"monitorAndKey", true, "[kt]\nkvsassert=1\n", true},
      {"keyWithoutMonitor", false, "[kt]\nkvsassert=1\n", false},
      {"monitorKeyZero", true, "[kt]\nkvsassert=0\n", false},
      {"monitorNoFile", true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto monitor = c.monitorAtLoad ? std::make_unique<MonitorWindow>() : nullptr;
    ProbeModule probe(c.name, c.ktIni);
    ASSERT_NE(probe.handle(), nullptr);
    if (!monitor) monitor = std::make_unique<MonitorWindow>();  // too late: decided at load
    EXPECT_EQ(probe.get<BoolFn>("ProbeIsAssertEnabled")(), c.enabled);
  }
}

TEST(ModuleChannels, FirstUseWithoutMonitorSilencesOnlyThatModulesChannel) {
  ProbeModule early("early");
  ASSERT_NE(early.handle(), nullptr);
  const std::int32_t errors = g_KtErrorCount, warnings = g_KtWarningCount;
  // No monitor: nothing is sent, the sinks still count.
  EXPECT_FALSE(early.get<TraceFn>("ProbeTrace")("before"));
  early.get<ReportFn>("ProbeReportError")(E_FAIL, u"before");
  early.get<ReportFn>("ProbeReportWarning")(KVS_NO_CODE, u"before");
  EXPECT_EQ(g_KtErrorCount - errors, 1);
  EXPECT_EQ(g_KtWarningCount - warnings, 1);

  // A monitor that starts now receives nothing from the channels used before it...
  MonitorWindow monitor;
  EXPECT_FALSE(early.get<TraceFn>("ProbeTrace")("after"));
  early.get<ReportFn>("ProbeReportError")(E_FAIL, u"after");
  EXPECT_EQ(g_KtErrorCount - errors, 2);
  EXPECT_TRUE(monitor.records().empty());

  // ...but from a channel of that module used first now, and from every other module.
  EXPECT_TRUE(early.get<TraceWFn>("ProbeTraceW")(u"first use"));
  ProbeModule late("late");
  ASSERT_NE(late.handle(), nullptr);
  EXPECT_TRUE(late.get<TraceFn>("ProbeTrace")("late"));
  EXPECT_TRUE(TraceToDebugMonitorW(u"program", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, nullptr, 0));
  EXPECT_EQ(monitor.texts(), (std::vector<std::u16string>{u"first use", u"late", u"program"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
