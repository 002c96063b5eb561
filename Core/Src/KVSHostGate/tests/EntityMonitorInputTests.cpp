// The entity monitor's interactive input through the scripted editor: statuses and results, the
// result's filter check, distances and angles, object snaps, nesting, direction keywords, Stop and the
// keyword setup.
#include "EntityMonitorInputFixture.h"

#include "EventsCaller/KvCreateEntityMonitor.h"
#include "KVSHostGate/ModuleEntry.h"

#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypPainterTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsContext.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::standin::ToUtf8;
using kvs::testing::script;
using testing::ElementsAre;
using Lines = std::vector<std::string>;

// The severity bit of this code is clear, so SUCCEEDED() takes it for a success just as it does
// S_OK. A caller that must tell a keyword or other input from a point has to compare the value
// itself, as these tests do.
constexpr HRESULT kEndedByOther = 0x0004BA01;
// Format 2 reads as version;default id;marked id, then items of id/local/global. With -1 in both
// id fields there is no default and no marked keyword, and the item 500/Show all/S appears in the
// prompt as "show all S".
constexpr const WCHAR* kKeywords = u"2;-1;-1;500/Show all/S;501/Hide all/H";
// The same keywords with 501 as the default: the prompt gains "<hide all H>" and Enter counts as
// keyword 501.
constexpr const WCHAR* kKeywordsWithDefault = u"2;501;-1;500/Show all/S;501/Hide all/H";

// The monitor with the fields a pass reads and sets in view.
class InputMonitor : public CUniEntityMonitor {
 public:
  using CUniEntityMonitor::BeginPass;
  using CUniEntityMonitor::m_current;
  using CUniEntityMonitor::m_inputFlags;
  using CUniEntityMonitor::m_pointSnapped;
};

// %g keeps six significant digits, so the tiny cosine error of a 90 degree angle vanishes from the
// text: an x of 10.00000000000006 still compares as "10".
std::string Text(const KvGePoint3d& point) {
  char text[96];
  std::snprintf(text, sizeof text, "%g,%g,%g", point.x, point.y, point.z);
  return text;
}

// A sink that notes every call and answers the keywords from a queue (false once it is empty).
class NotingSink : public IUniEntMonitorSink {
 public:
  // Notes the record's point, not its geometry, as it stands at the moment of the call. The bool
  // is left as the monitor passed it.
  void OnEntity(EM_Entity* entity, bool*) override { calls.push_back("OnEntity " + Text(entity->point)); }
  // The answer decides how the pass goes on: true makes the monitor prompt again, false ends the
  // input with kEndedByOther. An id of -1 comes with text that is no keyword of the setup.
  bool OnKeyword(std::int32_t id, const WCHAR* text) override {
    calls.push_back("OnKeyword " + std::to_string(id) + " " + (text ? ToUtf8(text) : "null"));
    if (onKeyword) onKeyword();
    // Running dry answers false, so a queue of {true} continues after the first keyword and ends
    // at the second. A case that leaves the queue empty ends at its first keyword and cannot
    // prompt for ever.
    if (keywordAnswers.empty()) return false;
    const bool answer = keywordAnswers.front();
    keywordAnswers.pop_front();
    return answer;
  }
  IKvObject* GetHoverObject() override { return hoverObject; }
  HRESULT OnObjectKey(const kvsWorkID*, const EM_Entity*, std::int32_t count) override {
    calls.push_back("OnObjectKey " + std::to_string(count));
    return objectKeyAnswer;
  }
  void OnTab() override {
    calls.push_back("OnTab");
    if (onTab) onTab();
  }

  Lines calls;
  std::deque<bool> keywordAnswers;
  std::function<void()> onKeyword;
  std::function<void()> onTab;
  IKvObject* hoverObject = nullptr;
  HRESULT objectKeyAnswer = S_OK;
};

// A sink that implements OnEntity only.
class EntityOnlySink : public IUniEntMonitorSink {
 public:
  // OnKeyword is left to the interface's own implementation, and that is what the test with this
  // sink exercises.
  void OnEntity(EM_Entity*, bool*) override { ++entities; }
  int entities = 0;
};

using kvs::testing::gate::Enter;
using kvs::testing::gate::Escape;
using kvs::testing::gate::Event;
using kvs::testing::gate::Typed;

