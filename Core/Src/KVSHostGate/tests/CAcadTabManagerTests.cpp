// The tab manager: adding tool windows into palettes and sets, the first run and a run over a saved
// layout (damaged group numbers skipped), a set that cannot be made, removing, showing and rolling out.
#include "TabManagerFixture.h"

#include <Host/Testing/PaletteTesting.h>
#include <KvsMap.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// The whole line must match, flags included. The journal keeps earlier lines too, so a test clears
// the channel first when it asks about a single call.
bool HasLine(const char* channel, const std::string& line) {
  for (const std::string& entry : kvs::testing::journal(channel).lines())
    if (entry == line) return true;
  return false;
}

bool Visible(HWND window) { return ::IsWindowVisible(window) != FALSE; }

std::string GuidText(const GUID& id) {
  // The text form of a GUID is 38 characters with braces and dashes, plus the terminator, so 40 is
  // enough. With a shorter buffer the call would write nothing useful.
  WCHAR text[40] = {};
  ::StringFromGUID2(id, text, 40);
  return kvs::standin::ToUtf8(text);
}

TEST_F(TabManagerTest, AddTabRefusals) {
  // The object outlives its window, so its row passes a non-null tool window whose handle no
  // longer names a window.
  SampleToolWindow gone(u"gone");
  ::DestroyWindow(gone.hwnd());
  const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(0x4B0));
  struct Row {
    const char* what;
    std::function<void()> before;
    IKvWindow* window;
    const char16_t* name;
    HRESULT expected;
  };
  // The rows run in order against one manager and build on each other: the layout loaded in the
  // second row stays loaded, and the window registered by the S_OK row is what the last three rows
  // collide with.
  const std::vector<Row> rows = {
      {"before the layout is loaded", [] {}, &m_a, u"A", E_ACCESSDENIED},
      {"context flag 24", [] {
         // Loading here rules out the first row's reason for E_ACCESSDENIED, which leaves the
         // context flag as the cause. The next row sets the flags back to 0.
         gAcadTabManager.LoadTabLayout();
         kvs::testing::kvtyp::context().setFlags(KVS_CONTEXT_FLAG_24);
       },
       &m_a, u"A", E_ACCESSDENIED},
      {"a null window", [] { kvs::testing::kvtyp::context().setFlags(0); }, nullptr, u"A", E_INVALIDARG},
      {"a handle that is no window", [] {}, &gone, u"A", E_INVALIDARG},
      {"a first window", [] {}, &m_a, u"A", S_OK},
      {"another window under a registered name", [] {}, &m_b, u"A", E_INVALIDARG},
      {"the same window again", [] {}, &m_a, u"A", S_FALSE},
      {"the same window under another name", [] {}, &m_a, u"A2", S_FALSE},
  };
  for (const Row& row : rows) {
    row.before();
    // Both ways of adding must refuse alike. The S_OK row skips the bitmap form because it would
    // register the window, and AddTab after it would then answer S_FALSE.
    if (row.expected != S_OK) {
      EXPECT_EQ(gAcadTabManager.AddTabBitmap(row.window, row.name, 0, bitmap, 0), row.expected) << row.what;
    }
    EXPECT_EQ(gAcadTabManager.AddTab(row.window, row.name, 0, nullptr), row.expected) << row.what;
  }
  EXPECT_EQ(gAcadTabManager.GetTabCount(), 1);
  // One reference belongs to the window object itself, the other two came with the one successful
  // add. The refused and repeated calls added none.
  EXPECT_EQ(m_a.refs(), 3);  // registered and held by its palette
  EXPECT_EQ(kvs::testing::liveImageLists(), 0);
}

