// The status-bar scale pane and its spacer joining and leaving the status bar, and the scale menu a
// left click on the pane opens: its items for the products, units and scale kinds, and each choice.
#include "ScaleBarFixture.h"
#include "ScaleDlg/KvPane.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "ScaleDlg/ScaleMenu.h"

#include <Host/AcStatusBar.h>
#include <KvTyp/KvTypValues.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Menus.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/MenuTesting.h>
#include <Windows/Testing/Script.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Lines = std::vector<std::string>;
using testing::ElementsAre;
using testing::IsEmpty;

class ScalePaneTest : public kvs::testing::gate::ScaleUiTest {
 protected:
  void SetUp() override {
    ScaleUiTest::SetUp();
    kvs::testing::menus::checkMenusAtEnd();
    kvs::testing::registerSamples();
    m_params = kvs::testing::testDocumentParams(m_document);
    ASSERT_NE(m_params, nullptr);
  }

  // Shows the menu with the choice scripted; the menu as it was shown.
  static Lines Menu(UINT choice, const char16_t* current = u"1:100") {
    kvs::testing::script().add(kvs::testing::PopupChoice(choice));
    ShowScaleMenu(10, 20, nullptr, nullptr, KvsStringW(current));
    return kvs::testing::menus::lastTrackedMenu();
  }

  kvs::testing::TestDocumentParams* m_params = nullptr;
};

const Lines kCommands{"string 200 \"Take from selection\"", "string 201 \"Set to selection\"",
                      "string 202 \"Show scale toolbar\""};

// The pane goes in at the default pane 1's index (else 0) with the spacer after it, both leave again,
// and without a status bar nothing is made.
TEST_F(ScalePaneTest, PanesJoinAndLeaveTheStatusBar) {
  AcPane host;
  host.SetName(u"Host");
  AcApStatusBar* bar = acedGetApplicationStatusBar();
  ASSERT_NE(bar, nullptr);
  bar->Insert(0, &host);
  bar->Insert(1, &host);  // refused: a pane is in the bar once
  struct Row {
    int defaultIndex;
    Lines panes;
  } rows[] = {
      {1, {"Host||0", "Scale KvProduct|---|32", "-||64"}},
      {-1, {"Scale KvProduct|---|32", "-||64", "Host||0"}},
  };
  for (const Row& row : rows) {
    kvs::testing::host::setDefaultPaneIndex(1, row.defaultIndex);
    EXPECT_EQ(CreateScalePanes(), 1);
    EXPECT_EQ(kvs::testing::host::statusBarPanes(), row.panes);
    ASSERT_NE(gScaleState.gScalePane, nullptr);
    ShowScaleText(50.0, false);
    EXPECT_EQ(std::u16string(gScaleState.gScalePane->GetText().GetString()), u"m1:50mm");
    RemoveScalePanes();
    EXPECT_EQ(gScaleState.gScalePane, nullptr);
    EXPECT_EQ(gScaleState.gScaleSpacerPane, nullptr);
    EXPECT_EQ(kvs::testing::host::statusBarPanes(), (Lines{"Host||0"}));
  }
  bar->Remove(&host);

  kvs::testing::host::setStatusBarAbsent(true);
  EXPECT_EQ(CreateScalePanes(), 1);
  EXPECT_EQ(gScaleState.gScalePane, nullptr);
  RemoveScalePanes();
}

// The scale list with the shown scale checked, the commands and the scale kinds; a chosen scale
// becomes the drawing's through "SetScale"; a cancel does nothing.
TEST_F(ScalePaneTest, TheMenuOffersTheScalesAndChoosingOneMakesItCurrent) {
  Lines expected{"string 100 \"1:50\"", "string 101 \"1:100\" checked", "separator"};
  expected.insert(expected.end(), kCommands.begin(), kCommands.end());
  expected.insert(expected.end(), {"separator", "string 203 \"Symbol scale\" radio checked",
                                   "string 204 \"Measurement scale\" radio"});
  EXPECT_EQ(Menu(100), expected);
  EXPECT_EQ(CurrentScale(), 50.0);
  EXPECT_EQ(kvs::testing::journal("win.menus").lines().back(), "TrackPopupMenuEx 0x120 10,20 none none");

  kvs::testing::journal("kvtyp.context").clear();
  Menu(0);
  EXPECT_EQ(CurrentScale(), 50.0);
  EXPECT_THAT(ContextCalls("UnknownCommand"), IsEmpty());

  // Measurement scale: 204 is checked; the exclusion rectangle is passed on.
  SetRules(false);
  kvs::testing::script().add(kvs::testing::PopupChoice(0));
  const RECT exclude{1, 2, 3, 4};
  ShowScaleMenu(5, 6, nullptr, &exclude, KvsStringW(u""));
  const Lines shown = kvs::testing::menus::lastTrackedMenu();
  EXPECT_EQ(shown.back(), "string 204 \"Measurement scale\" radio checked");
  EXPECT_EQ(kvs::testing::journal("win.menus").lines().back(), "TrackPopupMenuEx 0x120 5,6 none 1,2,3,4");
}

