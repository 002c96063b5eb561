// The commands "GetScale" and "SetScale" run through the command registry inside a platform command,
// and the hand-over of a scale to "SetScale" through the native gate.
#include "Commands/CKvCommandRegistry.h"
#include "Commands/OwnCommands.h"
#include "EventsCaller/CEventsCaller.h"
#include "IGate/CKvNativeGate.h"
#include "ScaleDlg/ScaleCommands.h"
#include "ScaleDlg/ScaleState.h"
#include "ScaleFixture.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Script.h>

#include <Host/AcAp.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

class ScaleCommandsTest : public kvs::testing::gate::ScaleTest {
 protected:
  void SetUp() override {
    ScaleTest::SetUp();
    m_previousRegistry = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    m_hostDocument = kvs::testing::host::openDocument(u"Scaled.dwg");
    ASSERT_NE(m_hostDocument, nullptr);
    for (kvsCmd* record : {&m_getScale, &m_setScale}) ASSERT_EQ(m_registry.RegisterCommand(record), S_OK);
    // Inside a platform command a command runs at once.
    m_registry.SetInCommand(m_hostDocument, 1);
    SetRules(true);
    gScaleState.gScalePane = &m_pane;
  }
  void TearDown() override {
    m_registry.ClearInCommand(m_hostDocument);
    gEventsCaller.m_selection.RemoveAll();
    gpKvCommandRegistry = m_previousRegistry;
    ScaleTest::TearDown();
  }

  void Run(const WCHAR* name) { m_registry.ExecuteCommand(name, true, nullptr, false); }
  static double Current() { return kvs::testing::kvxctl::styleManagerAnswers().styles.CurrentScale(true); }
  static void SetCurrent(double scale) { kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(scale, true); }

  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previousRegistry = nullptr;
  CKvNativeGate m_gate;
  AcApDocument* m_hostDocument = nullptr;
  kvsCmd m_getScale{&KvGetScaleCommand, u"GetScale", 4};
  kvsCmd m_setScale{&KvSetScaleCommand, u"SetScale", 4};
  kvs::testing::gate::RecordingScalePane m_pane;
};

// A handed-over scale goes to its objects, or without objects becomes current; it is cleared either
// way and the display is refreshed.
TEST_F(ScaleCommandsTest, SetScaleConsumesTheHandOver) {
  kvs::testing::SampleDbEntity *a = nullptr, *b = nullptr;
  const kvsWorkID idA = AddModuleEntity(1.0, 1.0, &a);
  const kvsWorkID idB = AddModuleEntity(1.0, 1.0, &b);
  SetCurrent(10.0);

  gScaleState.PendingScale = 50.0;
  gScaleState.PendingSelection = List({idA, idB});
  Run(u"SetScale");
  EXPECT_EQ(a->getScale(), 50.0);
  EXPECT_EQ(b->getScale(), 50.0);
  EXPECT_EQ(Current(), 10.0);
  EXPECT_EQ(gScaleState.PendingScale, 0.0);
  EXPECT_EQ(gScaleState.PendingSelection.GetSize(), 0);
  EXPECT_FALSE(Shown().empty()) << "the display is refreshed";

  gScaleState.PendingScale = 20.0;
  Run(u"SetScale");
  EXPECT_EQ(Current(), 20.0);
  EXPECT_EQ(a->getScale(), 50.0);
  EXPECT_EQ(gScaleState.PendingScale, 0.0);
}

// With nothing handed over the user's selection gets the current scale; an empty or refused selection
// changes nothing.
TEST_F(ScaleCommandsTest, SetScaleWithoutAHandOverAppliesTheCurrentScaleToTheUsersSelection) {
  kvs::testing::SampleDbEntity* a = nullptr;
  const kvsWorkID idA = AddModuleEntity(1.0, 1.0, &a);
  SetCurrent(30.0);
  kvs::testing::script().add(kvs::testing::ObjectSelection({}, 1));
  kvs::testing::script().add(kvs::testing::ObjectSelection({idA}, E_ABORT));
  Run(u"SetScale");
  Run(u"SetScale");
  EXPECT_EQ(a->getScale(), 1.0);
  kvs::testing::journal("kvtyp.objmgr").clear();
  kvs::testing::script().add(kvs::testing::ObjectSelection({idA}));
  Run(u"SetScale");
  EXPECT_EQ(a->getScale(), 30.0);
  const std::vector<std::string> calls = kvs::testing::journal("kvtyp.objmgr").lines();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SelectObjects 0 null"), calls.end());
}

// "GetScale" makes the one selected object's scale current; two objects or a scale of 0 change nothing.
TEST_F(ScaleCommandsTest, GetScaleTakesTheScaleOfOneObject) {
  const kvsWorkID fifty = AddModuleEntity(50.0, 1.0);
  const kvsWorkID zero = AddModuleEntity(0.0, 1.0);
  const kvsWorkID other = AddModuleEntity(60.0, 1.0);
  SetCurrent(10.0);
  kvs::testing::script().add(kvs::testing::ObjectSelection({fifty, other}));
  kvs::testing::script().add(kvs::testing::ObjectSelection({zero}));
  Run(u"GetScale");
  Run(u"GetScale");
  EXPECT_EQ(Current(), 10.0);
  kvs::testing::journal("kvtyp.objmgr").clear();
  kvs::testing::script().add(kvs::testing::ObjectSelection({fifty}));
  Run(u"GetScale");
  EXPECT_EQ(Current(), 50.0);
  const std::vector<std::string> calls = kvs::testing::journal("kvtyp.objmgr").lines();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SelectObjects 1 null"), calls.end());
}

// The hand-over for the bridge's selection runs "SetScale" through the native gate, and the scale
// reaches the selected objects.
TEST_F(ScaleCommandsTest, TheHandOverForTheSelectionRunsSetScale) {
  kvs::testing::SampleDbEntity* a = nullptr;
  gEventsCaller.m_selection = List({AddModuleEntity(1.0, 1.0, &a)});
  RequestSetScaleForSelection(40.0);
  EXPECT_EQ(a->getScale(), 40.0);
  EXPECT_EQ(gScaleState.PendingScale, 0.0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
