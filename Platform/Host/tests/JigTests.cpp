// The jig's acquisitions over scripted input: statuses, values, the text afterwards, re-prompts, the
// journal of prompt, keywords, controls and cursor, and the input point manager during an acquisition.
#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/AcEdInputPointManager.h>
#include <Host/AcEdJig.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputPointTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using Lines = std::vector<std::string>;
using Event = std::function<void()>;

constexpr double kPi = 3.14159265358979323846;
// The base for distances and angles. A click at (4, 5) is 3 across and 4 up from it, so the
// distance is 5.
const AcGePoint3d kBase(1, 1, 0);
const ACHAR* const kPrompt = u"\nSpecify point or [Show/Hide]:";
// Local names stand before the underscore and global names after it. The position in the list
// becomes the status: Show is 1, Hide is 2 and kvalong is 4, because CANCEL takes up 3.
const ACHAR* const kKeywords = u"Show Hide CANCEL kvalong _ Show Hide CANCEL kvalong";

// The helpers do not touch the script; they return a function that adds the event when called.
// Tables can therefore be built up front and each case loaded just before it runs. Captures are by
// value because the arguments are gone by then.
Event Hover(double x, double y) {
  return [=] { kvs::testing::script().add(host::Hover(AcGePoint3d(x, y, 0))); };
}
Event Click() {
  return [] { kvs::testing::script().add(host::Click()); };
}
Event ClickAt(double x, double y) {
  return [=] { kvs::testing::script().add(host::Click(AcGePoint3d(x, y, 0))); };
}
Event Type(std::u16string text) {
  return [=] { kvs::testing::script().add(host::Type(text)); };
}
Event Enter() {
  return [] { kvs::testing::script().add(host::Enter()); };
}
Event Escape() {
  return [] { kvs::testing::script().add(host::Escape()); };
}
// For events without a helper of their own, such as a menu pick or a hover with extra fields.
Event Add(std::function<void(kvs::testing::Script&)> add) {
  return [=] { add(kvs::testing::script()); };
}
// A Call that posts a key-down to the document window.
Event PostKey(WPARAM key) {
  return [=] {
    kvs::testing::script().add(host::Call([key] { PostMessageW(adsw_acadDocWnd(), WM_KEYDOWN, key, 0); }));
  };
}

std::string Pt(const AcGePoint3d& p) {
  return kvs::testing::num(p.x) + "," + kvs::testing::num(p.y) + "," + kvs::testing::num(p.z);
}

std::size_t Reprompts() {
  std::size_t count = 0;
  // Adds the comparison as 0 or 1, so the sum is the number of re-prompts since the journal was
  // last cleared.
  for (const auto& entry : kvs::testing::journal("host.prompt").entries()) count += entry.kind == "reprompt";
  return count;
}

AcGePoint3d LastPoint() {
  // Zeroed first, because the check below is not fatal: if the read failed, the function would
  // still return a defined point, the origin.
  resbuf value{};
  EXPECT_EQ(acedGetVar(u"LASTPOINT", &value), RTNORM);
  return AcGePoint3d(value.resval.rpoint[0], value.resval.rpoint[1], value.resval.rpoint[2]);
}

class JigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    m_jig.setDispPrompt(kPrompt);
    m_jig.setKeywordList(kKeywords);
    m_jig.setSpecialCursorType(AcEdJig::kCrosshair);
    // Cleared last, so that the journal starts with the acquisition and not with anything the
    // setup may have noted.
    kvs::testing::journal("host.prompt").clear();
  }
  AcApDocument* m_document = nullptr;
  AcEdJig m_jig;
};

enum class Acquire { Point, PointFromBase, Dist, Angle };

// One acquisition with its input and outcome. For statuses other than kNormal the point and the
// value are placeholders: the loop then demands that the point is unchanged and does not check the
// value.
struct JigCase {
  const char* name;
  Acquire acquire;
  int controls;  // beside kAccept3dCoordinates
  std::vector<Event> events;
  AcEdJig::DragStatus status;
  AcGePoint3d point;    // for a point acquisition
  double value;         // for a distance or angle
  std::u16string text;  // acquireString afterwards
  std::size_t reprompts = 0;
  std::size_t left = 0;  // events still in the script
};

