// The input point manager: registration statuses, the hover pass over the filter and the monitors,
// forced pick and the pick box, the end check "host.input" and the check after an input.
#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/AcEdInputPointManager.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputPointTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using Lines = std::vector<std::string>;

// Points are compared as text throughout these tests, so a failed expectation shows the
// coordinates: the point (1, 2, 0) becomes "1,2,0".
std::string Pt(const AcGePoint3d& p) {
  return kvs::testing::num(p.x) + "," + kvs::testing::num(p.y) + "," + kvs::testing::num(p.z);
}

// The prefix is written out in the format, so zero gives "0x0"; the # flag of printf would drop
// it. The cast is there because %x takes an unsigned argument, and "0x", eight digits and the
// terminator need 11 of the 16 bytes.
std::string Hex(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
  return buffer;
}

// Notes each call with what the record held; moves the point when asked to.
struct RecordingFilter : AcEdInputPointFilter {
  explicit RecordingFilter(Lines& l) : log(l) {}
  Acad::ErrorStatus processInputPoint(const AcEdInputPoint& input,
                                      AcEdInputPointFilterResult& output) override {
    // The line is written before the point is moved, so "proposed" shows what the result held when
    // the filter was called: the raw point, in the hovers used here.
    log.push_back("filter " + Pt(input.rawPoint()) + " " + Hex(input.history()) + " proposed " +
                  Pt(output.newPoint()));
    // Leaving the result untouched is how this filter declines to move the point. The pass then
    // reports no 0x800 bit to the monitors.
    if (moveTo) output.setNewPoint(*moveTo);
    // This hook may close the document, so it comes last: neither the input nor the output is
    // touched once it has run.
    if (then) then();
    return Acad::eOk;
  }
  // A reference to the log of the fixture, shared by the filter and the monitors of a test. One
  // list shows the order of calls between them, which separate logs could not.
  Lines& log;
  std::optional<AcGePoint3d> moveTo;
  std::function<void()> then;  // run after the call is noted
};

// Notes both kinds of call under the monitor's name, so that two monitors can be told apart in the
// shared log.
struct RecordingMonitor : AcEdInputPointMonitor {
  RecordingMonitor(std::string n, Lines& l) : name(std::move(n)), log(l) {}
  Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input,
                                      AcEdInputPointMonitorResult& output) override {
    log.push_back(name + " monitor " + Pt(input.computedPoint()) + " " + Hex(input.history()) + " osnap " +
                  Pt(input.osnappedPoint()) + " picked " +
                  std::to_string(input.nestedPickedEntities().length()) + " keys " +
                  std::to_string(input.nestedKeyPointEntities().length()));
    // Builds a record of its own from the fields, because the test looks at it after the pass has
    // returned. Each call replaces the one before, so it describes the latest pass.
    last.emplace(input.fields());
    // A monitor without a text adds nothing, so the tooltips of a pass come just from the monitors
    // that were given one.
    if (!tooltip.empty()) output.setAdditionalTooltipString(tooltip.c_str());
    if (thenMonitor) thenMonitor();
    return Acad::eOk;
  }
  bool excludeFromOsnapCalculation(const AcDbObjectIdArray& path, Adesk::GsMarker marker) override {
    // Logs the length of the path and the marker. The line inside the block from SnappedHover
    // gives "first exclude 2 7".
    log.push_back(name + " exclude " + std::to_string(path.length()) + " " + std::to_string(marker));
    if (thenExclude) thenExclude();
    return exclude;
  }
  std::string name;
  Lines& log;
  std::function<void()> thenMonitor, thenExclude;  // run after the call is noted
  // The answer to the exclusion question. One monitor answering true is enough to drop the snap,
  // even if another answers false.
  bool exclude = false;
  std::u16string tooltip;
  std::optional<AcEdInputPoint> last;
};

