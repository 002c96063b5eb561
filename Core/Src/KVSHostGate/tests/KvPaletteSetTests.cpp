// The tab manager's palettes and sets: the tool window filling its palette, the activation notices and
// the layout order they change, hiding and showing a set, the move cursor and dragging tabs between sets.
#include "TabManagerFixture.h"

#include <Host/Testing/PaletteTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <MFC/AfxOle.h>
#include <MFC/Testing/DragTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;
using kvs::testing::DragScript;
using kvs::testing::DragStep;
using Notice = SampleToolWindow::Notice;

void* const kOn = reinterpret_cast<void*>(1);

LPARAM Point(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }

class KvPaletteSetTest : public TabManagerTest {
 protected:
  // The notices of the windows in the order they came, as "<window> <argument>".
  std::vector<std::string> m_order;
  void Watch() {
    for (auto [window, label] : {std::pair{&m_a, "a"}, {&m_b, "b"}, {&m_c, "c"}}) {
      window->notices.clear();
      window->onNotify = [this, window, label](std::int32_t code) {
        if (code != KVS_TAB_NOTIFY_PALETTE) return;
        const bool current = gAcadTabManager.GetCurrentPalette() == PaletteOf(*window);
        m_order.push_back(std::string(label) + (window->notices.back().argument ? " 1" : " 0") +
                          (current ? "" : " not current"));
      };
    }
  }
};

TEST_F(KvPaletteSetTest, TheToolWindowFillsItsPaletteAfterEachSize) {
  LoadAndAdd({{&m_a, u"A"}});
  SetOf(m_a)->MoveWindow(40, 50, 220, 330);
  RECT palette{}, tool{};
  PaletteOf(m_a)->GetClientRect(&palette);
  ::GetWindowRect(m_a.hwnd(), &tool);
  EXPECT_EQ(std::vector<LONG>({palette.right, palette.bottom}), std::vector<LONG>({220, 330}));
  EXPECT_EQ(std::vector<LONG>({tool.right - tool.left, tool.bottom - tool.top}), std::vector<LONG>({220, 330}));
}

TEST_F(KvPaletteSetTest, ActivationMovesTheNameToTheFrontOfItsGroup) {
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}, {&m_c, u"C"}});
  KvPaletteSet* set = SetOf(m_a);
  set->SetActivePalette(PaletteOf(m_c));
  EXPECT_EQ(SavedGroups(), (Groups{{"C", "A", "B"}}));
  // A palette whose name stands in no group changes nothing.
  PaletteOf(m_b)->SetName(u"renamed");
  set->SetActivePalette(PaletteOf(m_b));
  EXPECT_EQ(LayoutGroups(), (Groups{{"C", "A", "B"}}));
  EXPECT_EQ(SavedGroups(), (Groups{{"C", "A", "B"}}));
  // The framework may take the focus as the control library says.
  kvs::testing::kvxctl::setFrameworkTakesFocus(FALSE);
  EXPECT_FALSE(PaletteOf(m_a)->CanFrameworkTakeFocus());
  kvs::testing::kvxctl::setFrameworkTakesFocus(TRUE);
  EXPECT_TRUE(PaletteOf(m_a)->CanFrameworkTakeFocus());
}

TEST_F(KvPaletteSetTest, ActivationNoticesWaitForThePlatformDeactivationNoticesDoNot) {
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}});
  KvPaletteSet* set = SetOf(m_a);
  Watch();
  set->SetActivePalette(PaletteOf(m_b));  // not ready: A hears of its deactivation only
  EXPECT_EQ(m_order, (std::vector<std::string>{"a 0", "a 0"}));
  EXPECT_TRUE(m_b.notices.empty());

  m_order.clear();
  gbPlatformReady = true;
  set->SetActivePalette(PaletteOf(m_a));  // kill, set active, then the set's PaletteActivated (new, old)
  EXPECT_EQ(m_order, (std::vector<std::string>{"b 0", "a 1", "b 0", "a 1"}));
  EXPECT_EQ(m_a.notices.back(), (Notice{KVS_TAB_NOTIFY_PALETTE, kOn, 0}));
  EXPECT_EQ(gAcadTabManager.GetCurrentPalette(), nullptr);

  m_order.clear();
  set->PaletteActivated(PaletteOf(m_b), PaletteOf(m_a));
  EXPECT_EQ(m_order, (std::vector<std::string>{"a 0", "b 1"}));
}