// Returns -1 when the variable cannot be read, a value that none of the expected snap settings
// has, so a failed read shows up as a mismatch.
std::int32_t SysVar(const WCHAR* name) {
  resbuf value{};
  return acedGetVar(name, &value) == RTNORM ? value.resval.rint : -1;
}

// The value travels as a 16-bit integer, so it must stay within 32767; the largest used here,
// 0x4004, is 16388. ASSERT_EQ leaves only this helper, so a caller that must stop on failure has
// to check for it.
void SetSysVar(const WCHAR* name, std::int32_t value) {
  resbuf buffer{};
  buffer.restype = RTSHORT;
  buffer.resval.rint = static_cast<Adesk::Int16>(value);
  ASSERT_EQ(acedSetVar(name, &buffer), RTNORM);
}

// A failed read gives -1,-1,-1, which no test here expects, instead of an origin that could pass
// for a real value.
KvGePoint3d LastPoint() {
  resbuf value{};
  if (acedGetVar(u"LASTPOINT", &value) != RTNORM) return KvGePoint3d(-1, -1, -1);
  return KvGePoint3d(value.resval.rpoint[0], value.resval.rpoint[1], value.resval.rpoint[2]);
}

void SetLastPoint(const KvGePoint3d& point) {
  resbuf value{};
  value.restype = RT3DPOINT;
  value.resval.rpoint[0] = point.x;
  value.resval.rpoint[1] = point.y;
  value.resval.rpoint[2] = point.z;
  ASSERT_EQ(acedSetVar(u"LASTPOINT", &value), RTNORM);
}

// The snap variables as the user left them, default parameter 1038, and a monitor whose options ask
// for OSMODE 0x21 and AUTOSNAP 0x2 under the mode.
void StartSnapCase(InputMonitor& monitor, std::uint32_t mode, std::int32_t osmode, std::int32_t autosnap,
                   bool nearestParam) {
  // These are the values the pass must find and later put back. They are written before the
  // monitor gets its options, and so before any pass can read them.
  SetSysVar(u"OSMODE", osmode);
  SetSysVar(u"AUTOSNAP", autosnap);
  // SetUp noted the start before the two variables were changed, so it is noted again with the new
  // values in place.
  host::noteInputStart();
  // With the parameter at 1 a pass under mode 0 adds 0x200 to OSMODE: 0x4 becomes 0x204.
  // EM_MODE_KEEP_USER_OSNAP leaves 0x4 alone even then.
  kvs::testing::kvtyp::defParams().setParam(1038, nearestParam ? 1 : 0);
  EM_Options options;
  options.mode = mode;
  options.osmode = 0x21;
  options.autosnap = 0x2;
  ASSERT_EQ(monitor.SetOptions(nullptr, &options), S_OK);
}

class EntityMonitorInput : public kvs::testing::gate::EntityMonitorInputFixture {};