class InputPointManagerTest : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp makes gtest skip the test body, so the tests can use the document
  // and its manager without checking them again.
  void SetUp() override {
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    host::setDocumentWriteLocks(m_document, 1);
    // Both objects are plain entities. They act as a block and a line inside it just through their
    // order in the paths of SnappedHover, outermost id first.
    m_block = host::AddClosed(m_document->database(), new host::PlainEntity);
    m_line = host::AddClosed(m_document->database(), new host::PlainEntity);
    m_manager = m_document->inputPointManager();
    ASSERT_NE(m_manager, nullptr);
  }
  // A hover at (1,2,0) over the line inside the block (marker 7), snapped to (1,3,0) by that line.
  host::Hover SnappedHover() const {
    host::Hover hover(AcGePoint3d(1, 2, 0));
    hover.picked = {{{m_block, m_line}, 7}};
    hover.keyPoints = {{{m_block, m_line}, 7}};
    hover.osnapPoint = AcGePoint3d(1, 3, 0);
    // The mask belongs to the hover, not to the snap result: a test below still reads 1 after the
    // snap has been excluded.
    hover.osnapMask = 1;
    return hover;
  }

  AcApDocument* m_document = nullptr;
  AcEdInputPointManager* m_manager = nullptr;
  AcDbObjectId m_block, m_line;
  Lines m_log;
};

// The table is one sequence, not independent cases: each call relies on the registrations left by
// the calls above it. "add twice" is a duplicate just because "add" succeeded, and "remove again"
// finds nothing because "remove" did. Moving a row changes the expected statuses and the journal
// indexes used below.
TEST_F(InputPointManagerTest, RegistrationAnswersAndJournal) {
  RecordingFilter filter(m_log), other(m_log);
  RecordingMonitor monitor("m", m_log);
  // Cleared here so that the journal holds just the calls of the table and its indexes match the
  // rows.
  kvs::testing::journal("host.input").clear();
  struct Case {
    const char* what;
    std::function<Acad::ErrorStatus()> call;
    Acad::ErrorStatus expected;
  } cases[] = {
      {"revoke without a filter", [&] { return m_manager->revokePointFilter(); }, Acad::eKeyNotFound},
      {"register null", [&] { return m_manager->registerPointFilter(nullptr); }, Acad::eInvalidInput},
      {"register", [&] { return m_manager->registerPointFilter(&filter); }, Acad::eOk},
      {"register it again", [&] { return m_manager->registerPointFilter(&filter); }, Acad::eOk},
      {"register another", [&] { return m_manager->registerPointFilter(&other); }, Acad::eNotApplicable},
      {"revoke", [&] { return m_manager->revokePointFilter(); }, Acad::eOk},
      {"add null", [&] { return m_manager->addPointMonitor(nullptr); }, Acad::eInvalidInput},
      {"add", [&] { return m_manager->addPointMonitor(&monitor); }, Acad::eOk},
      {"add twice", [&] { return m_manager->addPointMonitor(&monitor); }, Acad::eDuplicateRecordName},
      {"remove", [&] { return m_manager->removePointMonitor(&monitor); }, Acad::eOk},
      {"remove again", [&] { return m_manager->removePointMonitor(&monitor); }, Acad::eKeyNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.expected);
  }
  EXPECT_EQ(m_manager->currentPointFilter(), nullptr);
  EXPECT_TRUE(m_manager->monitors().empty());
  const std::string name = kvs::testing::text(m_document->fileName());
  const Lines journal = kvs::testing::journal("host.input").lines();
  // Every one of the 11 calls leaves one line, refused or not. The check is fatal because the
  // lines below index into the list.
  ASSERT_EQ(journal.size(), 11u);
  // The index is the row of the table: 0 is the revoke without a filter, 2 the first registration,
  // 4 the other filter while one is registered, and 8 the second add of the same monitor.
  EXPECT_EQ(journal[0], "refused revokePointFilter " + name);
  EXPECT_EQ(journal[2], "registerPointFilter " + name);
  EXPECT_EQ(journal[4], "refused registerPointFilter " + name);
  EXPECT_EQ(journal[8], "refused addPointMonitor " + name);

  // Forced pick is counted, not switched: two calls on give 2 and need two calls off. The third
  // call off has nothing to undo, so it throws and the count stays at 0 instead of going negative.
  EXPECT_EQ(m_manager->turnOnForcedPick(), Acad::eOk);
  EXPECT_EQ(m_manager->turnOnForcedPick(), Acad::eOk);
  EXPECT_EQ(m_manager->forcedPickCount(), 2);
  EXPECT_EQ(m_manager->turnOffForcedPick(), Acad::eOk);
  EXPECT_EQ(m_manager->turnOffForcedPick(), Acad::eOk);
  EXPECT_THROW(m_manager->turnOffForcedPick(), kvs::testing::StandInMisuse);
  EXPECT_EQ(m_manager->forcedPickCount(), 0);
  // The misuse was provoked on purpose, so the test acknowledges it.
  kvs::testing::acknowledgeMisuse();
}