TEST_F(TabManagerTest, AddTabPutsTheToolWindowIntoItsPalette) {
  const HICON own = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(7)));
  ASSERT_NE(own, nullptr);
  gAcadTabManager.LoadTabLayout();
  // The journal is emptied so that the SetWindowPos count at the end covers just the four adds
  // below.
  kvs::testing::journal("win.msg").clear();
  ASSERT_EQ(gAcadTabManager.AddTab(&m_a, u"A", 0, nullptr), S_OK);
  ASSERT_EQ(gAcadTabManager.AddTab(&m_b, u"B", 0, own), S_OK);
  ASSERT_EQ(gAcadTabManager.AddTabBitmap(&m_c, u"C", 0, reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(0x4B0)),
                                         0xFF00FF),
            S_OK);
  ASSERT_EQ(gAcadTabManager.AddTabBitmap(&m_d, u"D", 0, nullptr, 0), S_OK);

  for (SampleToolWindow* window : {&m_a, &m_b, &m_c, &m_d}) {
    KvPalette* palette = PaletteOf(*window);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetToolWindow(), window);
    EXPECT_EQ(::GetParent(window->hwnd()), palette->GetSafeHwnd());
    EXPECT_TRUE(Visible(window->hwnd()));
    EXPECT_EQ(window->refs(), 3);  // registered and held by the palette
  }
  EXPECT_EQ(PaletteOf(m_a)->GetSmallIcon(), ProgramIcon());
  EXPECT_EQ(PaletteOf(m_b)->GetSmallIcon(), own);
  // The bitmap's icon comes from an image list that is gone again; a null bitmap gives no icon, so the
  // program's icon.
  EXPECT_NE(PaletteOf(m_c)->GetSmallIcon(), nullptr);
  // The icon made from the bitmap has no handle known beforehand, so the test can merely tell it
  // from null and from the fallback icon.
  EXPECT_NE(PaletteOf(m_c)->GetSmallIcon(), ProgramIcon());
  EXPECT_EQ(PaletteOf(m_d)->GetSmallIcon(), ProgramIcon());
  EXPECT_EQ(kvs::testing::liveImageLists(), 0);
  // Only the bitmap forms move the window to the corner with no size.
  int corner = 0;
  // A match at position 0 is a prefix test, so the flags at the end of the line do not matter. The
  // count of 2 comes from C and D: the null bitmap of D does not spare its window the move.
  for (const std::string& line : kvs::testing::journal("win.msg").lines())
    if (line.rfind("SetWindowPos Static 0,0,0,0 ", 0) == 0) ++corner;
  EXPECT_EQ(corner, 2);
}

TEST_F(TabManagerTest, AFirstRunPutsEveryTabIntoTheFirstTabsSet) {
  kvs::testing::journal("host.ui").clear();
  // No layout is seeded, so no saved group can decide where the tabs go and all three share the
  // set made for Browser.
  LoadAndAdd({{&m_a, u"Browser"}, {&m_b, u"Manager"}, {&m_c, u"Layers"}});
  KvPaletteSet* set = SetOf(m_a);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(SetOf(m_b), set);
  EXPECT_EQ(SetOf(m_c), set);
  EXPECT_EQ(set->GetPaletteCount(), 3);

  // Comparing the masked style with the mask itself requires both bits. A plain non-zero check
  // would pass with one of them missing.
  EXPECT_EQ(set->GetStyle() & 0x10400000u, 0x10400000u);
  RECT rect{};
  set->GetWindowRect(&rect);
  EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<LONG>({30, 30, 300, 540}));
  EXPECT_EQ(set->GetPaletteSetStyle(), 110u);
  EXPECT_EQ(set->GetDockingSides(), 0xF000u);
  EXPECT_EQ(set->GetDockingFrame(), acedGetAcadFrame());
  EXPECT_EQ(kvs::testing::registeredDropTargets(), 1);
  GUID tool = GUID_NULL;
  // The tool ID depends on nothing but the name of the tab the set was made for: the hash of that
  // name, then 6, and zeros for the rest. The same name therefore gives the same ID in each run.
  tool.Data1 = KvsHashKey(u"Browser");
  tool.Data2 = 6;
  EXPECT_EQ(GuidText(set->GetToolID()), GuidText(tool));
  EXPECT_TRUE(HasLine("host.ui", "SetToolID Browser " + GuidText(tool)));
  // The host lines carry Browser, not Kavrix, because the set gets its ID and its stored position
  // while it still has the first tab's name.
  EXPECT_TRUE(HasLine("host.ui", "RestoreControlBar Browser 0xE81C"));
  // Joined by further tabs, the set carries the product's name and icon.
  EXPECT_EQ(Text(set->GetName()), "Kavrix");
  EXPECT_EQ(set->GetSmallIcon(), ProgramIcon());
  EXPECT_EQ(set->GetActivePalette(), PaletteOf(m_a));

  EXPECT_EQ(SavedGroups(), (Groups{{"Browser", "Manager", "Layers"}}));
  for (const char* name : {"Browser", "Manager", "Layers"}) EXPECT_TRUE(Logged(std::string("Added palette ") + name));
}

