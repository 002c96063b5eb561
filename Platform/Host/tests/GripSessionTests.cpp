// The host's grip session over an entity whose grip forms a test scripts: which form it asks, how long it
// keeps the grip data, how it moves grips, and how it calls the grips' callbacks.
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbGrip.h>
#include <Host/AcDbGripData.h>
#include <Host/AcEdInputPointManager.h>
#include <Host/AcGi.h>
#include <Host/Testing/GiRecorder.h>
#include <Windows/GdiPlus.h>
#include <Windows/Menus.h>
#include <Windows/Testing/GdiPlusTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/MenuTesting.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GripSession;

// What the grip callbacks and the entity heard, in order.
std::vector<std::string>& SessionLog() {
  // One log serves all the tests in this file and outlives each of them, so a test that compares
  // it must clear it first.
  static std::vector<std::string> log;
  return log;
}

void OpStatus(AcDbGripData*, const AcDbObjectId&, AcDbGripOperations::GripStatus status) {
  SessionLog().push_back("status " + std::to_string(status));
}
const ACHAR* ToolTip(AcDbGripData*) { return u"tip"; }
// The answer depends only on the flags: 4 asks the session to fetch the grips again, any other
// value, such as the 1 of the first click, is a plain success.
AcDbGripOperations::ReturnValue Hot(AcDbGripData*, const AcDbObjectId&, int flags) {
  SessionLog().push_back("hot " + std::to_string(flags));
  return flags == 4 ? AcDbGripOperations::eGetNewGripPoints : AcDbGripOperations::eOk;
}
void ChosenItem(unsigned item) { SessionLog().push_back("item " + std::to_string(item)); }
AcDbGripOperations::ReturnValue RightClick(AcDbGripDataArray& grips, const AcDbObjectIdArray& ids, ACHAR*& name,
                                           HMENU& menu, ContextMenuItemIndexPtr& callback) {
  SessionLog().push_back("rtclick " + std::to_string(grips.length()) + " " + std::to_string(ids.length()));
  // With name and menu both null, only the callback is handed over, so a later choice of item 7
  // must reach ChosenItem with no menu to look it up in.
  name = nullptr;
  menu = nullptr;
  callback = &ChosenItem;
  return AcDbGripOperations::eOk;
}
AcDbGripOperations::ReturnValue Input(AcDbGripData*, const AcDbObjectId&, bool& changed, AcGePoint3d& point,
                                      const AcGiViewport&, const AcDbObjectId&, bool, int history,
                                      const AcGePoint3d&, const AcGePoint3d& raw, const AcGePoint3d&,
                                      const AcGePoint3d&, const AcGePoint3d&, int, const AcArray<AcDbCustomOsnapMode*>&,
                                      int, const AcArray<AcDbCustomOsnapMode*>&, const AcDbObjectIdArray& picked,
                                      const AcArray<AcDbObjectIdArray>&, const AcArray<Adesk::GsMarker>&,
                                      const AcDbObjectIdArray& keyPoints, const AcArray<AcDbObjectIdArray>&,
                                      const AcArray<Adesk::GsMarker>&, const AcArray<AcDbObjectIdArray>& alignment,
                                      const AcGePoint3d&) {
  // Only lengths are logged, so the test can pass a null id and an empty path as contents and
  // still see which array arrived in which parameter.
  SessionLog().push_back("input " + std::to_string(history) + " " + std::to_string(picked.length()) + " " +
                         std::to_string(keyPoints.length()) + " " + std::to_string(alignment.length()));
  // Both outputs are written so that the caller can check that the session passes them back.
  changed = true;
  point = raw;
  return AcDbGripOperations::eOk;
}
void Draw(AcDbGripData*, AcGiViewportDraw* draw, const AcDbObjectId&, AcDbGripOperations::DrawType type,
          AcGePoint3d*, int size) {
  // The colour is read from the traits and not set here, so the logged number shows what the
  // session chose for that draw type before calling.
  SessionLog().push_back("draw " + std::to_string(type) + " " + std::to_string(size) + " " +
                         std::to_string(draw->subEntityTraits().color()));
}

// A line whose grip-data form gives two grips (the first with every callback and an alternate base
// point) unless `plain`; its grip-data move answers `dataMove`.
class SessionLine : public AcDbLine {
 public:
  using AcDbLine::AcDbLine;
  // Read each time the grip data is asked for, so it must be set before the session selects the
  // line.
  bool plain = false;
  Acad::ErrorStatus dataMove = Acad::eOk;