// A tool window that removes its own tab from inside its palette's notice: the host goes on with the
// palette (and with its set, when the palette was alone in it) after the notice, so both live until the
// next message, which deletes them.
TEST_F(KvPaletteSetTest, ATabRemovedInsideItsOwnNoticeGoesWithTheNextMessage) {
  enum class Trigger { Activate, Deactivate, AddAlone, HideAlone };
  const struct {
    const char* name;
    Trigger trigger;
  } cases[] = {
      {"activated in a set shared with A", Trigger::Activate},
      {"deactivated in a set shared with A", Trigger::Deactivate},
      {"activated alone in its set, as the set adds it", Trigger::AddAlone},
      {"deactivated alone in its set, as the set is hidden", Trigger::HideAlone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A tool window's window goes with its palette: each case has its own.
    SampleToolWindow a(u"a"), b(u"b");
    const bool alone = c.trigger == Trigger::AddAlone || c.trigger == Trigger::HideAlone;
    const bool onActivation = c.trigger == Trigger::Activate || c.trigger == Trigger::AddAlone;
    gAcadTabManager.LoadTabLayout();
    gbPlatformReady = true;
    bool armed = false;
    int removals = 0;
    b.onNotify = [&](std::int32_t code) {
      if (!armed || code != KVS_TAB_NOTIFY_PALETTE || (b.notices.back().argument == kOn) != onActivation)
        return;
      armed = false;
      ++removals;
      EXPECT_EQ(gAcadTabManager.RemoveTab(&b), S_OK);
    };
    HWND palette = nullptr;
    HWND set = nullptr;
    if (!alone) {
      ASSERT_EQ(gAcadTabManager.AddTab(&a, u"A", 0, nullptr), S_OK);
    }
    armed = c.trigger == Trigger::AddAlone;
    ASSERT_EQ(gAcadTabManager.AddTab(&b, u"B", 0, nullptr), S_OK);
    if (c.trigger != Trigger::AddAlone) {
      palette = PaletteOf(b)->GetSafeHwnd();
      set = SetOf(b)->GetSafeHwnd();
      KvPaletteSet* shared = SetOf(b);
      if (c.trigger == Trigger::Deactivate) shared->SetActivePalette(PaletteOf(b));
      armed = true;
      if (c.trigger == Trigger::HideAlone)
        acedGetAcadFrame()->ShowControlBar(shared, FALSE, TRUE);
      else
        shared->SetActivePalette(PaletteOf(c.trigger == Trigger::Activate ? b : a));
    }
    b.onNotify = nullptr;
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(PaletteOf(b), nullptr);
    EXPECT_EQ(gAcadTabManager.GetTabCount(), alone ? 0 : 1);
    EXPECT_EQ(b.refs(), 1);
    kvs::standin::PumpMessages();
    if (palette) {
      EXPECT_FALSE(::IsWindow(palette));
    }
    if (set) {
      EXPECT_EQ(::IsWindow(set) != FALSE, !alone);
    }
    EXPECT_EQ(acedGetAcadFrame()->GetControlBarCount(), alone ? 0 : 1);
    if (!alone) {
      EXPECT_EQ(SetOf(a)->GetPaletteCount(), 1);
    }
    gAcadTabManager.ShutdownTabManager();
    EXPECT_EQ(a.refs(), 1);
  }
}

TEST_F(KvPaletteSetTest, HidingASetIsSavedAndNoticedShowingItUndoesBoth) {
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}});
  KvPaletteSet* set = SetOf(m_a);
  gbPlatformReady = true;
  Watch();
  acedGetAcadFrame()->ShowControlBar(set, FALSE, TRUE);
  EXPECT_EQ(set->IsVisibleFlag(), 0);
  EXPECT_EQ(HiddenNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(m_order, (std::vector<std::string>{"a 0"}));

  m_order.clear();
  acedGetAcadFrame()->ShowControlBar(set, TRUE, TRUE);
  EXPECT_EQ(set->IsVisibleFlag(), 1);
  EXPECT_TRUE(HiddenNames().empty());
  EXPECT_EQ(m_order, (std::vector<std::string>{"a 1"}));
}

TEST_F(KvPaletteSetTest, TheCursorBecomesTheMoveCursorOverATab) {
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}});
  KvPaletteSet* set = SetOf(m_a);
  kvs::testing::host::placePaletteTab(*set, 0, RECT{0, 0, 50, 20});
  kvs::testing::journal("win.msg").clear();
  ::SendMessageW(set->GetSafeHwnd(), WM_MOUSEMOVE, 0, Point(100, 100));
  ::SendMessageW(set->GetSafeHwnd(), WM_MOUSEMOVE, 0, Point(10, 10));
  std::vector<std::string> cursors;
  for (const std::string& line : kvs::testing::journal("win.msg").lines())
    if (line.rfind("SetCursor", 0) == 0) cursors.push_back(line);
  EXPECT_EQ(cursors, (std::vector<std::string>{"SetCursor IDC_SIZEALL"}));
}