// Each row scripts its whole input, runs one GetEntity and compares four things: the result code,
// the result geometry, the sink's calls in order and the prompts shown. A keyword that the sink
// continues costs one more prompt, which is why such rows list the prompt twice.
TEST_F(EntityMonitorInput, StatusesGiveTheirAnswersAndSinkCalls) {
  // The raw text "Point" gets a leading line feed, the word "or", the bracket with the keywords
  // and a closing colon. The default variant puts its keyword in angle brackets before the colon.
  const std::string prompt = "prompt \nPoint or [show all S/hide all H]:";
  const std::string promptDefault = "prompt \nPoint or [show all S/hide all H]<hide all H>:";
  const struct {
    const char* name;
    // 0x80 and 0x200 both let a typed 2.5 end as other input, but the point told to the sink first
    // differs: 0,0,0 under 0x80 and 2.5,0,0 under 0x200.
    DWORD inputFlags;
    std::uint32_t mode;
    const WCHAR* keywords;
    // Copied into the sink's queue, one answer for each expected OnKeyword call; a call beyond the
    // queue is answered false.
    std::deque<bool> keywordAnswers;
    std::vector<Event> events;
    // Enter without a default gives S_FALSE, a cancel gives E_FAIL, and a keyword or other input
    // that the sink does not continue gives kEndedByOther.
    HRESULT result;
    const char* point;  // the result's point geometry; null: empty geometry
    // The order counts: a typed real reaches the sink as OnEntity first and then as OnKeyword with
    // id -1 and the text as typed.
    Lines calls;
    Lines prompts;
  } cases[] = {
      {"typed point drops Z in 2D", 0, 0, kKeywords, {}, {Typed(u"1,2,3")}, S_OK, "1,2,0",
       {"OnEntity 1,2,0"}, {prompt}},
      {"typed point keeps Z in 3D", 0, EM_MODE_3D, kKeywords, {}, {Typed(u"1,2,3")}, S_OK, "1,2,3",
       {"OnEntity 1,2,3"}, {prompt}},
      {"Enter without a default", 0, 0, kKeywords, {}, {Enter()}, S_FALSE, "0,0,0", {}, {prompt}},
      {"Enter with a default, continued then ended", 0, 0, kKeywordsWithDefault, {true}, {Enter(), Enter()},
       kEndedByOther, nullptr, {"OnKeyword 501 H", "OnKeyword 501 H"}, {promptDefault, promptDefault}},
      {"typed keyword continued, then a point", 0, 0, kKeywords, {true}, {Typed(u"_S"), Typed(u"4,5")}, S_OK,
       "4,5,0", {"OnKeyword 500 S", "OnEntity 4,5,0"}, {prompt, prompt}},
      {"local keyword ended by the sink", 0, 0, kKeywords, {false}, {Typed(u"hideallH")}, kEndedByOther, nullptr,
       {"OnKeyword 501 H"}, {prompt}},
      {"CANCEL", 0, 0, kKeywords, {}, {Typed(u"CANCEL")}, E_FAIL, nullptr, {}, {prompt}},
      {"Escape", 0, 0, kKeywords, {}, {Escape()}, E_FAIL, nullptr, {}, {prompt}},
      {"other input under 0x80", 0x80, 0, kKeywords, {}, {Typed(u"word")}, kEndedByOther, nullptr,
       {"OnKeyword -1 word"}, {prompt}},
      {"typed real under 0x80 is other input", 0x80, 0, kKeywords, {}, {Typed(u"2.5")}, kEndedByOther, nullptr,
       {"OnEntity 0,0,0", "OnKeyword -1 2.5"}, {prompt}},
      {"typed real under 0x200 is other input", 0x200, 0, kKeywords, {}, {Typed(u"2.5")}, kEndedByOther, nullptr,
       {"OnEntity 2.5,0,0", "OnKeyword -1 2.5"}, {prompt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Prompts() reads the whole journal, so without this a row would also see the prompts of the
    // rows before it.
    kvs::testing::journal("host.prompt").clear();
    InputMonitor monitor;
    NotingSink sink;
    sink.keywordAnswers = c.keywordAnswers;
    EM_Options options;
    options.mode = c.mode;
    ASSERT_EQ(monitor.SetOptions(&sink, &options), S_OK);
    ASSERT_EQ(monitor.SetCommands(c.inputFlags, c.keywords), S_OK);
    // Earlier rows enter points of their own; starting from the origin makes the expected 0,0,0
    // and 2.5,0,0 of the typed reals independent of them.
    SetLastPoint(KvGePoint3d());
    // Calling an event only queues it in the script. The queue must be full before GetEntity,
    // which does not return until the input has ended.
    for (const Event& event : c.events) event();
    EM_Entity result;
    EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), c.result);
    // Enter without a default still hands back a point geometry at the origin. Empty geometry goes
    // with the cancelled rows and with those that end by a keyword or other input.
    if (c.point) {
      EXPECT_EQ(result.geometry.geometryType(), KvsEntityGeometry::kPoint);
      EXPECT_EQ(Text(result.geometry.point()), c.point);
    } else {
      EXPECT_TRUE(result.geometry.isNull());
    }
    EXPECT_EQ(sink.calls, c.calls);
    EXPECT_EQ(Prompts(), c.prompts);
    EXPECT_EQ(monitor.State(), 0);
    // Checked for each row, because the check in TearDown runs once after the last row and could
    // not tell which one left something.
    EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), Lines());
  }
}

// The plainest use: no options, sink or keywords are set, and the clicked point alone fills the
// result geometry.
TEST_F(EntityMonitorInput, AClickGivesTheHoveredPoint) {
  InputMonitor monitor;
  script().add(host::Click(AcGePoint3d(3, 4, 0)));
  EM_Entity result;
  EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), S_OK);
  EXPECT_EQ(Text(result.geometry.point()), "3,4,0");
}