// Product code 8 has no unit and no kind items; one model unit gives no unit items; two give radio
// items with the document's unit checked, and choosing one selects it and shows the scale.
TEST_F(ScalePaneTest, UnitAndKindItemsFollowTheProductAndTheUnits) {
  auto& answers = kvs::testing::kvxctl::styleManagerAnswers();
  answers.useModelUnits = true;
  KVSVariant millimetres;
  millimetres = 1.0;
  m_params->setParam(2335, millimetres);

  kvs::testing::kvtyp::context().setProductCode(8);
  Lines light{"string 100 \"1:50\"", "string 101 \"1:100\" checked", "separator"};
  light.insert(light.end(), kCommands.begin(), kCommands.end());
  EXPECT_EQ(Menu(0), light);

  kvs::testing::kvtyp::context().setProductCode(1);
  answers.modelUnits = {{u"mm", 1.0}};
  Lines single = light;
  single.insert(single.end(), {"separator", "string 203 \"Symbol scale\" radio checked",
                               "string 204 \"Measurement scale\" radio"});
  EXPECT_EQ(Menu(0), single);

  answers.modelUnits = {{u"mm", 1.0}, {u"m", 1000.0}};
  Lines units = light;
  units.insert(units.end(), {"separator", "string 400 \"Model units: mm\" radio checked",
                             "string 401 \"Model units: m\" radio", "separator",
                             "string 203 \"Symbol scale\" radio checked", "string 204 \"Measurement scale\" radio"});
  CreateScalePanes();
  EXPECT_EQ(Menu(401), units);
  EXPECT_EQ(answers.currentModelUnits, 1000.0);
  EXPECT_EQ(std::u16string(gScaleState.gScalePane->GetText().GetString()), u"m1:100m") << "the scale is shown";
  Menu(402);  // past the list: nothing
  EXPECT_EQ(answers.currentModelUnits, 1000.0);
}

// 200, 201 and 202 run their commands through the context, 203 and 204 set the symbol-scale
// parameter; with context flag bit 24 the menu shows and no choice acts; no document, no menu.
TEST_F(ScalePaneTest, CommandAndKindChoicesAndTheirGuards) {
  kvs::testing::journal("kvtyp.context").clear();
  for (UINT choice : {200u, 201u, 202u}) Menu(choice);
  EXPECT_EQ(ContextCalls("UnknownCommand"),
            (Lines{"GetScale 1 0 0 0", "SetScale 1 0 0 0", "Scale 1 0 0 0"}));

  KVSVariant value;
  Menu(203);
  ASSERT_EQ(m_params->GetParam(2007, 0x8000, value), S_OK);
  EXPECT_EQ(value.GetType(), KVSVariant::kKvsBool);
  EXPECT_TRUE(static_cast<bool>(value));
  EXPECT_EQ(m_params->lastSetMask(), 0xFFFu);
  Menu(204);
  ASSERT_EQ(m_params->GetParam(2007, 0x8000, value), S_OK);
  EXPECT_FALSE(static_cast<bool>(value));

  kvs::testing::kvtyp::context().setFlags(KVS_CONTEXT_FLAG_24);
  kvs::testing::journal("kvtyp.context").clear();
  EXPECT_FALSE(Menu(202).empty());
  Menu(100);
  Menu(203);
  EXPECT_THAT(ContextCalls("UnknownCommand"), IsEmpty());
  EXPECT_EQ(CurrentScale(), 100.0);
  ASSERT_EQ(m_params->GetParam(2007, 0x8000, value), S_OK);
  EXPECT_FALSE(static_cast<bool>(value));
  kvs::testing::kvtyp::context().setFlags(0);

  gKvDocManager.SetCurrentDocument(nullptr);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  kvs::testing::journal("win.menus").clear();
  ShowScaleMenu(0, 0, nullptr, nullptr, KvsStringW());
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  EXPECT_THAT(kvs::testing::journal("win.menus").lines(), IsEmpty());
}

// A click on the pane opens the menu at the pane's left edge on top of the window under the cursor,
// owned by it; with no window there, at the cursor.
TEST_F(ScalePaneTest, AClickOpensTheMenuAtThePanesEdge) {
  CreateScalePanes();
  ASSERT_NE(gScaleState.gScalePane, nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = u"ScalePaneStatusBar";
  windowClass.lpfnWndProc = DefWindowProcW;
  RegisterClassW(&windowClass);
  HWND statusBar = CreateWindowExW(0, u"ScalePaneStatusBar", u"", WS_POPUP | WS_VISIBLE, 100, 500, 400, 20, nullptr,
                                   nullptr, nullptr, nullptr);
  ASSERT_NE(statusBar, nullptr);
  char owner[32];
  std::snprintf(owner, sizeof owner, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(statusBar)));

  SetCursorPos(230, 510);
  kvs::testing::script().add(kvs::testing::PopupChoice(0));
  gScaleState.gScalePane->OnLButtonDown(0, CPoint(30, 10));
  EXPECT_EQ(kvs::testing::journal("win.menus").lines().back(),
            std::string("TrackPopupMenuEx 0x120 199,500 ") + owner + " none");

  DestroyWindow(statusBar);
  kvs::testing::script().add(kvs::testing::PopupChoice(0));
  gScaleState.gScalePane->OnLButtonDown(0, CPoint(30, 10));
  EXPECT_EQ(kvs::testing::journal("win.menus").lines().back(), "TrackPopupMenuEx 0x120 230,510 none none");
}

}  // namespace KVS_UNITY_ID
}  // namespace