 protected:
  Acad::ErrorStatus subGetGripPoints(AcDbGripDataPtrArray& grips, double, int size, const AcGeVector3d&,
                                     int flags) const override {
    // Logged before the refusal below, so an entity without grip data still shows that it was
    // asked.
    SessionLog().push_back("grips " + std::to_string(size) + " " + std::to_string(flags));
    // Leaves before anything is allocated or appended, so a refusal hands back no grips.
    if (plain) return Acad::eNotImplementedYet;
    // The array carries raw pointers and this class keeps none of them; whoever asked for the
    // grips has to free them.
    auto* first = new AcDbGripData(startPoint(), nullptr);
    first->setGripOpStatFunc(&OpStatus);
    first->setToolTipFunc(&ToolTip);
    first->setHotGripFunc(&Hot);
    first->setRtClk(&RightClick);
    first->setInputPointFunc(&Input);
    first->setViewportDraw(&Draw);
    first->setAlternateBasePoint(new AcGePoint3d(9, 9, 9));
    grips.append(first);
    // The second grip has no callbacks at all, which gives the tests their missing tooltip,
    // unanswered status and failed right-click.
    grips.append(new AcDbGripData(endPoint(), nullptr));
    return Acad::eOk;
  }
  using AcDbLine::subMoveGripPointsAt;
  // Records the call and returns the scripted answer without moving the line, so the end points
  // stay the same through all drags.
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbVoidPtrArray& appData, const AcGeVector3d&, int flags) override {
    SessionLog().push_back("data move " + std::to_string(appData.length()) + " " + std::to_string(flags));
    return dataMove;
  }
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d&) override {
    SessionLog().push_back("index move " + std::to_string(indices.length()));
    return Acad::eOk;
  }
  void subGripStatus(AcDb::GripStat status) override { SessionLog().push_back("gripStatus " + std::to_string(status)); }
};

TEST(GripSession, AsksGripDataFirstAndKeepsThemUntilRelease) {
  SessionLog().clear();
  kvs::testing::journal("host.grips").clear();
  // Declared outside the block because the session still calls the line when it ends; the line
  // must outlive it.
  SessionLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0));
  {
    // The 3 comes back as the flags of both the grip request and the data move: "grips 5 3", "data
    // move 2 3".
    GripSession session(GripSession::View{1.0, AcGeVector3d::kZAxis, 3});
    ASSERT_EQ(session.select(&line), 2);
    EXPECT_TRUE(session.hasGripData(&line));
    EXPECT_EQ(session.toolTip(&line, 0), u"tip");
    EXPECT_EQ(session.toolTip(&line, 1), u"");

    // A drag: start and end statuses around the data move; an answer of 1 sends it to the index form.
    EXPECT_EQ(session.drag(&line, {0, 1}, AcGeVector3d(1, 0, 0)), Acad::eOk);
    // The first drag has moved by data alone; from here the data form refuses, so the next one
    // logs "data move 1 3" and then "index move 1" between its two statuses.
    line.dataMove = Acad::eNotImplementedYet;
    EXPECT_EQ(session.drag(&line, {0}, AcGeVector3d(1, 0, 0), true), Acad::eOk);
    // The scripted statuses, a click, a right-click and its menu, an input point, the four draws.
    for (const auto status : {AcDbGripOperations::kStretch, AcDbGripOperations::kPopUpMenu})
      EXPECT_TRUE(session.status(&line, 0, status));
    EXPECT_FALSE(session.status(&line, 1, AcDbGripOperations::kMove)) << "no callback";
    EXPECT_EQ(session.click(&line, 0, 1), AcDbGripOperations::eOk);
    EXPECT_EQ(session.rightClick({{&line, 0}, {&line, 1}}, {&line}), AcDbGripOperations::eOk);
    EXPECT_TRUE(session.chooseMenuItem(7));
    AcEdInputPoint::Fields fields;
    fields.history = Acad::eGripped | Acad::eOsnapped;
    fields.rawPoint = AcGePoint3d(5, 6, 0);
    fields.pickedEntities.append(AcDbObjectId::kNull);
    fields.alignmentPaths.append(AcDbObjectIdArray());
    kvs::testing::host::TestViewport viewport;
    // Starts false, and the point starts away from (5, 6, 0), so the checks below pass only if the
    // callback's writes come through.
    bool changed = false;
    AcGePoint3d point;
    EXPECT_EQ(session.inputPoint(&line, 0, AcEdInputPoint(fields), viewport, changed, point),
              AcDbGripOperations::eOk);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(point.isEqualTo(AcGePoint3d(5, 6, 0)));
    kvs::testing::host::GiRecorder recorder;
    for (const auto type : {AcDbGripOperations::kWarmGrip, AcDbGripOperations::kHoverGrip,
                            AcDbGripOperations::kHotGrip, AcDbGripOperations::kDragImageGrip})
      EXPECT_TRUE(session.draw(&line, 0, type, recorder.viewportDraw()));
    // A click answering "get new grip points" asks the entity again.
    EXPECT_EQ(session.click(&line, 0, 4), AcDbGripOperations::eGetNewGripPoints);
  }
  // Compared after the block so that the session's end is included. The first drag names two grips
  // but logs one "status 0", since the second has no callback. The tail reads: click 4, old grips
  // let go, grips asked again, and a last "gripStatus 1" when the session ends.
  const std::vector<std::string> expected = {
      "grips 5 3", "status 0", "data move 2 3", "status 1", "gripStatus 0",
      "status 0", "data move 1 3", "index move 1", "status 1", "gripStatus 0",
      "status 3", "status 9", "hot 1", "rtclick 2 1", "item 7", "input 136 1 0 1",
      "draw 0 5 150", "draw 1 5 11", "draw 2 5 12", "draw 3 5 12",
      "hot 4", "gripStatus 1", "grips 5 3", "gripStatus 1"};
  EXPECT_EQ(SessionLog(), expected);
}