TEST_F(JigTest, AcquisitionsAnswerTheScriptedInput) {
  const int null = AcEdJig::kNullResponseAccepted;
  const int refuse = AcEdJig::kNoZeroResponseAccepted | AcEdJig::kNoNegativeResponseAccepted;
  // The cases share one jig and one document, so their order matters. "Direct distance towards the
  // hover" goes 5 from (1, 1) towards (1, 5) and ends at (1, 6). The next case has no base and
  // adds 5 along X to that LASTPOINT, giving (6, 6). Angles run from 0 up to a full turn: a click
  // at (2, 0) lies 45 degrees below the base direction and answers 315 degrees, 7 * kPi / 4, not a
  // negative angle.
  const JigCase cases[] = {
      {"click at the hover", Acquire::Point, 0, {Hover(2, 3), Click()}, AcEdJig::kNormal, {2, 3, 0}, 0, u""},
      {"typed point", Acquire::Point, 0, {Type(u"3,4")}, AcEdJig::kNormal, {3, 4, 0}, 0, u"3,4"},
      {"typed 3d point", Acquire::Point, 0, {Type(u"3,4,5")}, AcEdJig::kNormal, {3, 4, 5}, 0, u"3,4,5"},
      {"direct distance towards the hover",
       Acquire::PointFromBase,
       0,
       {Hover(1, 5), Type(u"5")},
       AcEdJig::kNormal,
       {1, 6, 0},
       0,
       u"5"},
      {"direct distance from LASTPOINT along X",
       Acquire::Point,
       0,
       {Type(u"5")},
       AcEdJig::kNormal,
       {6, 6, 0},
       0,
       u"5"},
      {"enter accepted", Acquire::Point, null, {Enter()}, AcEdJig::kNull, {}, 0, u""},
      {"enter refused, then escape",
       Acquire::Point,
       0,
       {Enter(), Type(u""), Escape()},
       AcEdJig::kCancel,
       {},
       0,
       u"",
       2},
      {"escape", Acquire::PointFromBase, null, {Escape()}, AcEdJig::kCancel, {}, 0, u""},
      {"local keyword", Acquire::Point, 0, {Type(u"hide")}, AcEdJig::DragStatus(2), {}, 0, u"hide"},
      {"global keyword", Acquire::Dist, 0, {Type(u"_SHOW")}, AcEdJig::DragStatus(1), {}, 0, u"_SHOW"},
      {"keyword after CANCEL",
       Acquire::Angle,
       0,
       {Type(u"KvAlong")},
       AcEdJig::DragStatus(4),
       {},
       0,
       u"KvAlong"},
      {"keyword from the menu",
       Acquire::Point,
       0,
       {Add([](auto& s) { s.add(host::MenuPick(u"Hide")); })},
       AcEdJig::DragStatus(2),
       {},
       0,
       u"Hide"},
      {"other input accepted",
       Acquire::Point,
       AcEdJig::kAcceptOtherInputString,
       {Type(u"abc")},
       AcEdJig::kOther,
       {},
       0,
       u"abc"},
      {"a hexadecimal or named number is other input",
       Acquire::Dist,
       AcEdJig::kAcceptOtherInputString,
       {Type(u"0x10")},
       AcEdJig::kOther,
       {},
       0,
       u"0x10"},
      {"other input refused", Acquire::Dist, 0, {Type(u"abc"), Escape()}, AcEdJig::kCancel, {}, 0, u"", 1},
      {"distance clicked", Acquire::Dist, 0, {ClickAt(4, 5)}, AcEdJig::kNormal, {}, 5, u""},
      {"distance typed", Acquire::Dist, 0, {Type(u"2.5")}, AcEdJig::kNormal, {}, 2.5, u"2.5"},
      {"negative distance without the control",
       Acquire::Dist,
       0,
       {Type(u"-1")},
       AcEdJig::kNormal,
       {},
       -1,
       u"-1"},
      {"zero and negative distances refused",
       Acquire::Dist,
       refuse,
       {Type(u"0"), Type(u"-1"), ClickAt(1, 1), Type(u"2")},
       AcEdJig::kNormal,
       {},
       2,
       u"2",
       3},
      {"angle clicked", Acquire::Angle, 0, {ClickAt(1, 2)}, AcEdJig::kNormal, {}, kPi / 2, u""},
      {"angle clicked below the base",
       Acquire::Angle,
       0,
       {ClickAt(2, 0)},
       AcEdJig::kNormal,
       {},
       7 * kPi / 4,
       u""},
      {"angle typed in degrees", Acquire::Angle, 0, {Type(u"90")}, AcEdJig::kNormal, {}, kPi / 2, u"90"},
      {"zero and negative angles refused",
       Acquire::Angle,
       refuse,
       {Type(u"0"), Type(u"-90"), Type(u"45")},
       AcEdJig::kNormal,
       {},
       kPi / 4,
       u"45",
       2},
      {"posted escape ends the input before the next event",
       Acquire::Point,
       null,
       {PostKey(VK_ESCAPE), Type(u"1,1")},
       AcEdJig::kCancel,
       {},
       0,
       u"",
       0,
       1},
      {"posted enter is the null response",
       Acquire::Dist,
       null,
       {PostKey(VK_RETURN)},
       AcEdJig::kNull,
       {},
       0,
       u""},
  };
  for (const JigCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Script and journal start empty for each case, so events or re-prompts of a failed case do
    // not spill into the next.
    kvs::testing::script().clear();
    kvs::testing::journal("host.prompt").clear();
    for (const Event& add : c.events) add();
    m_jig.setUserInputControls(
        static_cast<AcEdJig::UserInputControls>(AcEdJig::kAccept3dCoordinates | c.controls));
    // Values that no case expects. They show whether the acquisition wrote to its output at all.
    AcGePoint3d point(-9, -9, -9);
    double value = -99;
    AcEdJig::DragStatus status = AcEdJig::kNormal;
    switch (c.acquire) {
      case Acquire::Point:
        status = m_jig.acquirePoint(point);
        break;
      case Acquire::PointFromBase:
        status = m_jig.acquirePoint(point, kBase);
        break;
      case Acquire::Dist:
        status = m_jig.acquireDist(value, kBase);
        break;
      case Acquire::Angle:
        status = m_jig.acquireAngle(value, kBase);
        break;
    }
    EXPECT_EQ(status, c.status);
    const bool pointAsked = c.acquire == Acquire::Point || c.acquire == Acquire::PointFromBase;
    if (c.status == AcEdJig::kNormal && pointAsked) {
      EXPECT_EQ(Pt(point), Pt(c.point));
    }
    // A null response, a cancel, a keyword or other input must leave the caller's point as it was.
    if (c.status != AcEdJig::kNormal && pointAsked) {
      EXPECT_EQ(Pt(point), "-9,-9,-9");
    }
    if (c.status == AcEdJig::kNormal && !pointAsked) {
      // Compared with a tolerance because the angles are computed in floating point.
      EXPECT_NEAR(value, c.value, 1e-12);
    }
    EXPECT_EQ(Reprompts(), c.reprompts);
    EXPECT_EQ(kvs::testing::script().size(), c.left);
    // An event may be left over, as after the posted escape, where "1,1" is still waiting. It is
    // dropped so that acquireString answers the text of the acquisition and does not take it as
    // new input.
    kvs::testing::script().clear();
    ACHAR text[2049];
    // Called right after an acquisition, this hands over the text that was typed there and is
    // kNormal even when the acquisition was cancelled. After a click the text is empty.
    EXPECT_EQ(m_jig.acquireString(text), AcEdJig::kNormal);
    EXPECT_EQ(std::u16string(text), c.text);
  }
  EXPECT_EQ(Pt(LastPoint()), "2,0,0");  // the last point clicked; refused and typed values set none
}