TEST_F(InputPointManagerTest, FilterFirstThenMonitorsInAddOrderWithTheFilteredPoint) {
  RecordingFilter filter(m_log);
  RecordingMonitor first("first", m_log), second("second", m_log);
  filter.moveTo = AcGePoint3d(5, 5, 0);
  second.tooltip = u"hint";
  // The monitor named "second" is added first and the filter is registered last. The expected log
  // can therefore come neither from the names nor from the overall order of registration, just
  // from the filter going first and the monitors following in add order.
  ASSERT_EQ(m_manager->addPointMonitor(&second), Acad::eOk);
  ASSERT_EQ(m_manager->addPointMonitor(&first), Acad::eOk);
  ASSERT_EQ(m_manager->registerPointFilter(&filter), Acad::eOk);

  const host::HoverPass pass = host::runHover(host::Hover(AcGePoint3d(1, 2, 0)));
  // The filter sees the raw point and no history bits. Both monitors then get 5,5,0 as the
  // computed point, with 0x800 set because the filter moved it, while the osnap point stays at the
  // raw 1,2,0. The hover has no key points, so no exclude call is logged.
  EXPECT_EQ(m_log, (Lines{"filter 1,2,0 0x0 proposed 1,2,0",
                          "second monitor 5,5,0 0x800 osnap 1,2,0 picked 0 keys 0",
                          "first monitor 5,5,0 0x800 osnap 1,2,0 picked 0 keys 0"}));
  EXPECT_TRUE(pass.filtered);
  EXPECT_EQ(Pt(pass.point), "5,5,0");
  EXPECT_EQ(pass.tooltips, std::vector<std::u16string>{u"hint"});
  // The record carries the document, the recorder's viewport draw and a computed point.
  ASSERT_TRUE(first.last);
  EXPECT_EQ(first.last->document(), m_document);
  EXPECT_NE(first.last->drawContext(), nullptr);
  EXPECT_TRUE(first.last->pointComputed());

  // A filter that leaves the point: no 0x800, the point stays raw; without a draw context the record
  // says so.
  m_log.clear();
  filter.moveTo.reset();
  host::setHoverDrawContext(false);
  EXPECT_EQ(Pt(host::runHover(host::Hover(AcGePoint3d(1, 2, 0))).point), "1,2,0");
  // Index 0 is the line of the filter, which is still registered and called; index 1 is the first
  // monitor in add order.
  EXPECT_EQ(m_log[1], "second monitor 1,2,0 0x0 osnap 1,2,0 picked 0 keys 0");
  EXPECT_EQ(first.last->drawContext(), nullptr);

  // After remove and revoke nothing is called.
  m_log.clear();
  EXPECT_EQ(m_manager->removePointMonitor(&first), Acad::eOk);
  EXPECT_EQ(m_manager->removePointMonitor(&second), Acad::eOk);
  EXPECT_EQ(m_manager->revokePointFilter(), Acad::eOk);
  // The snapped hover is the stronger probe here: a monitor still registered would log an exclude
  // call as well as a monitor call.
  host::runHover(SnappedHover());
  EXPECT_TRUE(m_log.empty());
}

