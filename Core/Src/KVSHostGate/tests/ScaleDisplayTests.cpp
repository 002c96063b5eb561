// The drawing-scale display: the scale texts, the pane and dialog that show them, and the module's
// callers that reach the display (the bridge's selection, the end of an undo, the parameter manager).
#include "EventsCaller/CEventsCaller.h"
#include "KVSHostGate/CParamsManager.h"
#include "ScaleFixture.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "ScaleDlg/ScaleState.h"

#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

class ScaleDisplayTest : public kvs::testing::gate::ScaleTest {
 protected:
  void SetUp() override {
    ScaleTest::SetUp();
    auto& answers = kvs::testing::kvxctl::styleManagerAnswers();
    answers.scales = {{u"1:50", 50.0}, {u"1:100", 100.0}};
    answers.modelUnits = {{u"mm", 1.0}, {u"m", 1000.0}};
    answers.currentModelUnits = 1000.0;
    gScaleState.gScaleDlg = &m_dialog;
    gScaleState.gScalePane = &m_pane;
  }

  kvs::testing::gate::RecordingScaleDialog m_dialog;
  kvs::testing::gate::RecordingScalePane m_pane;
};

std::string Pane(const std::string& text) { return "pane " + text; }
const std::string kRepaint = Pane("ахалай-махалай");

// The display of a selection or of the drawing, in and out of the drafting-standard rules: the dialog
// gets the scale, the pane the placeholder and then the prefixed text.
TEST_F(ScaleDisplayTest, TheSelectionOrTheDrawingScaleIsShownWithItsPrefix) {
  struct Row {
    const char* name;
    bool rules;
    std::vector<std::pair<double, double>> objects;  // (drafting-standard scale, plain scale)
    Lines shown;
    const char16_t* last;
  };
  const std::vector<Row> rows{
      {"empty: the drawing's scale", false, {}, {"ShowScale 100 0", kRepaint, Pane("M1:100")}, u"1:100"},
      {"empty under the rules: the model unit", true, {}, {"ShowScale 50 0", kRepaint, Pane("m1:50m")}, u"1:50"},
      {"two alike", false, {{1, 100.0}, {1, 100.00005}}, {"ShowScale 100 1", kRepaint, Pane("*M1:100")}, u"1:100"},
      {"two that differ", false, {{1, 100.0}, {1, 200.0}}, {"ShowScale -1 1", kRepaint, Pane("*M---")}, u"---"},
      {"under the rules", true, {{50.0, 1}}, {"ShowScale 50 1", kRepaint, Pane("*m1:50m")}, u"1:50"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetRules(row.rules);
    kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(100.0, false);
    kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(50.0, true);
    std::vector<kvsWorkID> ids;
    for (const auto& [scale, plain] : row.objects) ids.push_back(AddModuleEntity(scale, plain));
    kvs::testing::journal("gate.scale").clear();
    UpdateScaleDisplay(List(ids));
    EXPECT_EQ(Shown(), row.shown);
    EXPECT_EQ(kvs::testing::text(gScaleState.LastScaleText.GetString()), kvs::testing::text(row.last));
  }
}

// The bare text: "---" below 0, the list's name, and "%g" for a value without a name; the bare form
// leaves the last scale text alone. Without a pane nothing is shown.
TEST_F(ScaleDisplayTest, BareTextsAndNoPane) {
  SetRules(false);
  gScaleState.LastScaleText = u"kept";
  EXPECT_EQ(kvs::testing::text(FormatScaleText(-1.0, false, false).GetString()), "---");
  EXPECT_EQ(kvs::testing::text(FormatScaleText(50.0, false, true).GetString()), "1:50");
  EXPECT_EQ(kvs::testing::text(FormatScaleText(0.0, false, false).GetString()), "0");
  EXPECT_EQ(kvs::testing::text(gScaleState.LastScaleText.GetString()), "kept");

  gScaleState.gScalePane = nullptr;
  ShowScaleText(50.0, false);
  EXPECT_THAT(Shown(), IsEmpty());
  ShowCurrentScale(50.0);
  EXPECT_THAT(Shown(), ElementsAre("ShowScale 50 0"));
}

// The module's callers reach the display: the bridge's selection notice, the end of an undo and the
// parameter manager's pane scale.
TEST_F(ScaleDisplayTest, TheModulesCallersReachTheDisplay) {
  SetRules(false);
  const kvsWorkID object = AddModuleEntity(1.0, 50.0);
  struct Row {
    const char* name;
    std::function<void()> run;
    Lines shown;
  };
  const std::vector<Row> rows{
      {"selection changed", [] { gEventsCaller.OnSelectionChanged(); }, {"ShowScale 50 1", kRepaint, Pane("*M1:50")}},
      {"undo ended", [] { gEventsCaller.OnCommandEnd(u"UNDO"); }, {"ShowScale 50 1", kRepaint, Pane("*M1:50")}},
      {"pane scale parameter",
       [this] {
         KvsEventParam param;
         param.m_nParam = 2033;
         gParamsManager.OnParamChanged(m_document.p, &param, KVSVariant(100.0));
       },
       {"ShowScale 100 0", kRepaint, Pane("M1:100")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gEventsCaller.m_selection.RemoveAll();
    gEventsCaller.m_selection.Add(object);
    kvs::testing::journal("gate.scale").clear();
    row.run();
    // The end of a command then reads the host's (empty) pick-first set, which shows the drawing's scale.
    const Lines shown = Shown();
    ASSERT_GE(shown.size(), row.shown.size());
    EXPECT_EQ(Lines(shown.begin(), shown.begin() + row.shown.size()), row.shown);
  }
  gEventsCaller.m_selection.RemoveAll();
}

}  // namespace KVS_UNITY_ID
}  // namespace