TEST_F(EntityMonitorInput, ASinkWithOnlyOnEntityEndsAtTheFirstKeyword) {
  InputMonitor monitor;
  EntityOnlySink sink;
  ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
  ASSERT_EQ(monitor.SetCommands(0, kKeywords), S_OK);
  // The underscore asks for the global name, so S finds keyword 500 whatever its local text is.
  script().add(host::Type(u"_S"));
  EM_Entity result;
  EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), kEndedByOther);
  // The ended input leaves the result without a keyword id, so LastKeywordId is how a caller
  // learns which keyword ended it.
  EXPECT_EQ(monitor.LastKeywordId(), 500);
}

// The hovered geometry is placed in the record while the acquisition runs; the click at the same point
// keeps it.
TEST_F(EntityMonitorInput, TheResultPassesTheFilterOrFails) {
  const struct {
    const char* name;
    // The geometry that the callback places in the record under the cursor; kNull leaves the bare
    // point.
    std::int32_t kind;
    // In these rows 256 accepts a line and 512 refuses it, while 0x1000 accepts both a line and an
    // arc. Filter 1 turns a hovered line into its point instead of refusing it.
    DWORD filter;
    HRESULT result;
    // A refused pick must give kNull along with E_FAIL, so that the caller is not handed the
    // geometry that failed the filter.
    std::int32_t resultKind;
  } cases[] = {
      {"line in a line filter", KvsEntityGeometry::kLine, 256, S_OK, KvsEntityGeometry::kLine},
      {"line refused", KvsEntityGeometry::kLine, 512, E_FAIL, KvsEntityGeometry::kNull},
      {"line as a polyline piece", KvsEntityGeometry::kLine, 0x1000, S_OK, KvsEntityGeometry::kLine},
      {"arc as a polyline piece", KvsEntityGeometry::kCircArc, 0x1000, S_OK, KvsEntityGeometry::kCircArc},
      {"filter 1 answers the point", KvsEntityGeometry::kLine, 1, S_OK, KvsEntityGeometry::kPoint},
      {"filter 0 takes every kind", KvsEntityGeometry::kCircArc, 0, S_OK, KvsEntityGeometry::kCircArc},
      {"a point refused by a line filter", KvsEntityGeometry::kNull, 256, E_FAIL, KvsEntityGeometry::kNull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputMonitor monitor;
    // The order of the three steps matters: the hover sets the record, the callback then replaces
    // its geometry, and the click takes what is there. Placed before the hover, the geometry could
    // be overwritten by it.
    script().add(host::Hover(AcGePoint3d(0, 0, 0)));
    script().add(host::Call([&] {
      monitor.m_current.point = KvGePoint3d();
      monitor.m_pointSnapped = true;
      if (c.kind == KvsEntityGeometry::kLine)
        monitor.m_current.geometry.setCurve(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(5, 0, 0)));
      else if (c.kind == KvsEntityGeometry::kCircArc)
        monitor.m_current.geometry.setCurve(KvGeCircArc3d(KvGePoint3d(), KvGeVector3d::kZAxis, 1.0));
      else
        monitor.m_current.geometry.setNull();
    }));
    script().add(host::Click{});
    EM_Entity result;
    EXPECT_EQ(monitor.GetEntity(u"Pick", c.filter, result), c.result);
    EXPECT_EQ(result.geometry.geometryType(), c.resultKind);
    if (c.filter == 0) {
      // A filter of 0 is not stored as 0 but widened to this mask, so code that reads Filter()
      // later sees the accepted kinds as bits.
      EXPECT_EQ(monitor.Filter(), 0x7FFF03u);
    }
  }
}