TEST_F(InputPointManagerTest, ExcludedSnapCandidateLosesItsSnap) {
  RecordingMonitor first("first", m_log), second("second", m_log);
  ASSERT_EQ(m_manager->addPointMonitor(&first), Acad::eOk);
  ASSERT_EQ(m_manager->addPointMonitor(&second), Acad::eOk);

  host::HoverPass pass = host::runHover(SnappedHover());
  EXPECT_EQ(Pt(pass.point), "1,3,0");
  // The two exclude calls fill indexes 0 and 1, so the first monitor call is at 2. Neither monitor
  // objected, so the computed point is the snap point and the history is 0x80.
  EXPECT_EQ(m_log[2], "first monitor 1,3,0 0x80 osnap 1,3,0 picked 0 keys 1");

  m_log.clear();
  // Just the monitor added last objects, which shows that the pass goes on asking after the first
  // one has answered false.
  second.exclude = true;
  pass = host::runHover(SnappedHover());
  // Compared with the pass above, the computed and osnap points fall back to the raw 1,2,0, the
  // 0x80 bit is gone and the key point count drops from 1 to 0.
  EXPECT_EQ(m_log, (Lines{"first exclude 2 7", "second exclude 2 7",
                          "first monitor 1,2,0 0x0 osnap 1,2,0 picked 0 keys 0",
                          "second monitor 1,2,0 0x0 osnap 1,2,0 picked 0 keys 0"}));
  EXPECT_TRUE(pass.excluded);
  EXPECT_EQ(Pt(pass.point), "1,2,0");
  EXPECT_TRUE(first.last->keyPointEntities().isEmpty());
  EXPECT_EQ(first.last->osnapMask(), 1);
  // The manager was given the addresses of objects on this test's stack, so they are taken off
  // before they go out of scope.
  ASSERT_EQ(m_manager->removePointMonitor(&first), Acad::eOk);
  ASSERT_EQ(m_manager->removePointMonitor(&second), Acad::eOk);
}

