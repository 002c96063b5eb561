// A whole grip session on a shape in the scenario's drawing: its modes, a drag, the menu of a menu grip
// and its command, and the release that lets every grip, menu, bitmap and icon go.
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/CKvMultiModesGripPE.h"
#include "kvsBaseObject/GripState.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

#include <IKvDocuments.h>
#include <KT/Testing/KtTesting.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/KvGripData.h>
#include <KvxCtl/Testing/GripSamples.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/ExchangeTesting.h>
#include <Windows/Testing/GdiPlusTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/MenuTesting.h>

#include <Host/AcDb.h>
#include <Host/AcDbGrip.h>
#include <Host/AcDbGripData.h>
#include <Host/AcDbMultiModesGripPE.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Runs one grip session from selection to release and checks two things: the order of calls on the
// host and platform sides, and that nothing the session made is still alive. The shape is set up
// first with one recipe per grip, then the live counts are taken and the journals cleared, so
// later checks see only the session. LiveKtObjects counts the blocks whose recorded file is
// KVSTypes.h. The entity stays open across selection, mode choice, drag, menu and release, and the
// counts are compared again once it is closed.
std::size_t LiveKtObjects() {
  std::size_t count = 0;
  for (const auto& block : kvs::testing::kt::liveBlocks())
    if (block.file == "KVSTypes.h") ++count;
  return count;
}

TEST(KvsGripMenuScenario, ModesDragMenuAndReleaseLeaveNothingBehind) {
  kvs::testing::host::checkHeapBlocksAtEnd();
  kvs::testing::gate::AttachedGate gate;
  kvs::testing::gate::ScenarioSetup scenario(gate);
  kvsDbObject::rxInit();
  kvs::testing::kvtyp::defParams().setParam(1048, 1);

  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
  MObjPtr<IKvObject> held;
  // The pointer holds the reference that creation handed out; made, shape and platform only borrow
  // from it.
  held.Attach(made);
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(made);
  ASSERT_NE(shape, nullptr);
  shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
  kvs::testing::TestGripRecipe modes;
  modes.name = "modes";
  KvGripMode stretch, rotate;
  stretch.m_mode = 0;
  stretch.m_displayString = u"Stretch";
  rotate.m_mode = 1;
  rotate.m_displayString = u"Rotate";
  // With an action type other than the default, the zero-offset drag below still reaches the
  // shape.
  rotate.m_actionType = 1;
  modes.modes = {stretch, rotate};
  kvs::testing::TestGripRecipe menu;
  menu.name = "menu";
  menu.point = KvGePoint3d(10, 0, 0);
  menu.flags = KVS_GRIP_MENU;
  KvGripMenuItem run;
  run.m_text = u"Run";
  run.m_commandId = 7;
  // Left without text or command, it still takes a place in the menu, which is why two items are
  // counted below.
  KvGripMenuItem line;
  menu.menu = {run, line};
  // The order here fixes the grip indexes: 0 is the grip with modes, 1 the one with the menu.
  shape->gripRecipes = {modes, menu};
  IKvDocumentPtr document = gpKvDocManager->GetWorkingDocument();
  ASSERT_TRUE(!!document);
  ASSERT_EQ(document->AddObjectToDocument(made), S_OK);
  auto* platform = dynamic_cast<IKvDbObject*>(made);
  ASSERT_NE(platform, nullptr);
  // The host id can be looked up only after the object has joined the document.
  const AcDbObjectId id = gIdsManager.getIdByKvsId(platform->m_ID);
  ASSERT_FALSE(id.isNull());

  const std::size_t ktBefore = LiveKtObjects();
  const int menusBefore = kvs::testing::menus::liveMenus();
  const int bitmapsBefore = kvs::testing::gdiplus::liveImages();
  const int iconsBefore = kvs::testing::liveIcons();
  for (const char* channel : {"host.grips", "kvxctl.grips", "kvxctl.samples"}) kvs::testing::journal(channel).clear();
  // Cleared so that finding the bit set after the drag proves the drag set it.
  platform->m_lStatus &= ~0x2;

  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
  {
    kvs::testing::host::GripSession session;
    ASSERT_EQ(session.select(entity), 2);
    // The host's grip mode menu: the modes shown, the second chosen.
    auto* extension = AcDbMultiModesGripPE::cast(entity->isA()->queryX(AcDbMultiModesGripPE::desc()));
    ASSERT_NE(extension, nullptr);
    AcArray<AcDbMultiModesGripPE::GripMode> shown;
    unsigned current = 0;
    ASSERT_TRUE(extension->getGripModes(entity, session.gripData(entity, 0), shown, current));
    ASSERT_EQ(shown.length(), 2);
    EXPECT_EQ(shown[1].DisplayString, u"Rotate");
    EXPECT_TRUE(extension->setMode(entity, session.gripData(entity, 0), shown[1].Mode));
    // The host sees platform mode 1 as 101, while the journal shows the grip itself receiving 1.
    EXPECT_EQ(extension->mode(entity, session.gripData(entity, 0)), 101u);

    // A drag of the grip (its mode acts otherwise than at once, so a zero offset still moves it).
    ASSERT_EQ(entity->upgradeOpen(), Acad::eOk);
    EXPECT_EQ(session.drag(entity, {0}, AcGeVector3d(0, 0, 0)), Acad::eOk);
    // Write access is held for the drag alone; the menu steps run with the entity open for read
    // again.
    ASSERT_EQ(entity->downgradeOpen(), Acad::eOk);
    EXPECT_EQ(platform->m_lStatus & 0x2, 0x2);

    // The menu grip's menu, its command, and the release.
    ASSERT_EQ(session.rightClick({{entity, 1}}, {entity}), AcDbGripOperations::eOk);
    ASSERT_NE(session.menu(), nullptr);
    EXPECT_EQ(GetMenuItemCount(session.menu()), 2);
    EXPECT_TRUE(session.chooseMenuItem(7));
    // The grips go during this call, before the host's own release entry, and the global map and
    // hot grip must be empty straight after it.
    session.release(entity);
    EXPECT_EQ(gGripDataByEntity.GetCount(), 0);
    EXPECT_EQ(gpHotGrip, nullptr);
  }
  entity->close();

  std::vector<std::string> order;
  // Merging the channels puts host and platform calls in one sequence, so their interleaving is
  // checked and not just each side's own order.
  for (const auto& entry : kvs::testing::merged({"host.grips", "kvxctl.grips", "kvxctl.samples"}))
    order.push_back(entry.kind + " " + entry.text);
  const std::vector<std::string> expected = {
      "select data 2",
      "TestGrip.setMode modes 1",
      "TestGrip.onGripStatus modes 0",
      "TestShape.moveGripData modes 0,0,0 0",
      "move data 1 0,0,0 0 0",
      "TestGrip.onGripStatus modes 1",
      "rtclick 1 1 0",
      "menu 7",
      "TestGrip.runCommand menu 7",
      "TestGrip.destroyed modes",
      "TestGrip.destroyed menu",
      "release 2",
  };
  EXPECT_EQ(order, expected);
  EXPECT_EQ(LiveKtObjects(), ktBefore) << "no platform grip is left";
  EXPECT_EQ(kvs::testing::menus::liveMenus(), menusBefore);
  EXPECT_EQ(kvs::testing::gdiplus::liveImages(), bitmapsBefore);
  EXPECT_EQ(kvs::testing::liveIcons(), iconsBefore);
}

}  // namespace KVS_UNITY_ID
}  // namespace
