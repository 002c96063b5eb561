// The host's palettes and palette sets: activation notices in order, removal and its test control,
// tabs and the hit test, messages reaching the overrides, and the main frame's control bars.
#include <Host/AdUiPalette.h>

#include <Host/AcAp.h>
#include <Host/Testing/PaletteTesting.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;

// The one log shared by the palettes, the set and the tests, which is what lets a test check the
// order of calls across different objects. It is a static that outlives each test, so SetUp has to
// clear it.
std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

// A null palette becomes "-", as in "activated pA -" when the first palette comes in and none was
// active before.
std::string Name(const CAdUiPalette* palette) {
  return palette ? kvs::testing::text(std::u16string(palette->GetName().GetString())) : "-";
}

// Records the calls the set makes on a palette. Messages still go on to the base class, so the
// palette behaves as usual while being watched.
class ProbePalette : public CAdUiPalette {
 public:
  void OnSetActive() override { Seen().push_back("set " + Name(this)); }
  BOOL OnKillActive() override {
    Seen().push_back("kill " + Name(this));
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // For WM_SIZE the low word of lParam is the new client width, so a palette pA sized to 200
    // logs "size pA 200".
    if (message == WM_SIZE) Seen().push_back("size " + Name(this) + " " + std::to_string(LOWORD(lParam)));
    return CAdUiPalette::WindowProc(message, wParam, lParam);
  }
};

class ProbeSet : public CAdUiPaletteSet {
 public:
  void PaletteActivated(CAdUiPalette* activated, CAdUiPalette* deactivated) override {
    Seen().push_back("activated " + Name(activated) + " " + Name(deactivated));
  }

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override {
    // The base class goes first because it is what switches the palette on a tab click; the log
    // therefore shows the kill, set and activated entries before "down hit".
    CAdUiPaletteSet::OnLButtonDown(flags, point);
    Seen().push_back("down hit " + std::to_string(HitTest(point)));
  }
  void OnMouseMove(UINT, CPoint point) override { Seen().push_back("move " + std::to_string(point.x)); }
  void OnWindowPosChanged(WINDOWPOS* position) override {
    // Tells a hide from other position changes by the flag alone, and logs before the base class
    // handles the change.
    Seen().push_back((position->flags & SWP_HIDEWINDOW) ? "hidden" : "shown");
    CAdUiPaletteSet::OnWindowPosChanged(position);
  }
};

// Gives each test a fresh palette set, 270 wide and 510 high, whose top left corner is at (30,
// 30). Tests that deliver mouse messages depend on that corner to turn screen points into client
// points.
class HostPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Seen().clear();
    m_frame = acedGetAcadFrame();
    // A fatal failure here skips the test body but TearDown still runs; m_set is then null, and
    // deleting null does nothing.
    ASSERT_NE(m_frame, nullptr);
    m_set = new ProbeSet();
    ASSERT_TRUE(m_set->Create(u"Tools", 0x10400000, CRect(30, 30, 300, 540), m_frame, 110));
  }
  void TearDown() override { delete m_set; }
  ProbePalette* AddPalette(const char16_t* name) {
    auto* palette = new ProbePalette();
    EXPECT_TRUE(palette->Create(WS_CHILD, name, m_set));
    // The name must be set before the palette is added: adding activates it at once, and the log
    // entries made then carry its name.
    palette->SetName(name);
    m_set->AddPalette(palette);
    return palette;
  }
  CAdUiMainFrame* m_frame = nullptr;
  ProbeSet* m_set = nullptr;
};

TEST_F(HostPaletteTest, AddingAndActivatingGiveKillSetThenTheSetsNotice) {
  ProbePalette* a = AddPalette(u"pA");
  ProbePalette* b = AddPalette(u"pB");
  // The first palette has no predecessor, so there is no kill entry. The second makes pA step down
  // before pB is set, and the set's own notice comes after both.
  EXPECT_THAT(Seen(), ElementsAre("set pA", "activated pA -", "kill pA", "set pB", "activated pB pA"));
  EXPECT_EQ(m_set->GetActivePalette(), b);
  EXPECT_TRUE(::IsWindowVisible(*b));
  EXPECT_FALSE(::IsWindowVisible(*a));

  Seen().clear();
  EXPECT_TRUE(m_set->SetActivePalette(a));
  EXPECT_THAT(Seen(), ElementsAre("kill pB", "set pA", "activated pA pB"));
  // Never added to the set, so activating it is refused.
  CAdUiPalette stranger;
  EXPECT_FALSE(m_set->SetActivePalette(&stranger));

  EXPECT_EQ(m_set->GetPaletteCount(), 2);
  EXPECT_EQ(m_set->GetPalette(1), b);
  EXPECT_EQ(m_set->GetPalette(2), nullptr);
  EXPECT_EQ(b->GetPaletteSet(), m_set);
  EXPECT_EQ(::GetParent(*b), m_set->GetSafeHwnd());
  EXPECT_TRUE(b->IsKindOf(RUNTIME_CLASS(CAdUiPalette)));
  EXPECT_FALSE(m_set->IsKindOf(RUNTIME_CLASS(CAdUiPalette)));
  EXPECT_TRUE(m_set->IsKindOf(RUNTIME_CLASS(CAdUiPaletteSet)));
}

