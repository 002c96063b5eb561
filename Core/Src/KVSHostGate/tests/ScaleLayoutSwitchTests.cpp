// A layout switch keeps the drawing scale in step: through the host's layout manager and through the end
// of "PSPACE", the steps in order, and the conditions of PSLTSCALE and of the flush.
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/EventBridgeRows.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "Palette/CAcadTabManager.h"
#include "ScaleDlg/ScaleState.h"
#include "ScaleFixture.h"
#include "ToolWindowSample.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcDbLayout.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/HostTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// A graphics container manager that records its reset among the switch's steps.
struct LayoutSwitchResetRecorder final : KvGraphicsContainerManager {
  HRESULT ResetCurrentDocument() override {
    kvs::testing::record("gate.scale", "ResetCurrentDocument", "");
    return S_OK;
  }
};

class ScaleLayoutSwitchTest : public kvs::testing::gate::ScaleTest {
 protected:
  void SetUp() override {
    ScaleTest::SetUp();
    auto& answers = kvs::testing::kvxctl::styleManagerAnswers();
    answers.scales = {{u"1:50", 50.0}};
    answers.styles.SetCurrentScale(50.0, true);
    SetRules(true);
    auto& params = kvs::testing::kvtyp::defParams();
    params.setParam(1035, 1);
    params.setParam(1040, 1);
    gAcadTabManager.LoadTabLayout();
    ASSERT_EQ(gAcadTabManager.AddTab(&m_tool, u"Tool", 0, nullptr), S_OK);
    m_tool.onNotify = [](std::int32_t code) { kvs::testing::record("gate.scale", "notify", std::to_string(code)); };
    gScaleState.gScaleDlg = &m_dialog;
    gScaleState.gScalePane = &m_pane;
  }
  void TearDown() override {
    gAcadTabManager.ShutdownTabManager();
    kvs::testing::kvtyp::objManager().setModeWord(0);
    ScaleTest::TearDown();
  }
  static void ClearJournals() {
    for (const char* channel : {"gate.scale", "host.events", "kvtyp.objmgr"}) kvs::testing::journal(channel).clear();
  }
  // The steps taken, in order: the scale dialog and pane, the tool windows, the drawing's DIMSCALE and
  // PSLTSCALE, and the object manager's flush.
  Lines Steps() const {
    Lines steps;
    const std::string db = kvs::testing::host::databaseName(m_db);
    for (const auto& entry : kvs::testing::merged({"gate.scale", "host.events", "kvtyp.objmgr"})) {
      const std::string line = entry.text.empty() ? entry.kind : entry.kind + " " + entry.text;
      if (entry.channel == "gate.scale" || line == "Flush" || line == "headerSysVarChanged " + db + " DIMSCALE" ||
          line == "headerSysVarChanged " + db + " PSLTSCALE")
        steps.push_back(line);
    }
    return steps;
  }

  kvs::testing::gate::SampleToolWindow m_tool{u"tool"};
  kvs::testing::gate::RecordingScaleDialog m_dialog;
  kvs::testing::gate::RecordingScalePane m_pane;
};

// The host's switch to a layout: the list refilled, the drawing's variables and the display following
// the current scale, the tool windows told, PSLTSCALE off, the graphics of the current document reset
// and, under mode 0x80000, the flush.
TEST_F(ScaleLayoutSwitchTest, TheHostsLayoutSwitchTakesEveryStepInOrder) {
  kvs::testing::kvtyp::objManager().setModeWord(0x80000);
  const LayoutSwitchResetRecorder graphics;  // installed over the module's manager while it lives
  const std::string db = kvs::testing::host::databaseName(m_db);
  AddLayoutManagerReactor();
  ClearJournals();
  EXPECT_EQ(acdbHostApplicationServices()->layoutManager()->setCurrentLayout(u"Layout1"), Acad::eOk);
  RemoveLayoutManagerReactor();
  EXPECT_THAT(Steps(), ElementsAre("FillScaleList", "headerSysVarChanged " + db + " DIMSCALE", "ShowScale 50 0",
                                   "pane ахалай-махалай", "pane m1:50mm", "notify 1",
                                   "headerSysVarChanged " + db + " PSLTSCALE", "ResetCurrentDocument", "Flush"));
  EXPECT_FALSE(m_db->psltscale());
  EXPECT_EQ(m_db->dimscale(), 50.0);
}

// The end of "PSPACE" passes no layout: the working drawing's scale and display, the tool windows, no
// PSLTSCALE and, without mode 0x80000, no flush.
TEST_F(ScaleLayoutSwitchTest, TheEndOfPspaceSwitchesTheWorkingDrawing) {
  ClearJournals();
  gEventsCaller.OnCommandEnd(u"PSPACE");
  const std::string db = kvs::testing::host::databaseName(m_db);
  const Lines steps = Steps();
  ASSERT_GE(steps.size(), 6u);
  EXPECT_THAT(Lines(steps.begin(), steps.begin() + 6),
              ElementsAre("FillScaleList", "headerSysVarChanged " + db + " DIMSCALE", "ShowScale 50 0",
                          "pane ахалай-махалай", "pane m1:50mm", "notify 1"));
  for (const std::string& step : steps) {
    EXPECT_NE(step, "headerSysVarChanged " + db + " PSLTSCALE");
    EXPECT_NE(step, "Flush");
  }
  EXPECT_TRUE(m_db->psltscale());
}

// PSLTSCALE stays on under context flag 24 or with parameter 1040 off; without a drawing the switch is
// reported and nothing happens.
TEST_F(ScaleLayoutSwitchTest, PaperLinetypeScalingConditionsAndNoDrawing) {
  const AcDbObjectId layout = kvs::testing::host::addPaperLayout(m_db, u"Extra");
  kvs::testing::kvtyp::context().setFlags(KVS_CONTEXT_FLAG_24);
  gEventsCaller.layoutSwitched(u"Extra", layout);
  EXPECT_TRUE(m_db->psltscale());
  kvs::testing::kvtyp::context().setFlags(0);
  kvs::testing::kvtyp::defParams().setParam(1040, 0);
  gEventsCaller.layoutSwitched(u"Extra", layout);
  EXPECT_TRUE(m_db->psltscale());
  kvs::testing::kvtyp::defParams().setParam(1040, 1);
  gEventsCaller.layoutSwitched(u"Extra", layout);
  EXPECT_FALSE(m_db->psltscale());

  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  ClearJournals();
  gEventsCaller.layoutSwitched(u"", AcDbObjectId::kNull);
  EXPECT_THAT(Steps(), IsEmpty());
  EXPECT_EQ(MonitorLines().back(), "ERROR(80004005) 'RETERRIF3VOID marco, expr: !pDatabase '");
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
}

}  // namespace KVS_UNITY_ID
}  // namespace