// The point geometry passed in with the result is the base. LASTPOINT holds it while the input
// runs and gets its former value back afterwards. Typing 5 as a distance gives 10+5,20, thus
// 15,20,0. Typing 90 as an angle gives pi/2 and a point 1000 units from the base in that
// direction, thus 10,1020,0. The base's Z of 5 is dropped since the mode is not 3D.
TEST_F(EntityMonitorInput, DistanceAndAngleFromTheBasePoint) {
  const KvGePoint3d base(10, 20, 5);
  const struct {
    const char* name;
    DWORD flags;
    const char16_t* typed;
    double value;
    const char* point;
  } cases[] = {
      {"distance", CUniEntityMonitor::kAcquireDistance, u"5", 5.0, "15,20,0"},
      {"angle", CUniEntityMonitor::kAcquireAngle, u"90", std::acos(-1.0) / 2, "10,1020,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputMonitor monitor;
    NotingSink sink;
    ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
    // Set directly on the member, without SetCommands, so the pass runs with these flags and no
    // keywords.
    monitor.m_inputFlags = c.flags;
    SetLastPoint(KvGePoint3d(7, 7, 0));
    KvGePoint3d during;
    // LASTPOINT has to be read from inside the acquisition; once GetEntity returns, the old value
    // is back.
    script().add(host::Call([&] { during = LastPoint(); }));
    script().add(host::Type(c.typed));
    EM_Entity result;
    // The result is input as well as output: its geometry is read as the base before it is
    // overwritten.
    result.geometry = KvsEntityGeometry(base);
    EXPECT_EQ(monitor.GetEntity(u"Value", 0, result), S_OK);
    EXPECT_EQ(Text(during), "10,20,5");
    EXPECT_EQ(Text(LastPoint()), "7,7,0");
    EXPECT_NEAR(result.value, c.value, 1e-9);
    EXPECT_EQ(Text(result.point), c.point);
    EXPECT_EQ(sink.calls, Lines{std::string("OnEntity ") + c.point});
    EXPECT_EQ(monitor.InputFlags(), 0u) << "the setup is cleared";
  }
}

// The hover lies 3 along X and 4 along Y from the base 10,20, so the value must be 5 before
// anything has been clicked.
TEST_F(EntityMonitorInput, TheHoverValueIsTheDistanceFromLastPoint) {
  InputMonitor monitor;
  NotingSink sink;
  ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
  monitor.m_inputFlags = CUniEntityMonitor::kAcquireDistance;
  // No distance is negative, so a callback that did not run cannot pass the check below.
  double hovered = -1.0;
  script().add(host::Hover(AcGePoint3d(13, 24, 0)));
  // The value is read while the pass is open, because the Escape that follows ends the input with
  // E_FAIL.
  script().add(host::Call([&] { hovered = monitor.Current().value; }));
  script().add(host::Escape{});
  EM_Entity result;
  result.geometry = KvsEntityGeometry(KvGePoint3d(10, 20, 0));
  EXPECT_EQ(monitor.GetEntity(u"Distance", 0, result), E_FAIL);
  EXPECT_NEAR(hovered, 5.0, 1e-9);
}

// The options ask for 0x21 and 0x2. Exact writes just these. Added merges them with the user's
// values and drops the 0x4000 of suspended snaps: 0x4004 becomes 0x4|0x21 = 0x25, and 0x1 becomes
// 0x1|0x2|0x14 = 0x17. Fallback takes 0x21 and 0x2|0x14 = 0x16, but only when the user's own snaps
// are off, suspended or lack the tooltip. Mode 0 keeps the user's values and adds AUTOSNAP bit
// 0x4.
TEST_F(EntityMonitorInput, ObjectSnapsFollowTheModeAndComeBack) {
  const struct {
    const char* name;
    std::uint32_t mode;
    std::int32_t osmode, autosnap;  // before
    bool nearestParam;
    std::int32_t duringOsmode, duringAutosnap;
  } cases[] = {
      {"exact", EM_MODE_EXACT_OSNAP, 0x4001, 0x3F, false, 0x21, 0x2},
      {"added", EM_MODE_ADD_OSNAP, 0x4004, 0x1, false, 0x25, 0x17},
      {"fallback without the tooltip", EM_MODE_FALLBACK_OSNAP, 0x4, 0x4, false, 0x21, 0x16},
      {"fallback with snaps off", EM_MODE_FALLBACK_OSNAP, 0, 0x3F, false, 0x21, 0x16},
      {"fallback with snaps suspended", EM_MODE_FALLBACK_OSNAP, 0x4004, 0x3F, false, 0x21, 0x16},
      {"fallback not needed", EM_MODE_FALLBACK_OSNAP, 0x4, 0x3F, false, 0x4, 0x3F},
      {"user's with the marker added", 0, 0x4, 0x1, false, 0x4, 0x5},
      {"user's with Nearest added", 0, 0x4, 0x5, true, 0x204, 0x5},
      {"user's kept", EM_MODE_KEEP_USER_OSNAP, 0x4, 0x1, true, 0x4, 0x1},
  };
  // Both ways out run through the same rows, since the user's snaps must come back after an
  // exception just as after an Escape.
  for (const bool throws : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (throws ? " (thrown)" : ""));
      InputMonitor monitor;
      // A fatal failure inside the helper only returns from the helper; the wrapper stops the test
      // before it runs with a half-made setup.
      ASSERT_NO_FATAL_FAILURE(StartSnapCase(monitor, c.mode, c.osmode, c.autosnap, c.nearestParam));
      std::int32_t osmode = -1, autosnap = -1;
      script().add(host::Call([&] {
        osmode = SysVar(u"OSMODE");
        autosnap = SysVar(u"AUTOSNAP");
      }));
      if (throws)
        script().add(host::Throw{});
      else
        script().add(host::Escape{});
      EM_Entity result;
      // An exception in the acquisition does not reach the caller; it ends as E_FAIL like the
      // Escape, and only the log line checked below tells them apart.
      EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), E_FAIL);
      EXPECT_EQ(osmode, c.duringOsmode);
      EXPECT_EQ(autosnap, c.duringAutosnap);
      EXPECT_EQ(SysVar(u"OSMODE"), c.osmode);
      EXPECT_EQ(SysVar(u"AUTOSNAP"), c.autosnap);
      EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), Lines());
      if (throws) {
        EXPECT_TRUE(Logged("CUniEntityMonitor::GetEntity::jig.acquirePoint() failed"));
      }
    }
  }
}