TEST_F(TabManagerTest, ALaterRunRestoresTheSavedGroupsAndSkipsDamagedGroupNumbers) {
  // Names keep their stored order within a group, whatever lies between them: group 0 collects B
  // then A, group 1 collects D then C. X under -1 and Y under 2000000000 are dropped without
  // making a group or disturbing the valid entries.
  for (auto [key, name] : {std::pair{u"1", u"D"}, {u"0", u"B"}, {u"-1", u"X"}, {u"1", u"C"}, {u"2000000000", u"Y"},
                           {u"0", u"A"}})
    Seed(u"tab-manager", key, name);
  Seed(u"tab-hidden", u"C", nullptr);  // the second set is made for C
  // C is added before D, so the second set is made under the name listed as hidden, although D
  // stands first in its group.
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}, {&m_c, u"C"}, {&m_d, u"D"}});

  EXPECT_EQ(LayoutGroups(), (Groups{{"B", "A"}, {"D", "C"}}));
  KvPaletteSet* first = SetOf(m_a);
  KvPaletteSet* second = SetOf(m_c);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(SetOf(m_b), first);
  EXPECT_EQ(SetOf(m_d), second);
  // The name first in each group is the active palette, and the activations left the order alone.
  EXPECT_EQ(first->GetActivePalette(), PaletteOf(m_b));
  EXPECT_EQ(second->GetActivePalette(), PaletteOf(m_d));
  EXPECT_EQ(SavedGroups(), (Groups{{"B", "A"}, {"D", "C"}}));
  // The listed set is hidden and stays listed, for each of its tabs.
  EXPECT_EQ(second->IsVisibleFlag(), 0);
  EXPECT_FALSE(Visible(second->GetSafeHwnd()));
  EXPECT_EQ(first->IsVisibleFlag(), 1);
  EXPECT_TRUE(Visible(first->GetSafeHwnd()));
  // D was not seeded as hidden. It is listed because it joined a hidden set, which keeps the saved
  // list in step with what the user sees.
  EXPECT_EQ(HiddenNames(), (std::vector<std::string>{"C", "D"}));
}

TEST_F(TabManagerTest, ASetThatCannotBeMadeLeavesTheWindowRegisteredAndHidden) {
  kvs::testing::faults().failAlways("host.paletteSet.create");
  LoadAndAdd({{&m_a, u"A"}});
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: pSet->m_hWnd == NULL "));
  EXPECT_EQ(gAcadTabManager.GetTabCount(), 1);
  EXPECT_FALSE(Visible(m_a.hwnd()));
  ASSERT_NE(PaletteOf(m_a), nullptr);
  EXPECT_EQ(PaletteOf(m_a)->GetPaletteSet(), nullptr);
  // E_POINTER means the window is registered but its palette has no set. A window that was never
  // added gets DISP_E_BADINDEX instead.
  EXPECT_EQ(gAcadTabManager.ShowTab(&m_a, true), E_POINTER);
  EXPECT_EQ(gAcadTabManager.RollOutTab(&m_a), E_POINTER);
  // Removal does not depend on a set: the palette and its map entry go even though there is
  // nothing to take it out of.
  EXPECT_EQ(gAcadTabManager.RemoveTab(&m_a), S_OK);
  EXPECT_EQ(PaletteOf(m_a), nullptr);
}