TEST_F(JigTest, JournalsPromptKeywordsControlsAndCursorChanges) {
  // A monitor that switches the jig's cursor while it hovers, as the hover does over an entity.
  struct CursorMonitor : AcEdInputPointMonitor {
    explicit CursorMonitor(AcEdJig& j) : jig(j) {}
    Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint&, AcEdInputPointMonitorResult&) override {
      // Changes the cursor in the middle of an acquisition, from inside the hover pass. The jig
      // has to pick that up and journal it.
      jig.setSpecialCursorType(AcEdJig::kEntitySelect);
      return Acad::eOk;
    }
    AcEdJig& jig;
  } monitor(m_jig);
  AcEdInputPointManager* manager = m_document->inputPointManager();
  ASSERT_EQ(manager->addPointMonitor(&monitor), Acad::eOk);
  m_jig.setUserInputControls(static_cast<AcEdJig::UserInputControls>(AcEdJig::kAccept3dCoordinates |
                                                                     AcEdJig::kNullResponseAccepted));
  // Replaces the crosshair from SetUp, so the journal shows the cursor in force when the
  // acquisition starts and then the monitor's change.
  m_jig.setSpecialCursorType(AcEdJig::kRubberBand);
  kvs::testing::script().add(host::Hover(AcGePoint3d(1, 2, 0)));
  // Neither a point nor a keyword, and other input is not accepted here, so it causes the one
  // re-prompt. The enter after it is the null response that ends the acquisition.
  kvs::testing::script().add(host::Type(u"nope"));
  kvs::testing::script().add(host::Enter());
  AcGePoint3d point;
  EXPECT_EQ(m_jig.acquirePoint(point, kBase), AcEdJig::kNull);
  // The change made by the monitor is kept by the jig after the acquisition has ended.
  EXPECT_EQ(m_jig.specialCursorType(), AcEdJig::kEntitySelect);
  ASSERT_EQ(manager->removePointMonitor(&monitor), Acad::eOk);
  // The re-prompt repeats just the prompt: keywords, controls and cursor are journaled once and
  // not again for the second round.
  EXPECT_EQ(kvs::testing::journal("host.prompt").lines(),
            (Lines{"acquirePoint", "prompt \nSpecify point or [Show/Hide]:",
                   "keywords Show Hide CANCEL kvalong _ Show Hide CANCEL kvalong", "controls 0x82",
                   "cursor rubberBand", "cursor entitySelect", "reprompt \nSpecify point or [Show/Hide]:"}));
}