// A pass writes OSMODE and AUTOSNAP only where its snap setup differs from the present values, and its
// restore writes back only what it changed.
TEST_F(EntityMonitorInput, ObjectSnapsAreWrittenOnlyWhenTheyChange) {
  const struct {
    const char* name;
    std::uint32_t mode;
    std::int32_t osmode, autosnap;  // before
    bool nearestParam;
    // The journal writes decimals, first the pass's write and then the restore: 0x2 over 0x3F
    // reads as 2 then 63, 0x16 as 22, and 0x204 as 516.
    Lines written;
  } cases[] = {
      {"exact, both equal", EM_MODE_EXACT_OSNAP, 0x21, 0x2, false, {}},
      {"exact, one new", EM_MODE_EXACT_OSNAP, 0x21, 0x3F, false, {"set AUTOSNAP=2", "set AUTOSNAP=63"}},
      {"added, both equal", EM_MODE_ADD_OSNAP, 0x21, 0x16, false, {}},
      {"fallback", EM_MODE_FALLBACK_OSNAP, 0x21, 0x2, false, {"set AUTOSNAP=22", "set AUTOSNAP=2"}},
      {"user's, marker and Nearest present", 0, 0x204, 0x5, true, {}},
      {"user's, Nearest added", 0, 0x4, 0x5, true, {"set OSMODE=516", "set OSMODE=4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputMonitor monitor;
    ASSERT_NO_FATAL_FAILURE(StartSnapCase(monitor, c.mode, c.osmode, c.autosnap, c.nearestParam));
    // StartSnapCase sets both variables itself, so the journal is emptied after it and before the
    // pass; otherwise those writes would be counted too.
    kvs::testing::journal("host.sysvar").clear();
    script().add(host::Escape{});
    EM_Entity result;
    EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), E_FAIL);
    Lines written;
    // Only the two snap variables matter here; lines about other variables are passed over.
    for (const std::string& line : kvs::testing::journal("host.sysvar").lines())
      if (line.find("OSMODE") != std::string::npos || line.find("AUTOSNAP") != std::string::npos)
        written.push_back(line);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(SysVar(u"OSMODE"), c.osmode);
    EXPECT_EQ(SysVar(u"AUTOSNAP"), c.autosnap);
  }
}