TEST_F(TabManagerTest, RemoveTabTakesOnePaletteOutOfItsSet) {
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}});
  EXPECT_EQ(gAcadTabManager.RemoveTab(nullptr), E_INVALIDARG);
  EXPECT_EQ(gAcadTabManager.RemoveTab(&m_c), S_FALSE);
  // The set is fetched before the removal and stays valid after it, because A still lives in it.
  // Removing the last palette would delete the set.
  KvPaletteSet* set = SetOf(m_a);
  EXPECT_EQ(gAcadTabManager.RemoveTab(&m_b), S_OK);
  EXPECT_EQ(set->GetPaletteCount(), 1);
  EXPECT_EQ(PaletteOf(m_b), nullptr);
  EXPECT_EQ(m_b.refs(), 1);
  const std::vector<std::string> lines = MonitorLines();
  EXPECT_THAT(lines, Contains(HasSubstr("Removing tab B")));
  // The set is logged as it was before the palette left, so it still counts 2 palettes, lists B
  // and bears the shared name.
  EXPECT_THAT(lines, Contains(HasSubstr("Palette set Kavrix has 2 palettes")));
  EXPECT_THAT(lines, Contains(HasSubstr("\tA")));
  EXPECT_THAT(lines, Contains(HasSubstr("\tB")));
}

TEST_F(TabManagerTest, APaletteTheHostWillNotRemoveStaysWithItsMapEntry) {
  using kvs::testing::host::PaletteRemoval;
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}, {&m_c, u"C"}});
  KvPaletteSet* set = SetOf(m_a);
  for (auto [removal, window] : {std::pair{PaletteRemoval::Refuse, &m_b}, {PaletteRemoval::Throw, &m_c}}) {
    KvPalette* palette = PaletteOf(*window);
    kvs::testing::host::setPaletteRemoval(removal);
    // S_FALSE is also the answer for a window that was never added, so the checks below are needed
    // to show that the palette, its set and its tool window are still linked.
    EXPECT_EQ(gAcadTabManager.RemoveTab(window), S_FALSE);
    EXPECT_EQ(PaletteOf(*window), palette);
    EXPECT_EQ(palette->GetPaletteSet(), set);
    EXPECT_EQ(palette->GetToolWindow(), window);
  }
  // Normal removal is put back before the shutdown, so that the host setting plays no part in how
  // the set is torn down.
  kvs::testing::host::setPaletteRemoval(PaletteRemoval::Remove);
  EXPECT_EQ(set->GetPaletteCount(), 3);
  // The shutdown deletes the set still holding them, and with it their references.
  gAcadTabManager.ShutdownTabManager();
  EXPECT_EQ(m_b.refs(), 1);
  EXPECT_EQ(m_c.refs(), 1);
  EXPECT_EQ(acedGetAcadFrame()->GetControlBarCount(), 0);
}