TEST(GripSession, AnEntityWithoutGripDataGivesItsPlainPoints) {
  SessionLog().clear();
  kvs::testing::journal("host.grips").clear();
  SessionLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0));
  line.plain = true;
  {
    GripSession session;
    // The points come from AcDbLine's own index form, which SessionLine does not override; index 1
    // is therefore the middle, (2, 0, 0).
    EXPECT_EQ(session.select(&line), 3) << "start, middle, end";
    EXPECT_FALSE(session.hasGripData(&line));
    EXPECT_EQ(session.gripData(&line, 0), nullptr);
    EXPECT_TRUE(session.gripPoint(&line, 1).isEqualTo(AcGePoint3d(2, 0, 0)));
    EXPECT_EQ(session.drag(&line, {2}, AcGeVector3d(0, 1, 0), true), Acad::eOk);
  }
  EXPECT_EQ(kvs::testing::journal("host.grips").lines(),
            (std::vector<std::string>{"select points 3", "move stretch 1 0,1,0 0", "release 3"}));
  // No "data move" and no "status" appear: without grip data the drag goes straight to the index
  // form.
  EXPECT_EQ(SessionLog(), (std::vector<std::string>{"grips 5 0", "index move 1", "gripStatus 0", "gripStatus 1"}));
}

// A handler that hands the host a menu with an owner-drawn item holding a GDI+ bitmap, in a sub-menu too.
AcDbGripOperations::ReturnValue MenuRightClick(AcDbGripDataArray&, const AcDbObjectIdArray&, ACHAR*& name,
                                               HMENU& menu, ContextMenuItemIndexPtr& callback) {
  name = nullptr;
  menu = CreatePopupMenu();
  const HMENU sub = CreatePopupMenu();
  for (const HMENU target : {menu, sub}) {
    MENUITEMINFOW item{};
    // The Win32 call checks this size and fails without it.
    item.cbSize = sizeof item;
    // Only the members named in the mask are read, so the bitmap would be ignored without its
    // flag.
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_BITMAP;
    item.fType = MFT_OWNERDRAW;
    item.wID = 3;
    item.hbmpItem = new Gdiplus::Bitmap(16, 16);
    InsertMenuItemW(target, 0, TRUE, &item);
  }
  // With MF_POPUP the id argument carries the sub-menu's handle. Destroying the parent then
  // destroys the sub-menu too, but not the bitmaps, which need freeing on their own.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");
  callback = &ChosenItem;
  return AcDbGripOperations::eOk;
}

// The menu belongs to the host: closed with its items' bitmaps after the choice, at the next right-click
// and when the session ends.
TEST(GripSession, TheHandedMenuAndItsBitmapsCloseWithTheMenu) {
  SessionLog().clear();
  SessionLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0));
  // Counts are compared with this starting point, so objects alive before the test do not matter.
  const int menus = kvs::testing::menus::liveMenus();
  const int images = kvs::testing::gdiplus::liveImages();
  // Ending 0 chooses an item, 1 right-clicks again, and 2 leaves the menu open for the release or
  // the session's end to close.
  for (const int ending : {0, 1, 2}) {
    SCOPED_TRACE(ending);
    GripSession session;
    ASSERT_EQ(session.select(&line), 2);
    // Replaces the handler of grip 0 only, in grip data that belongs to this pass's session; grip
    // 1 stays without one.
    session.gripData(&line, 0)->setRtClk(&MenuRightClick);
    ASSERT_EQ(session.rightClick({{&line, 0}}, {&line}), AcDbGripOperations::eOk);
    ASSERT_NE(session.menu(), nullptr);
    // One popup and one sub-menu, each with one bitmap, so both counts rise by two.
    EXPECT_EQ(kvs::testing::menus::liveMenus(), menus + 2);
    EXPECT_EQ(kvs::testing::gdiplus::liveImages(), images + 2);
    if (ending == 0) {
      EXPECT_TRUE(session.chooseMenuItem(3));
    }
    if (ending == 1) {
      // Grip 1 has no handler, so the click fails and opens nothing, yet the earlier menu must
      // already be gone.
      EXPECT_EQ(session.rightClick({{&line, 1}}, {&line}), AcDbGripOperations::eFailure);
    }
    if (ending != 2) {
      EXPECT_EQ(session.menu(), nullptr);
      EXPECT_FALSE(session.chooseMenuItem(3)) << "no menu open";
    }
    session.release(&line);
  }
  // Checked after the loop, when all three sessions have ended, so a menu left over from any
  // ending shows here.
  EXPECT_EQ(kvs::testing::menus::liveMenus(), menus);
  EXPECT_EQ(kvs::testing::gdiplus::liveImages(), images);
}

}  // namespace KVS_UNITY_ID
}  // namespace