TEST_F(HostPaletteTest, RemovalAnswersOneOrWhatItsTestControlSays) {
  ProbePalette* a = AddPalette(u"pA");
  ProbePalette* b = AddPalette(u"pB");
  Seen().clear();

  // Neither the refusal nor the exception may change anything: the count stays 2, and since the
  // log was cleared above, the exact list checked after the real removal also proves that both
  // attempts sent no notice.
  kvs::testing::host::setPaletteRemoval(kvs::testing::host::PaletteRemoval::Refuse);
  EXPECT_FALSE(m_set->RemovePalette(b));
  kvs::testing::host::setPaletteRemoval(kvs::testing::host::PaletteRemoval::Throw);
  EXPECT_THROW(m_set->RemovePalette(b), kvs::testing::host::PaletteRemovalError);
  EXPECT_EQ(m_set->GetPaletteCount(), 2);

  kvs::testing::host::setPaletteRemoval(kvs::testing::host::PaletteRemoval::Remove);
  EXPECT_TRUE(m_set->RemovePalette(b));  // the active one: the first remaining takes over
  EXPECT_THAT(Seen(), ElementsAre("kill pB", "set pA", "activated pA pB"));
  EXPECT_EQ(m_set->GetPaletteCount(), 1);
  EXPECT_EQ(m_set->GetActivePalette(), a);
  EXPECT_EQ(b->GetPaletteSet(), nullptr);
  // The palette has already left the set, so a second removal answers false.
  EXPECT_FALSE(m_set->RemovePalette(b));
  delete b;  // handed back to the caller
}

TEST_F(HostPaletteTest, TheHitTestFindsTheTabTheControlPlacesAndMessagesReachTheOverrides) {
  ProbePalette* a = AddPalette(u"pA");
  AddPalette(u"pB");
  // The tab covers x 0 to 60 and y 490 to 510 in the set's client coordinates. So (10, 500) is on
  // it, (100, 500) is inside the 270 wide set but off the tab, and (400, 500) is outside the set.
  kvs::testing::host::placePaletteTab(*m_set, 0, RECT{0, 490, 60, 510});
  EXPECT_EQ(m_set->HitTest(CPoint(10, 500)), kHitPaletteTab);
  EXPECT_EQ(m_set->HitTest(CPoint(100, 500)), 1);
  EXPECT_EQ(m_set->HitTest(CPoint(400, 500)), 0);

  Seen().clear();
  // A click on the first tab activates its palette; the override sees the hit code.
  kvs::testing::deliverMouse(WM_LBUTTONDOWN, *m_set, POINT{40, 530});
  // Mouse points are delivered in screen coordinates: with the set at x 30, 45 arrives as 15, just
  // as the click at (40, 530) arrived as (10, 500) on the tab.
  kvs::testing::deliverMouse(WM_MOUSEMOVE, *m_set, POINT{45, 530});
  // Both palettes are resized to the new width, including pB, which is not the active one.
  m_set->MoveWindow(30, 30, 200, 400);
  m_set->ShowWindow(SW_HIDE);
  EXPECT_THAT(Seen(), ElementsAre("kill pB", "set pA", "activated pA pB", "down hit 6", "move 15", "size pA 200",
                                  "size pB 200", "hidden"));
  EXPECT_EQ(m_set->GetActivePalette(), a);
}

TEST_F(HostPaletteTest, NamesIconsToolIdAndDockingReadBackAndAreJournaled) {
  // A made-up handle that is stored and compared here, not drawn.
  const HICON icon = reinterpret_cast<HICON>(0x7F100000);
  // Renamed first, because the journal lines checked below carry the set's current name.
  m_set->SetName(u"Renamed");
  m_set->SetSmallIcon(icon);
  const GUID tool = {0x1234, 6, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
  m_set->SetToolID(&tool);
  m_set->EnableDocking(0xF000);
  m_set->RestoreControlBar(0xE81C, nullptr);
  m_set->RollOut(true);
  EXPECT_EQ(m_set->GetName(), CString(u"Renamed"));
  EXPECT_EQ(m_set->GetSmallIcon(), icon);
  EXPECT_EQ(m_set->GetToolID(), tool);
  EXPECT_EQ(m_set->GetDockingSides(), 0xF000u);
  EXPECT_EQ(m_set->GetPaletteSetStyle(), 110u);
  // The list is exact, so it also shows that setting the name and the icon leaves no journal line;
  // those two are checked by reading them back.
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              ElementsAre("SetToolID Renamed {00001234-0006-0000-0000-000000000000}", "EnableDocking Renamed 0xF000",
                          "RestoreControlBar Renamed 0xE81C", "RollOut Renamed 1"));
}

TEST_F(HostPaletteTest, TheMainFrameShowsRemovesAndDocksItsControlBars) {
  EXPECT_EQ(m_frame->GetSafeHwnd(), adsw_acadMainWnd());
  // Create in SetUp has already made the set one of the frame's bars. This is an ASSERT since the
  // next line reads bar 0.
  ASSERT_EQ(m_frame->GetControlBarCount(), 1);
  EXPECT_EQ(m_frame->GetControlBar(0), m_set);
  EXPECT_EQ(m_set->GetDockingFrame(), m_frame);
  m_frame->ShowControlBar(m_set, FALSE, TRUE);
  EXPECT_FALSE(m_set->IsWindowVisible());
  m_frame->ShowControlBar(m_set, TRUE, FALSE);
  EXPECT_TRUE(m_set->IsWindowVisible());
  m_frame->RemoveControlBar(m_set);
  EXPECT_EQ(m_frame->GetControlBarCount(), 0);
  EXPECT_EQ(m_set->GetDockingFrame(), nullptr);
  // Asking for the docking frame is itself journaled while the set has one; the second call, after
  // the removal, answers null and adds no line. The two digits after ShowControlBar are its flags
  // in call order.
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              ElementsAre("GetDockingFrame Tools", "ShowControlBar Tools 0 1", "ShowControlBar Tools 1 0",
                          "RemoveControlBar Tools"));

  // Kept to the end because the steps above need the frame; TearDown uses just the set.
  kvs::testing::host::setMainFrameAbsent(true);
  EXPECT_EQ(acedGetAcadFrame(), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