// Two sets: A and B share the first, C has the second, moved to the right of the first.
class PaletteDragTest : public KvPaletteSetTest {
 protected:
  void SetUp() override {
    KvPaletteSetTest::SetUp();
    for (auto [key, name] : {std::pair{u"0", u"A"}, {u"0", u"B"}, {u"1", u"C"}}) Seed(u"tab-manager", key, name);
    LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}, {&m_c, u"C"}});
    m_first = SetOf(m_a);
    m_second = SetOf(m_c);
    ASSERT_TRUE(m_first && m_second && m_first != m_second);
    m_second->MoveWindow(400, 30, 270, 510);
    kvs::testing::host::placePaletteTab(*m_first, 0, RECT{0, 0, 50, 20});
    kvs::testing::host::placePaletteTab(*m_first, 1, RECT{50, 0, 100, 20});
  }
  // A press on B's tab, then the scripted drag.
  void DragB(std::vector<DragStep> steps) {
    kvs::testing::script().add(DragScript(std::move(steps)));
    ::SendMessageW(m_first->GetSafeHwnd(), WM_LBUTTONDOWN, 0, Point(60, 10));
  }
  static std::vector<std::string> Drag() { return kvs::testing::journal("mfc.drag").lines(); }

  KvPaletteSet* m_first = nullptr;
  KvPaletteSet* m_second = nullptr;
};

TEST_F(PaletteDragTest, ReleasedOverEmptyScreenTheTabMakesAFloatingSetOfItsOwn) {
  DragB({DragStep::move(100, 40), DragStep::move(1500, 900), DragStep::drop()});
  KvPaletteSet* own = SetOf(m_b);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, m_first);
  EXPECT_NE(own, m_second);
  EXPECT_EQ(Text(own->GetName()), "B");
  EXPECT_EQ(SavedGroups(), (Groups{{"A"}, {"C"}, {"B"}}));
  EXPECT_EQ(kvs::testing::liveGlobalBlocks(), 0);
}

TEST_F(PaletteDragTest, EscapeOrAReleaseInsideItsOwnSetChangesNothing) {
  m_first->SetActivePalette(PaletteOf(m_b));  // as the press on its tab does
  const Groups saved = SavedGroups();
  DragB({DragStep::move(1500, 900), DragStep::escape()});
  EXPECT_EQ(SetOf(m_b), m_first);
  // Over its own set the target answers no effect, and nothing is dropped there.
  DragB({DragStep::move(100, 40), DragStep::move(120, 60), DragStep::drop()});
  EXPECT_EQ(SetOf(m_b), m_first);
  EXPECT_EQ(m_first->GetPaletteCount(), 2);
  EXPECT_EQ(SavedGroups(), saved);
  const std::vector<std::string> drag = Drag();
  EXPECT_THAT(drag, testing::Contains("cancel"));
  EXPECT_THAT(drag, testing::Contains(testing::StartsWith("over AfxWnd 0")));
  EXPECT_THAT(drag, testing::Contains("drop none 0"));
}

TEST_F(PaletteDragTest, DroppedOnAnotherSetThePaletteJoinsIt) {
  DragB({DragStep::move(450, 100), DragStep::move(460, 110), DragStep::drop()});
  EXPECT_EQ(SetOf(m_b), m_second);
  EXPECT_EQ(m_second->GetPaletteCount(), 2);
  EXPECT_EQ(Text(m_first->GetName()), "A");
  EXPECT_EQ(SavedGroups(), (Groups{{"A"}, {"C", "B"}}));
}

TEST_F(PaletteDragTest, DataWithoutAPaletteIsNotDropped) {
  COleDataSource source;
  const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, 8);
  source.CacheGlobalData(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(u"SomethingElse")), block);
  kvs::testing::script().add(DragScript({DragStep::move(450, 100), DragStep::move(460, 110), DragStep::drop()}));
  EXPECT_EQ(source.DoDragDrop(DROPEFFECT_MOVE), DROPEFFECT_NONE);
  EXPECT_EQ(m_second->GetPaletteCount(), 1);
  EXPECT_THAT(Drag(), testing::Contains("enter AfxWnd 0"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
