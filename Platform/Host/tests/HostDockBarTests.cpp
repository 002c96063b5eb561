// The host's dock control bar (its three windows, floating, its notices reaching the overrides), the
// dialog base's keep-focus message and the application status bar with its panes.
#include <Host/AcStatusBar.h>
#include <Host/AcUiDockControlBar.h>

#include <Host/AdUiPalette.h>
#include <Windows/Resources.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;

// Drives the dock bar, the dialog base and the application status bar through real window messages
// and checks what each reports. The probe bar appends a line to a list for each override it
// receives, and its answer to a close request can be switched, so a test can read back which
// notices came and in what order. The long test walks one bar through create, size, float, hide,
// close and destroy, each step building on the state left by the one before. Calls made on the
// host are compared separately, through the journal "host.ui".
class ProbeDockBar : public CAcUiDockControlBar {
 public:
  std::vector<std::string> seen;
  BOOL closing = TRUE;
  void SizeChanged(CRect* rect, BOOL floating, int) override {
    seen.push_back("size " + std::to_string(rect->Width()) + "x" + std::to_string(rect->Height()) +
                   (floating ? " floating" : ""));
  }
  BOOL OnClosing() override {
    seen.push_back("closing");
    return closing;
  }

 protected:
  void OnShowWindow(BOOL show, UINT status) override {
    seen.push_back(show ? "show" : "hide");
    CAcUiDockControlBar::OnShowWindow(show, status);
  }
  void OnDestroy() override {
    seen.push_back("destroy");
    CAcUiDockControlBar::OnDestroy();
  }
};