TEST_F(TabManagerTest, RemovingTheLastPaletteOfASetDeletesTheSet) {
  gAcadTabManager.LoadTabLayout();
  // The palette's window goes with the set, and the tool window inside it: each pass has its own.
  for (auto [frame, window, name] : {std::tuple{true, &m_a, u"A"}, {false, &m_b, u"B"}}) {
    SCOPED_TRACE(frame ? "with the main frame" : "without the main frame");
    ASSERT_EQ(gAcadTabManager.AddTab(window, name, 0, nullptr), S_OK);
    // The handle is kept, not the set pointer, because RemoveTab deletes the set and the pointer
    // would dangle when checked.
    const HWND set = SetOf(*window)->GetSafeHwnd();
    kvs::testing::journal("host.ui").clear();
    kvs::testing::host::setMainFrameAbsent(!frame);
    EXPECT_EQ(gAcadTabManager.RemoveTab(window), S_OK);
    EXPECT_FALSE(::IsWindow(set));
    // Without a main frame there is nothing to take the control bar from, so the line must be
    // absent in that pass, yet the set's window is destroyed in both.
    EXPECT_EQ(HasLine("host.ui", "RemoveControlBar " + kvs::standin::ToUtf8(name)), frame);
    // The frame has to be back before the next line asks it for its bar count, and before the next
    // pass adds a tab.
    kvs::testing::host::setMainFrameAbsent(false);
    EXPECT_EQ(acedGetAcadFrame()->GetControlBarCount(), 0);
    EXPECT_EQ(kvs::testing::registeredDropTargets(), 0);
    EXPECT_EQ(window->refs(), 1);
  }
}

TEST_F(TabManagerTest, ShowTabAndRollOutTab) {
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}});
  KvPaletteSet* set = SetOf(m_a);
  EXPECT_EQ(gAcadTabManager.ShowTab(&m_c, true), DISP_E_BADINDEX);
  EXPECT_EQ(gAcadTabManager.RollOutTab(&m_c), DISP_E_BADINDEX);

  kvs::testing::journal("host.ui").clear();
  // Showing and hiding work on the whole set, so hiding B takes A out of sight as well. Showing B
  // also makes it the active palette.
  EXPECT_EQ(gAcadTabManager.ShowTab(&m_b, false), S_OK);
  EXPECT_FALSE(Visible(set->GetSafeHwnd()));
  EXPECT_EQ(gAcadTabManager.ShowTab(&m_b, true), S_OK);
  EXPECT_TRUE(Visible(set->GetSafeHwnd()));
  EXPECT_EQ(set->GetActivePalette(), PaletteOf(m_b));
  EXPECT_EQ(gAcadTabManager.RollOutTab(&m_a), S_OK);
  EXPECT_EQ(set->GetActivePalette(), PaletteOf(m_a));
  // The list is exact and ordered. The two ShowTab calls give the first two lines; RollOutTab
  // gives the last two, as it shows the set before rolling it out.
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              ElementsAre("ShowControlBar Kavrix 0 0", "ShowControlBar Kavrix 1 0", "ShowControlBar Kavrix 1 0",
                          "RollOut Kavrix 1"));

  // From inside its own activation notice a tool window of a set of two is refused, also when rolling out.
  gbPlatformReady = true;
  std::vector<HRESULT> answers;
  m_b.onNotify = [&](std::int32_t code) {
    // The first test keeps the callback to one run, even if the calls below set off further
    // notices. The last one picks the activation of B, as the same code is also sent on
    // deactivation.
    if (!answers.empty() || code != KVS_TAB_NOTIFY_PALETTE || gAcadTabManager.GetCurrentPalette() != PaletteOf(m_b))
      return;
    answers.push_back(gAcadTabManager.ShowTab(&m_b, true));
    answers.push_back(gAcadTabManager.RollOutTab(&m_b));
  };
  // A is active after the roll-out above, so this is a real change of palette and B gets its
  // notice.
  set->SetActivePalette(PaletteOf(m_b));
  // The callback refers to the local answers, while m_b outlives this test body, so it is detached
  // before answers goes away.
  m_b.onNotify = nullptr;
  EXPECT_EQ(answers, (std::vector<HRESULT>{E_ACCESSDENIED, E_ACCESSDENIED}));
  // The current palette is set just for the length of the notice. If it stayed set, later calls
  // for B could be refused as if they came from inside it.
  EXPECT_EQ(gAcadTabManager.GetCurrentPalette(), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
