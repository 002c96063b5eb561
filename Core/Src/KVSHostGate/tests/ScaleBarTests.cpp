// The scale bar: the command "Scale" that makes it with its dialog and then toggles it, the bar's size
// rules and shown flag, and the dialog's combo box, tool buttons, tool tips and keys.
#include "ScaleBarFixture.h"
#include "ScaleDlg/CScaleCB.h"
#include "ScaleDlg/CScaleDlg.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "Palette/PaletteRows.h"

#include <Host/AcUiDockControlBar.h>
#include <Host/AdUiPalette.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/CxToolBar.h>
#include <MFC/AfxResource.h>
#include <Windows/Controls.h>
#include <Windows/ToolTips.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;
using testing::IsEmpty;

class ScaleBarTest : public kvs::testing::gate::ScaleUiTest {
 protected:
  static HWND Combo() { return GetDlgItem(gScaleState.gScaleDlg->GetSafeHwnd(), kvs::gate::IDC_SCALE_COMBO); }
  static std::u16string ComboEdit() {
    WCHAR text[64] = {};
    GetWindowTextW(Combo(), text, 64);
    return text;
  }
  static std::vector<std::u16string> ComboItems() {
    std::vector<std::u16string> items;
    const int count = static_cast<int>(SendMessageW(Combo(), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR text[64] = {};
      SendMessageW(Combo(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    return items;
  }
  static RECT Rect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  }
};

// The first run makes the bar and its dialog and floats it; later runs toggle it; each run writes the
// shown flag; context flag bit 24 does nothing and a missing settings object gets no write.
TEST_F(ScaleBarTest, ScaleMakesTheBarThenTogglesIt) {
  kvs::testing::journal("host.ui").clear();
  kvs::testing::journal("kvxctl.toolbar").clear();
  kvs::testing::journal("kvtyp.context").clear();
  const HINSTANCE resources = AfxGetResourceHandle();
  ScaleBarCommand(nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), resources) << "the resource handle is put back";
  ASSERT_NE(gScaleBar, nullptr);
  ASSERT_NE(gScaleState.gScaleDlg, nullptr);
  EXPECT_EQ(gScaleBar->Child(), gScaleState.gScaleDlg);
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              ElementsAre("SetToolID Scale {9ED93492-3577-46EF-8EA5-7EC1CC7FA573}", "EnableDocking Scale 0x0",
                          "RestoreControlBar Scale 0xE81C", testing::StartsWith("InitFloatingPosition Scale "),
                          "FloatControlBar Scale 0,0 0x2000"));
  EXPECT_EQ(gScaleBar->GetStyle() & ~WS_VISIBLE, 0x50008200u & ~WS_VISIBLE);
  EXPECT_TRUE(gScaleBar->IsFloating());
  EXPECT_TRUE(gScaleBar->IsWindowVisible());
  EXPECT_EQ(gScaleBar->ShownFlag(), 1);
  EXPECT_EQ(ScaleBarWindow(), gScaleBar->GetSafeHwnd());

  // The dialog: the program icon, the tool bar, the names and "---", the current scale.
  CScaleDlg* dialog = gScaleState.gScaleDlg;
  EXPECT_NE(dialog->GetIcon(FALSE), nullptr);
  EXPECT_EQ(dialog->ToolBar().Buttons(), (std::vector<UINT>{5001, 5002, 0}));
  EXPECT_THAT(kvs::testing::journal("kvxctl.toolbar").lines(),
              ElementsAre("Create 59392 4,6,0,0", "AddButton 5001 156", "AddButton 5002 157", "AddSeparator",
                          "UpdatePosition 0"));
  EXPECT_EQ(ComboItems(), (std::vector<std::u16string>{u"1:50", u"1:100", u"---"}));
  EXPECT_EQ(ComboEdit(), u"m1:100mm") << "with the current model unit";
  // The combo box stands right of the tool bar, and the dialog is as wide as both and 4 pixels higher.
  const RECT bar = Rect(dialog->ToolBar().GetSafeHwnd());
  const RECT box = Rect(Combo());
  const RECT own = Rect(dialog->GetSafeHwnd());
  EXPECT_EQ(box.left, bar.right + 2);
  EXPECT_EQ(box.top, bar.top);
  EXPECT_EQ(own.right - own.left, (box.right - box.left) + (bar.right - bar.left) + 2 + 5);
  // The bar's content is the dialog's frame.
  long width = 0;
  long height = 0;
  EXPECT_TRUE(gScaleBar->GetFloatingMinSize(&width, &height));
  EXPECT_EQ(width, own.right - own.left);
  EXPECT_EQ(height, own.bottom - own.top);

  ScaleBarCommand(nullptr);
  EXPECT_FALSE(gScaleBar->IsWindowVisible());
  EXPECT_EQ(gScaleBar->ShownFlag(), 0);
  ScaleBarCommand(nullptr);
  EXPECT_TRUE(gScaleBar->IsWindowVisible());
  EXPECT_EQ(ContextCalls("SetString"),
            (std::vector<std::string>{"KVSHostGate|ShowScaleDialog|1", "KVSHostGate|ShowScaleDialog|0",
                                      "KVSHostGate|ShowScaleDialog|1"}));

  kvs::testing::journal("kvtyp.context").clear();
  kvs::testing::kvtyp::context().setFlags(KVS_CONTEXT_FLAG_24);
  ScaleBarCommand(nullptr);
  EXPECT_TRUE(gScaleBar->IsWindowVisible());
  EXPECT_THAT(ContextCalls("SetString"), IsEmpty());
  kvs::testing::kvtyp::context().setFlags(0);

  kvs::testing::kvtyp::context().setSectionAbsent(u"KVSHostGate");
  ScaleBarCommand(nullptr);
  EXPECT_FALSE(gScaleBar->IsWindowVisible());
  EXPECT_EQ(gScaleBar->ShownFlag(), 0);
  EXPECT_THAT(ContextCalls("SetString"), IsEmpty());
}

// A bar whose window cannot be made is not kept: nothing is shown or written, and the next "Scale" makes
// the bar.
TEST_F(ScaleBarTest, ABarThatCouldNotBeMadeIsTriedAgain) {
  kvs::testing::journal("kvtyp.context").clear();
  kvs::testing::faults().failAlways("host.dockControlBar.create");
  ScaleBarCommand(nullptr);
  EXPECT_EQ(gScaleBar, nullptr);
  EXPECT_EQ(gScaleState.gScaleDlg, nullptr);
  EXPECT_THAT(ContextCalls("SetString"), IsEmpty());
  kvs::testing::faults().clear();

  ScaleBarCommand(nullptr);
  ASSERT_NE(gScaleBar, nullptr);
  EXPECT_TRUE(gScaleBar->IsWindowVisible());
  EXPECT_EQ(gScaleBar->Child(), gScaleState.gScaleDlg);
  EXPECT_EQ(ContextCalls("SetString"), (std::vector<std::string>{"KVSHostGate|ShowScaleDialog|1"}));
}

// A bar whose window was destroyed later is replaced: the next "Scale" makes and shows a new bar with a
// new dialog.
TEST_F(ScaleBarTest, ABarWhoseWindowWasDestroyedIsMadeAnew) {
  ScaleBarCommand(nullptr);
  ASSERT_NE(gScaleBar, nullptr);
  SendMessageW(gScaleBar->GetSafeHwnd(), WM_CLOSE, 0, 0);
  ASSERT_EQ(gScaleBar->GetSafeHwnd(), nullptr);
  kvs::testing::journal("kvtyp.context").clear();

  ScaleBarCommand(nullptr);
  ASSERT_NE(gScaleBar, nullptr);
  EXPECT_NE(gScaleBar->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(gScaleBar->IsWindowVisible());
  EXPECT_EQ(gScaleBar->ShownFlag(), 1);
  ASSERT_NE(gScaleState.gScaleDlg, nullptr);
  EXPECT_EQ(gScaleBar->Child(), gScaleState.gScaleDlg);
  EXPECT_NE(gScaleState.gScaleDlg->GetSafeHwnd(), nullptr);
  EXPECT_EQ(ContextCalls("SetString"), (std::vector<std::string>{"KVSHostGate|ShowScaleDialog|1"}));
}

// SetChild keeps the child's frame size; the size notice spreads the child over the client area; the
// shown flag follows showing, hiding, window positions and closing; the bar's destruction writes it.
TEST_F(ScaleBarTest, TheBarsSizeRulesAndShownFlag) {
  ScaleBarCommand(nullptr);
  ASSERT_NE(gScaleBar, nullptr);
  CScaleDlg* dialog = gScaleBar->Child();
  const RECT own = Rect(dialog->GetSafeHwnd());
  CRect floating(7, 9, 0, 0);
  gScaleBar->GetFloatingRect(&floating);
  EXPECT_EQ(floating.left, 7);
  EXPECT_EQ(floating.top, 9);
  EXPECT_EQ(floating.Width(), own.right - own.left);
  EXPECT_EQ(floating.Height(), own.bottom - own.top);

  CRect client(0, 0, 300, 40);
  gScaleBar->SizeChanged(&client, TRUE, 0);
  EXPECT_EQ(Rect(dialog->GetSafeHwnd()).right - Rect(dialog->GetSafeHwnd()).left, 300);
  EXPECT_EQ(GetWindow(dialog->GetSafeHwnd(), GW_HWNDFIRST), dialog->GetSafeHwnd()) << "on top";

  ::SetWindowPos(gScaleBar->GetSafeHwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
  EXPECT_EQ(gScaleBar->ShownFlag(), 0);
  ::SetWindowPos(gScaleBar->GetSafeHwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_EQ(gScaleBar->ShownFlag(), 1);
  gScaleBar->ShowWindow(SW_HIDE);
  EXPECT_EQ(gScaleBar->ShownFlag(), 0);
  gScaleBar->ShowWindow(SW_SHOW);
  EXPECT_EQ(gScaleBar->ShownFlag(), 1);
  SendMessageW(gScaleBar->FloatingFrame(), WM_CLOSE, 0, 0);
  EXPECT_EQ(gScaleBar->ShownFlag(), 0) << "closed by the user";

  gScaleBar->SetShownFlag(1);
  kvs::testing::journal("kvtyp.context").clear();
  SendMessageW(gScaleBar->GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(gScaleBar->GetSafeHwnd(), nullptr);
  EXPECT_EQ(dialog->GetSafeHwnd(), nullptr) << "the child's window goes with it";
  EXPECT_EQ(ContextCalls("SetString"), (std::vector<std::string>{"KVSHostGate|ShowScaleDialog|1"}));
}

// The chosen or typed scale reaches "SetScale"; a text that does not read restores the shown scale.
TEST_F(ScaleBarTest, TheDialogHandsTheChosenScaleToSetScale) {
  ScaleBarCommand(nullptr);
  ASSERT_NE(gScaleState.gScaleDlg, nullptr);
  CScaleDlg* dialog = gScaleState.gScaleDlg;
  HWND combo = Combo();
  const auto enter = [&] {
    MSG message{};
    message.hwnd = combo;
    message.message = WM_KEYDOWN;
    message.wParam = VK_RETURN;
    return dialog->PreTranslateMessage(&message);
  };
  const auto choose = [&](int index) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kvs::gate::IDC_SCALE_COMBO, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  };
  struct Row {
    const char16_t* typed;  // null: choose item
    int item;
    double current;         // the drawing's scale afterwards
    const char16_t* shown;  // the combo's edit text afterwards
  } rows[] = {
      {u"1:50", -1, 50.0, u"m1:50mm"},
      {u"Scale 1:100", -1, 100.0, u"m1:100mm"},
      {u"abc", -1, 100.0, u"m1:100mm"},
      {nullptr, 0, 50.0, u"m1:50mm"},
      {nullptr, 2, 50.0, u"m1:50mm"},  // "---"
  };
  for (const Row& row : rows) {
    if (row.typed) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SetWindowTextW(combo, row.typed);
      EXPECT_TRUE(enter());
    } else {
      choose(row.item);
    }
    const std::string label = row.typed ? kvs::testing::text(row.typed) : "item " + std::to_string(row.item);
    EXPECT_EQ(CurrentScale(), row.current) << label;
    EXPECT_EQ(ComboEdit(), row.shown) << label;
    EXPECT_EQ(gScaleState.PendingScale, 0.0) << label;
  }

  // Escape leaves the dialog open; the keep-focus message answers 0; other keys go to the base.
  SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(IsWindow(dialog->GetSafeHwnd()));
  EXPECT_EQ(SendMessageW(dialog->GetSafeHwnd(), WM_ACAD_KEEPFOCUS, 0, 0), 0);
  MSG other{};
  other.hwnd = combo;
  other.message = WM_KEYDOWN;
  other.wParam = 'A';
  EXPECT_FALSE(dialog->PreTranslateMessage(&other));
}

// The tool buttons finish the platform's input, then run their commands through the context; tool
// tips give the buttons' texts only.
TEST_F(ScaleBarTest, ToolButtonsRunTheirCommandsAndHaveTips) {
  ScaleBarCommand(nullptr);
  ASSERT_NE(gScaleState.gScaleDlg, nullptr);
  CScaleDlg* dialog = gScaleState.gScaleDlg;
  kvs::testing::journal("kvtyp.context").clear();
  EXPECT_TRUE(dialog->ToolBar().ClickButton(5001));
  EXPECT_TRUE(dialog->ToolBar().ClickButton(5002));
  std::vector<std::string> calls;
  for (const auto& entry : kvs::testing::journal("kvtyp.context").entries())
    if (entry.kind != "GetName") calls.push_back(entry.kind + (entry.text.empty() ? "" : " " + entry.text));
  EXPECT_EQ(calls, (std::vector<std::string>{"CommitPendingInput", "UnknownCommand SetScale 1 0 0 0",
                                             "CommitPendingInput", "UnknownCommand GetScale 1 0 0 0"}));

  struct Row {
    UINT_PTR id;
    UINT flags;
    LRESULT result;
    const char16_t* text;
  } rows[] = {
      {5001, 0, 1, u"Set scale to object"},
      {5002, 0, 1, u"Set current scale from object"},
      {5003, 0, 0, u""},
      {5001, TTF_IDISHWND, 0, u""},
  };
  for (const Row& row : rows) {
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = dialog->ToolBar().GetSafeHwnd();
    info.hdr.idFrom = row.id;
    info.hdr.code = TTN_NEEDTEXTW;
    info.uFlags = row.flags;
    EXPECT_EQ(SendMessageW(dialog->GetSafeHwnd(), WM_NOTIFY, row.id, reinterpret_cast<LPARAM>(&info)), row.result)
        << row.id;
    EXPECT_EQ(std::u16string(info.szText), row.text) << row.id;
  }
}

// Refilling the list keeps the names only; without a combo box it is reported.
TEST_F(ScaleBarTest, FillScaleListRefillsOrReportsTheMissingBox) {
  ScaleBarCommand(nullptr);
  ASSERT_NE(gScaleState.gScaleDlg, nullptr);
  kvs::testing::kvxctl::styleManagerAnswers().scales = {{u"1:20", 20.0}};
  RefreshScaleDialog();
  EXPECT_EQ(ComboItems(), (std::vector<std::u16string>{u"1:20"}));
  DestroyWindow(Combo());
  gScaleState.gScaleDlg->FillScaleList();
  EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: !pBox "));
}

}  // namespace KVS_UNITY_ID
}  // namespace