TEST_F(JigTest, ClickAnswersThePointOfTheLastPassAndSetsLastPoint) {
  struct MovingFilter : AcEdInputPointFilter {
    Acad::ErrorStatus processInputPoint(const AcEdInputPoint& input,
                                        AcEdInputPointFilterResult& output) override {
      // Keeps x and forces y to 7, so a filtered answer shows both where the pass took place and
      // that the filter ran.
      output.setNewPoint(AcGePoint3d(input.rawPoint().x, 7, 0));  // onto the line y = 7
      return Acad::eOk;
    }
  } filter;
  AcEdInputPointManager* manager = m_document->inputPointManager();
  ASSERT_EQ(manager->registerPointFilter(&filter), Acad::eOk);
  host::Hover snapped(AcGePoint3d(4, 4, 0));
  // Differs from the raw point in y, so the answer tells whether the click took the snap point or
  // the cursor position.
  snapped.osnapPoint = AcGePoint3d(4, 5, 0);
  struct Row {
    const char* name;
    bool filtered;
    std::vector<Event> events;
    const char* point;
  } rows[] = {
      {"filtered hover", true, {Hover(3, 1), Click()}, "3,7,0"},
      {"a click elsewhere runs a pass there first", true, {Hover(3, 1), ClickAt(2, 2)}, "2,7,0"},
      {"object-snapped hover", false, {Add([&](auto& s) { s.add(snapped); }), Click()}, "4,5,0"},
      {"raw point", false, {Hover(3, 1), Click()}, "3,1,0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The filter is revoked at the first unfiltered row and not registered again, so filtered rows
    // have to stand at the top of the table. The last rows being unfiltered also means the filter
    // is off the manager before it goes out of scope.
    if (!row.filtered && manager->currentPointFilter()) {
      ASSERT_EQ(manager->revokePointFilter(), Acad::eOk);
    }
    for (const Event& add : row.events) add();
    AcGePoint3d point;
    ASSERT_EQ(m_jig.acquirePoint(point), AcEdJig::kNormal);
    // In the second row the hover alone would give 3,7,0. The click at (2, 2) runs its own pass,
    // and the filter turns that into 2,7,0.
    EXPECT_EQ(Pt(point), row.point);
    // LASTPOINT gets the point as answered, after filter or snap, not the position of the cursor.
    EXPECT_EQ(Pt(LastPoint()), row.point);
  }
}

TEST_F(JigTest, ThrowLeavesNothingBehindAndRefusedKindsAreMisuse) {
  // Sets the state that the leftovers are measured against, so it must come before the acquisition
  // that throws.
  host::noteInputStart();
  kvs::testing::script().add(host::Hover(AcGePoint3d(1, 1, 0)));
  kvs::testing::script().add(host::Throw());
  AcGePoint3d point;
  EXPECT_THROW(m_jig.acquirePoint(point), host::InputThrown);
  // The exception leaves the acquisition midway, yet nothing it set up may remain, and both
  // scripted events must be used up.
  EXPECT_TRUE(host::inputLeftovers().empty());
  EXPECT_TRUE(kvs::testing::script().empty());

  // A text acquisition takes no hover.
  kvs::testing::script().add(host::Hover(AcGePoint3d(1, 1, 0)));
  ACHAR text[2049];
  EXPECT_THROW(m_jig.acquireString(text), kvs::testing::StandInMisuse);
  ASSERT_FALSE(kvs::testing::misuseLog().empty());
  // The message names the acquisition as well as the kind of event, so a wrong script can be found
  // from the log.
  EXPECT_NE(kvs::testing::misuseLog().back().find("acquireString cannot take Hover"), std::string::npos);
  kvs::testing::acknowledgeMisuse();
  // Empties the script so that the refused hover cannot remain for a later acquisition.
  kvs::testing::script().clear();
}

TEST_F(JigTest, AcquireStringOnItsOwnAndCutToItsBuffer) {
  // The guard follows the text directly in memory, both being arrays of ACHAR. Writing even one
  // character too many would change it.
  struct {
    ACHAR text[2049];
    ACHAR guard[4] = {u'g', u'g', u'g', u'g'};
  } buffer;
  struct Row {
    std::vector<Event> events;
    AcEdJig::DragStatus status;
    std::size_t length;
  } rows[] = {
      {{Type(std::u16string(3000, u'x'))}, AcEdJig::kNormal, 2048},
      {{Type(u"hide")}, AcEdJig::kNormal, 4},
      {{Enter()}, AcEdJig::kNull, 0},
      {{Escape()}, AcEdJig::kCancel, 0},
  };
  for (const Row& row : rows) {
    for (const Event& add : row.events) add();
    EXPECT_EQ(m_jig.acquireString(buffer.text), row.status);
    // The buffer is reused from row to row. A length of 0 after enter or escape therefore shows
    // that an empty string was written over the earlier text.
    EXPECT_EQ(std::u16string(buffer.text).size(), row.length);
    // The guard has no terminator, so its length is given explicitly.
    EXPECT_EQ(std::u16string(buffer.guard, 4), u"gggg");
  }
}

// Each hover may bring its own view direction (for that pass only) or come without a draw context, and
// Key events hold Shift down for the hovers after them.
TEST_F(JigTest, HoversCarryTheirViewDirectionOrNoDrawContextAndTheShiftState) {
  struct ViewMonitor : AcEdInputPointMonitor {
    Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input, AcEdInputPointMonitorResult&) override {
      // GetKeyState sets the high bit of its result while a key is down, which makes the value
      // negative.
      const std::string shift = GetKeyState(VK_SHIFT) < 0 ? " shift" : "";
      // The direction is added to the origin just to turn the vector into a point that Pt can
      // print.
      log.push_back(input.drawContext() ? Pt(AcGePoint3d::kOrigin + input.drawContext()->viewport().viewDir()) + shift
                                        : "none" + shift);
      return Acad::eOk;
    }
    Lines log;
  } monitor;
  AcEdInputPointManager* manager = m_document->inputPointManager();
  ASSERT_EQ(manager->addPointMonitor(&monitor), Acad::eOk);
  host::Hover tilted(AcGePoint3d(1, 2, 0));
  tilted.viewDirection = AcGeVector3d(0, -1, -1);
  host::Hover blind(AcGePoint3d(1, 2, 0));
  blind.drawContext = false;
  kvs::testing::script().add(tilted);
  // Shift goes down after the tilted hover and up before the last one, so just the hover in the
  // middle is logged with it.
  kvs::testing::script().add(host::Key(VK_SHIFT, true, kvs::testing::kModShift));
  kvs::testing::script().add(blind);
  kvs::testing::script().add(host::Key(VK_SHIFT, false, 0));
  kvs::testing::script().add(host::Hover(AcGePoint3d(1, 2, 0)));
  kvs::testing::script().add(host::Enter());
  m_jig.setUserInputControls(AcEdJig::kNullResponseAccepted);
  AcGePoint3d point;
  EXPECT_EQ(m_jig.acquirePoint(point), AcEdJig::kNull);
  ASSERT_EQ(manager->removePointMonitor(&monitor), Acad::eOk);
  // The third hover brings no direction of its own and sees 0,0,1: the tilt of the first one did
  // not carry over.
  EXPECT_EQ(monitor.log, (Lines{"0,-1,-1", "none shift", "0,0,1"}));
  // The recorder's viewport, too, is back to looking along Z once the acquisition is over.
  EXPECT_EQ(host::giRecorder().testViewport().direction, AcGeVector3d::kZAxis);
}

}  // namespace KVS_UNITY_ID
}  // namespace