TEST_F(EntityMonitorInput, AThrownAcquisitionRestoresLastPointAndRunsNoKeywordAgain) {
  InputMonitor monitor;
  NotingSink sink;
  // One true makes the monitor prompt again after _S, so the throw hits the second acquisition
  // while keyword 500 is still the last one entered. The single OnKeyword expected below shows
  // that it is not delivered twice.
  sink.keywordAnswers = {true};
  ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
  ASSERT_EQ(monitor.SetCommands(0, kKeywords), S_OK);
  SetLastPoint(KvGePoint3d(1, 1, 0));
  script().add(host::Type(u"_S"));
  script().add(host::Throw{});
  EM_Entity result;
  // The base 4,4,0 differs from the LASTPOINT of 1,1,0 set above, so a missing restore would be
  // visible. The same geometry must also be empty after the failure.
  result.geometry = KvsEntityGeometry(KvGePoint3d(4, 4, 0));
  EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), E_FAIL);
  EXPECT_TRUE(result.geometry.isNull());
  EXPECT_EQ(sink.calls, Lines{"OnKeyword 500 S"});
  EXPECT_EQ(Text(LastPoint()), "1,1,0");
}

// A sink that throws while told of a typed number cancels the input like a thrown acquisition: the pass
// ends, and nothing of it stays with the host (the fixture checks) to call the monitor once it is freed.
TEST_F(EntityMonitorInput, ASinkThrowingAtATypedNumberCancelsAndEndsThePass) {
  class ThrowingSink : public IUniEntMonitorSink {
   public:
    // Under 0x80 a typed number is told to the sink through OnEntity before it ends the input, so
    // this throws in the middle of the monitor's handling of it.
    void OnEntity(EM_Entity*, bool*) override { throw KvsThrowCode(E_FAIL); }
  } sink;
  {
    // The inner scope frees the monitor before the hover below is run, while the sink, declared
    // outside, outlives the monitor that points to it.
    InputMonitor monitor;
    ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
    ASSERT_EQ(monitor.SetCommands(0x80, kKeywords), S_OK);
    script().add(host::Type(u"2.5"));
    EM_Entity result;
    EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), E_FAIL);
    EXPECT_TRUE(result.geometry.isNull());
    EXPECT_EQ(monitor.State(), 0);
  }
  // A hover after the monitor is gone reaches no monitor.
  host::runHover(host::Hover(AcGePoint3d(1, 2, 0)));
}

// A monitor freed while its pass is open takes itself off the active stack and the host's input point
// manager, and ends what its pass started.
TEST_F(EntityMonitorInput, AMonitorFreedInAPassLeavesNothingBehind) {
  {
    InputMonitor monitor;
    // The pass is opened directly, because GetEntity would close it again before returning and
    // leave the destructor nothing to clean up.
    monitor.BeginPass();
    ASSERT_EQ(gActiveMonitors.size(), 1u);
  }
  EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), Lines());
}

// The script is one queue shared by the levels. The four callbacks are consumed going down, each
// starting the next GetEntity from inside its own acquisition; the fifth level is refused without
// taking a step; the four escapes then end the levels from the innermost outwards.
TEST_F(EntityMonitorInput, NestingStopsAtFourLevels) {
  InputMonitor monitors[5];
  std::vector<std::size_t> stack;
  std::vector<std::int32_t> nesting;
  // Starting from S_OK means that a level which was not reached cannot pass for one that failed as
  // expected.
  std::vector<HRESULT> answers(5, S_OK);
  EM_Entity results[5];
  // Each level's acquisition starts the next level; the fifth answers at once; then every level escapes.
  for (int level = 0; level < 4; ++level)
    script().add(host::Call([&, level] {
      // The level is captured by value, since the callback runs after the loop that queued it has
      // ended; the containers are captured by reference and outlive the script steps.
      stack.push_back(gActiveMonitors.size());
      nesting.push_back(gEntityMonitorNesting);
      EXPECT_NE(gEntityMonitorKeyboardHook, nullptr);
      EXPECT_NE(gEntityMonitorMsgFilterHook, nullptr);
      answers[level + 1] = monitors[level + 1].GetEntity(u"Level", 0, results[level + 1]);
    }));
  // Four escapes for five monitors: the refused fifth level needs none, and one too many would
  // stay in the script.
  for (int level = 0; level < 4; ++level) script().add(host::Escape{});
  answers[0] = monitors[0].GetEntity(u"Level", 0, results[0]);
  EXPECT_EQ(answers, (std::vector<HRESULT>(5, E_FAIL)));
  EXPECT_EQ(stack, (std::vector<std::size_t>{1, 2, 3, 4}));
  EXPECT_EQ(nesting, (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(Prompts().size(), 4u) << "the fifth level prompts nothing";
  EXPECT_TRUE(gActiveMonitors.empty());
  EXPECT_EQ(gEntityMonitorNesting, 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