TEST(HostDockBar, CreatedOnTheMainFrameFloatsShowsAndHides) {
  CAdUiMainFrame* frame = acedGetAcadFrame();
  ASSERT_NE(frame, nullptr);
  kvs::testing::journal("host.ui").clear();
  auto* bar = new ProbeDockBar;
  ASSERT_TRUE(bar->Create(frame, u"Probe", 0, WS_VISIBLE, RECT{0, 0, 200, 100}));
  // The bar already has its windows, so a second Create is refused and the checks below still see
  // the first one's frame.
  EXPECT_FALSE(bar->Create(frame, u"Again", 0, 0, RECT{0, 0, 1, 1}));
  EXPECT_EQ(bar->GetDockingFrame(), frame);
  EXPECT_FALSE(bar->IsFloating());
  EXPECT_FALSE(bar->IsWindowVisible()) << "hidden until floated";
  CWnd* dockBar = bar->GetParent();
  ASSERT_NE(dockBar, nullptr);
  EXPECT_EQ(dockBar->GetParent()->GetSafeHwnd(), bar->FloatingFrame()) << "the frame is the grandparent";

  const RECT floating{10, 20, 110, 50};
  // The bar is told the size of the rectangle, 110-10 by 50-20, hence 100x30, and it is not
  // floating yet at this point.
  bar->InitFloatingPosition(&floating);
  EXPECT_THAT(bar->seen, ElementsAre("size 100x30"));
  frame->FloatControlBar(bar, CPoint(40, 60), CBRS_ALIGN_TOP_FLOAT);
  EXPECT_TRUE(bar->IsFloating());
  EXPECT_TRUE(bar->IsWindowVisible());
  RECT where{};
  bar->GetWindowRect(&where);
  EXPECT_EQ(where.left, 40);
  EXPECT_EQ(where.top, 60);

  frame->ShowControlBar(bar, FALSE, FALSE);
  EXPECT_FALSE(bar->IsWindowVisible());
  EXPECT_FALSE(IsWindowVisible(bar->FloatingFrame()));
  frame->ShowControlBar(bar, TRUE, FALSE);
  EXPECT_TRUE(bar->IsWindowVisible());

  // The close button asks the bar; a refusal keeps it shown.
  bar->closing = FALSE;
  // The close goes to the floating frame, not to the bar. The frame asks OnClosing, and agreement
  // only hides the bar; the windows remain.
  SendMessageW(bar->FloatingFrame(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(bar->IsWindowVisible());
  bar->closing = TRUE;
  SendMessageW(bar->FloatingFrame(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(bar->IsWindowVisible());
  // Just the explicit calls are journalled. Hiding through the close button adds no ShowControlBar
  // line.
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              ElementsAre("InitFloatingPosition Probe 10,20,110,50", "FloatControlBar Probe 40,60 0x2000",
                          "ShowControlBar Probe 0 0", "ShowControlBar Probe 1 0"));

  // WM_CLOSE of the bar destroys it; its frame goes with the posted close.
  HWND floatingFrame = bar->FloatingFrame();
  bar->seen.clear();
  SendMessageW(bar->GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(bar->GetSafeHwnd(), nullptr);
  EXPECT_EQ(bar->GetDockingFrame(), nullptr);
  // The floating frame goes by a posted message, so it is gone only once the queue has been
  // pumped.
  kvs::standin::PumpMessages();
  EXPECT_FALSE(IsWindow(floatingFrame));
  // A close sent straight to the bar bypasses OnClosing: neither "closing" nor "hide" is recorded.
  EXPECT_THAT(bar->seen, ElementsAre("destroy"));
  delete bar;
  EXPECT_EQ(frame->GetControlBarCount(), 0);
}

TEST(HostDockBar, DeletingABarDestroysItsWindows) {
  auto* bar = new CAcUiDockControlBar;
  ASSERT_TRUE(bar->Create(nullptr, u"Loose", 0, 0, RECT{0, 0, 50, 50}));
  // Both handles are read before the delete, since the bar cannot be asked afterwards.
  HWND floatingFrame = bar->FloatingFrame();
  HWND window = bar->GetSafeHwnd();
  EXPECT_EQ(bar->GetDockingFrame(), nullptr) << "not on the main frame";
  // Odd start values show that a refused call leaves the output alone.
  long width = 7;
  long height = 8;
  EXPECT_FALSE(bar->GetFloatingMinSize(&width, &height));
  EXPECT_EQ(width, 7);
  delete bar;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(floatingFrame));
}

class ProbeUiDialog : public CAcUiDialog {
 public:
  using CAcUiDialog::CAcUiDialog;
};

TEST(HostDockBar, TheDialogBaseKeepsTheFocus) {
  static const DialogItemResource items[] = {{u"Static", u"x", 1, WS_VISIBLE, 0, 0, 10, 10}};
  static const DialogResource templates[] = {{4711, LANG_ENGLISH_US, u"", WS_CHILD, 0, 0, 20, 20, items, 1}};
  // An invented handle that serves as the key under which the templates are registered and later
  // unregistered.
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x4711);
  kvs::standin::RegisterDialogTemplates(module, templates, 1);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
  ProbeUiDialog dialog(4711, &parent);
  ASSERT_TRUE(dialog.Create(4711, &parent));
  EXPECT_EQ(dialog.SendMessage(WM_ACAD_KEEPFOCUS), TRUE);
  dialog.DestroyWindow();
  parent.DestroyWindow();
  kvs::standin::UnregisterDialogTemplates(module);
}

TEST(HostStatusBar, PanesAreInsertedRemovedAndListed) {
  AcApStatusBar* bar = acedGetApplicationStatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetIndex(1), -1) << "no default panes until placed";
  kvs::testing::host::setDefaultPaneIndex(1, 0);
  EXPECT_EQ(bar->GetIndex(1), 0);

  AcPane first;
  first.SetName(u"First");
  first.SetText(u"a");
  first.SetStyle(32);
  AcPane second;
  kvs::testing::journal("host.ui").clear();
  // The bar holds no panes yet, so position 5 becomes index 0.
  EXPECT_EQ(bar->Insert(5, &first, TRUE), 0) << "past the end appends";
  // Inserting at 0 pushes the first pane back, which is why the unnamed one, shown as "-", is
  // listed ahead of it.
  EXPECT_EQ(bar->Insert(0, &second, FALSE), 0);
  EXPECT_EQ(bar->Insert(0, &first), -1) << "a pane is in the bar once";
  EXPECT_EQ(bar->Insert(0, nullptr), -1);
  EXPECT_EQ(kvs::testing::host::statusBarPanes(), (std::vector<std::string>{"-||0", "First|a|32"}));
  EXPECT_THAT(kvs::testing::runEndChecks(), ElementsAre("host.statusBar: pane - left in the status bar",
                                                        "host.statusBar: pane First left in the status bar"));
  EXPECT_TRUE(bar->Remove(&first));
  EXPECT_FALSE(bar->Remove(&first));
  EXPECT_TRUE(bar->Remove(&second, FALSE));
  // Refused inserts and the second removal leave no line. The last number is the update flag,
  // which is 1 for Remove when the argument is omitted.
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              ElementsAre("StatusBar.Insert 0 First 1", "StatusBar.Insert 0 - 0", "StatusBar.Remove First 1",
                          "StatusBar.Remove - 0"));
  EXPECT_TRUE(kvs::testing::runEndChecks().empty());

  // Comes last because from here on the bar can no longer be fetched.
  kvs::testing::host::setStatusBarAbsent(true);
  EXPECT_EQ(acedGetApplicationStatusBar(), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