// A filter or monitor that closes the document during the pass takes the document's manager with it: the
// pass asks nothing more.
TEST_F(InputPointManagerTest, APassStopsWhenTheDocumentCloses) {
  // The closer names the callback that closes the document; its own call is still noted, since the
  // hooks run after the logging. The further along the pass it sits, the more calls precede it:
  // one for the filter, two for the first exclusion question, four for the first monitor.
  const struct {
    const char* closer;
    Lines calls;  // each call's first two words
  } cases[] = {
      {"filter", {"filter 1,2,0"}},
      {"first exclude", {"filter 1,2,0", "first exclude"}},
      {"first monitor", {"filter 1,2,0", "first exclude", "second exclude", "first monitor"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closer);
    m_log.clear();
    // Each case closes its document, so each opens one of its own and leaves the fixture's alone.
    // runHover takes no document; the expected calls show that the pass goes to the one just
    // opened.
    AcApDocument* document = host::openDocument();
    ASSERT_NE(document, nullptr);
    RecordingFilter filter(m_log);
    RecordingMonitor first("first", m_log), second("second", m_log);
    const auto close = [document] { host::closeDocument(document); };
    const std::string closer = c.closer;
    if (closer == "filter") filter.then = close;
    if (closer == "first exclude") first.thenExclude = close;
    if (closer == "first monitor") first.thenMonitor = close;
    AcEdInputPointManager* manager = document->inputPointManager();
    ASSERT_EQ(manager->registerPointFilter(&filter), Acad::eOk);
    ASSERT_EQ(manager->addPointMonitor(&first), Acad::eOk);
    ASSERT_EQ(manager->addPointMonitor(&second), Acad::eOk);
    // The document is closed during this call and its manager goes with it. That is why no revoke
    // or remove follows: neither pointer may be used from here on.
    host::runHover(SnappedHover());
    Lines calls;
    // Cuts a line before its second space: "first exclude 2 7" becomes "first exclude" and the
    // long filter line becomes "filter 1,2,0". A line with fewer than two spaces would be kept
    // whole.
    for (const std::string& line : m_log) calls.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(InputPointManagerTest, PickedPathsOnlyUnderForcedPickOrPickBox) {
  RecordingMonitor monitor("m", m_log);
  ASSERT_EQ(m_manager->addPointMonitor(&monitor), Acad::eOk);
  host::Hover plain = SnappedHover();
  host::Hover pickBox = SnappedHover();
  // The bit that a pick box brings is set on the hover itself. It arrives in the monitor's history
  // beside the snap bit, as 0x2080.
  pickBox.historyBits = Acad::ePickMask;

  host::runHover(plain);
  host::runHover(pickBox);
  ASSERT_EQ(m_manager->turnOnForcedPick(), Acad::eOk);
  host::runHover(plain);
  ASSERT_EQ(m_manager->turnOffForcedPick(), Acad::eOk);
  // Three passes give two lines each. The plain hover reports no picked path although it carries
  // one; the pick box and forced pick (0x1080) each bring it out. The key point is reported in all
  // three.
  EXPECT_EQ(m_log, (Lines{"m exclude 2 7", "m monitor 1,3,0 0x80 osnap 1,3,0 picked 0 keys 1",
                          "m exclude 2 7", "m monitor 1,3,0 0x2080 osnap 1,3,0 picked 1 keys 1",
                          "m exclude 2 7", "m monitor 1,3,0 0x1080 osnap 1,3,0 picked 1 keys 1"}));
  // Outer to inner, with the marker; the entity is the outermost id.
  const AcEdInputPoint& seen = *monitor.last;
  ASSERT_EQ(seen.nestedPickedEntities()[0].length(), 2);
  EXPECT_EQ(seen.nestedPickedEntities()[0][0], m_block);
  EXPECT_EQ(seen.nestedPickedEntities()[0][1], m_line);
  EXPECT_EQ(seen.pickedEntities()[0], m_block);
  EXPECT_EQ(seen.gsSelectionMark()[0], 7);
  ASSERT_EQ(m_manager->removePointMonitor(&monitor), Acad::eOk);
}

TEST_F(InputPointManagerTest, LeftoversFailTheEndCheckAndTheCheckAfterAnInput) {
  RecordingFilter filter(m_log);
  RecordingMonitor monitor("m", m_log);
  // Takes the state that inputLeftovers compares with later; the "was" values in the expected
  // lines come from here. It has to run before the test changes anything.
  host::noteInputStart();
  EXPECT_TRUE(host::inputLeftovers().empty());

  struct VarSet {
    const ACHAR* name;
    int value;
  };
  // ASSERT_EQ returns from the function it stands in, so the lambda must return void, and a
  // failure ends just the lambda, not the test.
  auto setVar = [](const VarSet& v) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = static_cast<Adesk::Int16>(v.value);
    ASSERT_EQ(acedSetVar(v.name, &value), RTNORM);
  };
  // A lambda without captures converts to the plain function pointer that Windows expects. The
  // hook is for this thread alone and its procedure is in this process, so no module handle is
  // needed. It passes each message on, so other hooks in the chain still run.
  HHOOK hook = SetWindowsHookExW(
      WH_KEYBOARD, [](int code, WPARAM w, LPARAM l) { return CallNextHookEx(nullptr, code, w, l); }, nullptr,
      GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  ASSERT_EQ(m_manager->addPointMonitor(&monitor), Acad::eOk);
  ASSERT_EQ(m_manager->registerPointFilter(&filter), Acad::eOk);
  ASSERT_EQ(m_manager->turnOnForcedPick(), Acad::eOk);
  // Both values differ from those at the start, 4133 and 63. A variable set to the value it
  // already had would not be a change to report.
  setVar({u"OSMODE", 0});
  setVar({u"AUTOSNAP", 1});

  const std::string name = kvs::testing::text(m_document->fileName());
  // The expected order is fixed: the hook, then what is left on the document, then the variables.
  EXPECT_EQ(host::inputLeftovers(),
            (Lines{"WH_KEYBOARD hook left installed", "1 point monitor(s) left on " + name,
                   "point filter left on " + name, "forced pick left on (1) on " + name, "OSMODE 0, was 4133",
                   "AUTOSNAP 1, was 63"}));
  Lines endChecks;
  for (const std::string& line : kvs::testing::runEndChecks())
    if (line.rfind("host.input", 0) == 0) endChecks.push_back(line);
  EXPECT_EQ(endChecks.size(), 3u);

  // Undoes each change made above, with the variables set back to the values from the start. The
  // empty result below shows that the comparison is with the present state, not a record of what
  // once happened.
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  ASSERT_EQ(m_manager->removePointMonitor(&monitor), Acad::eOk);
  ASSERT_EQ(m_manager->revokePointFilter(), Acad::eOk);
  ASSERT_EQ(m_manager->turnOffForcedPick(), Acad::eOk);
  setVar({u"OSMODE", 4133});
  setVar({u"AUTOSNAP", 63});
  EXPECT_TRUE(host::inputLeftovers().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
