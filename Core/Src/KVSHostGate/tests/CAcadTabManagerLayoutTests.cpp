// The tab manager's layout groups and their saved form, and moving palettes between sets.
#include "TabManagerFixture.h"

#include <Host/Testing/PaletteTesting.h>
#include <KvTyp/Testing/KvTypSettingsTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/WindowPos.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;

bool HasLine(const char* channel, const std::string& line) {
  for (const std::string& entry : kvs::testing::journal(channel).lines())
    if (entry == line) return true;
  return false;
}

// Each step starts from where the one before left the layout.
TEST_F(TabManagerTest, PutInLayoutGroupMovesNamesAndSavesWhatChanged) {
  for (auto [key, name] : {std::pair{u"0", u"A"}, {u"0", u"B"}, {u"1", u"C"}}) Seed(u"tab-manager", key, name);
  gAcadTabManager.LoadTabLayout();
  struct Step {
    const char* what;
    int group;
    const char16_t* name;
    int expected;
    Groups after;
  };
  const std::vector<Step> steps = {
      {"a new name into a group", 0, u"N", 0, {{"A", "B", "N"}, {"C"}}},
      {"a new name into a new group", -1, u"M", 0, {{"A", "B", "N"}, {"C"}, {"M"}}},
      {"a name into its own group", 0, u"A", 1, {{"A", "B", "N"}, {"C"}, {"M"}}},
      {"a name alone in its group into a group of its own", -1, u"C", 1, {{"A", "B", "N"}, {"C"}, {"M"}}},
      {"a name moved between groups", 1, u"N", 0, {{"A", "B"}, {"C", "N"}, {"M"}}},
      {"a group emptied by a move", 0, u"M", 0, {{"A", "B", "M"}, {"C", "N"}}},
      {"a name taken out into a group of its own", -1, u"B", 0, {{"A", "M"}, {"C", "N"}, {"B"}}},
      {"a group number past the end", 5, u"Z", 0, {{"A", "M"}, {"C", "N"}, {"B"}, {"Z"}}},
  };
  for (const Step& step : steps) {
    const Groups savedBefore = SavedGroups();
    EXPECT_EQ(gAcadTabManager.PutInLayoutGroup(step.group, step.name), step.expected) << step.what;
    EXPECT_EQ(LayoutGroups(), step.after) << step.what;
    EXPECT_EQ(SavedGroups(), step.expected == 0 ? step.after : savedBefore) << step.what;
  }
}

TEST_F(TabManagerTest, MovePaletteToSet) {
  const HICON own = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(7)));
  for (auto [key, name] : {std::pair{u"0", u"A"}, {u"0", u"B"}, {u"1", u"C"}}) Seed(u"tab-manager", key, name);
  gAcadTabManager.LoadTabLayout();
  ASSERT_EQ(gAcadTabManager.AddTab(&m_a, u"A", 0, own), S_OK);
  ASSERT_EQ(gAcadTabManager.AddTab(&m_b, u"B", 0, nullptr), S_OK);
  ASSERT_EQ(gAcadTabManager.AddTab(&m_c, u"C", 0, nullptr), S_OK);
  KvPaletteSet* first = SetOf(m_a);
  KvPaletteSet* second = SetOf(m_c);
  ASSERT_NE(first, second);

  EXPECT_EQ(gAcadTabManager.MovePaletteToSet(nullptr, second), E_INVALIDARG);
  EXPECT_EQ(gAcadTabManager.MovePaletteToSet(PaletteOf(m_a), nullptr), E_INVALIDARG);
  EXPECT_EQ(gAcadTabManager.MovePaletteToSet(PaletteOf(m_a), first), S_FALSE);

  // The set left with one palette takes that palette's name and icon; the joined set the product's.
  EXPECT_EQ(gAcadTabManager.MovePaletteToSet(PaletteOf(m_b), second), S_OK);
  EXPECT_EQ(SetOf(m_b), second);
  EXPECT_EQ(Text(first->GetName()), "A");
  EXPECT_EQ(first->GetSmallIcon(), own);
  EXPECT_EQ(Text(second->GetName()), "Kavrix");
  EXPECT_EQ(second->GetSmallIcon(), ProgramIcon());
  EXPECT_EQ(SavedGroups(), (Groups{{"A"}, {"C", "B"}}));

  // The set left empty is hidden.
  kvs::testing::journal("host.ui").clear();
  EXPECT_EQ(gAcadTabManager.MovePaletteToSet(PaletteOf(m_a), second), S_OK);
  EXPECT_EQ(first->GetPaletteCount(), 0);
  EXPECT_TRUE(HasLine("host.ui", "ShowControlBar A 0 1"));
  EXPECT_FALSE(::IsWindowVisible(first->GetSafeHwnd()));
  EXPECT_EQ(SavedGroups(), (Groups{{"C", "B", "A"}}));
}

TEST_F(TabManagerTest, SeparatePaletteGivesAPaletteASetOfItsOwn) {
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}});
  KvPaletteSet* shared = SetOf(m_a);
  EXPECT_EQ(gAcadTabManager.SeparatePalette(nullptr), E_INVALIDARG);

  kvs::testing::journal("host.ui").clear();
  EXPECT_EQ(gAcadTabManager.SeparatePalette(PaletteOf(m_b)), S_OK);
  KvPaletteSet* own = SetOf(m_b);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(Text(own->GetName()), "B");
  EXPECT_EQ(Text(shared->GetName()), "A");
  EXPECT_EQ(own->GetPaletteSetStyle(), 110u);
  EXPECT_EQ(kvs::testing::registeredDropTargets(), 2);
  EXPECT_TRUE(HasLine("host.ui", "ShowControlBar B 1 1"));
  EXPECT_EQ(SavedGroups(), (Groups{{"A"}, {"B"}}));

  // A palette alone in its set stays where it is.
  EXPECT_EQ(gAcadTabManager.SeparatePalette(PaletteOf(m_a)), S_OK);
  EXPECT_EQ(SetOf(m_a), shared);
  EXPECT_EQ(SavedGroups(), (Groups{{"A"}, {"B"}}));

  // Joined again and separated once more, the palette goes back into the set named after it.
  ASSERT_EQ(gAcadTabManager.MovePaletteToSet(PaletteOf(m_b), shared), S_OK);
  EXPECT_EQ(gAcadTabManager.SeparatePalette(PaletteOf(m_b)), S_OK);
  EXPECT_EQ(SetOf(m_b), own);
  EXPECT_EQ(kvs::testing::registeredDropTargets(), 2);

  // Every set at once, through the frame that docks it.
  gAcadTabManager.ShowAllTabSets(false);
  EXPECT_FALSE(::IsWindowVisible(shared->GetSafeHwnd()) || ::IsWindowVisible(own->GetSafeHwnd()));
  EXPECT_EQ(HiddenNames(), (std::vector<std::string>{"A", "B"}));
  gAcadTabManager.ShowAllTabSets(true);
  EXPECT_TRUE(::IsWindowVisible(shared->GetSafeHwnd()) && ::IsWindowVisible(own->GetSafeHwnd()));
  EXPECT_TRUE(HiddenNames().empty());
}

// A move or separation the host does not carry out (its removal refused or thrown, or no set made for
// the palette) changes nothing: the palette stays, no set is renamed, made or left behind, the layout
// and its saved form stay, and the answer is a failure.
TEST_F(TabManagerTest, AMoveTheHostDoesNotCarryOutChangesNothingAndFails) {
  using kvs::testing::host::PaletteRemoval;
  for (auto [key, name] : {std::pair{u"0", u"A"}, {u"0", u"B"}, {u"1", u"C"}})
    Seed(u"tab-manager", key, name);
  LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}, {&m_c, u"C"}});
  KvPaletteSet* first = SetOf(m_a);
  KvPaletteSet* second = SetOf(m_c);
  const Groups groups = LayoutGroups();
  const Groups saved = SavedGroups();
  const struct {
    const char* name;
    bool separate;
    PaletteRemoval removal;
    bool noNewSet;
  } cases[] = {
      {"move, removal refused", false, PaletteRemoval::Refuse, false},
      {"move, removal thrown", false, PaletteRemoval::Throw, false},
      {"separate, removal refused", true, PaletteRemoval::Refuse, false},
      {"separate, removal thrown", true, PaletteRemoval::Throw, false},
      {"separate, no set made", true, PaletteRemoval::Remove, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::host::setPaletteRemoval(c.removal);
    if (c.noNewSet) kvs::testing::faults().failAlways("host.paletteSet.create");
    const HRESULT answer = c.separate ? gAcadTabManager.SeparatePalette(PaletteOf(m_b))
                                      : gAcadTabManager.MovePaletteToSet(PaletteOf(m_b), second);
    kvs::testing::host::setPaletteRemoval(PaletteRemoval::Remove);
    kvs::testing::faults().clear();
    EXPECT_EQ(answer, E_FAIL);
    EXPECT_EQ(SetOf(m_b), first);
    EXPECT_EQ(first->GetPaletteCount(), 2);
    EXPECT_EQ(second->GetPaletteCount(), 1);
    EXPECT_EQ(Text(first->GetName()), "Kavrix");
    EXPECT_EQ(Text(second->GetName()), "C");
    EXPECT_EQ(acedGetAcadFrame()->GetControlBarCount(), 2);
    EXPECT_EQ(kvs::testing::registeredDropTargets(), 2);
    EXPECT_EQ(LayoutGroups(), groups);
    EXPECT_EQ(SavedGroups(), saved);
  }
  EXPECT_TRUE(Logged("Palette B stays in its set: the host did not remove it"));
}

// A tool window that removes its tab inside the deactivation notice its palette gets on leaving its set:
// the palette joins no set, no set is renamed, made or left behind, the layout stays, and the answer is
// S_FALSE; the palette goes with the next message.
TEST_F(TabManagerTest, APaletteRemovedWhileItLeavesItsSetGoesNowhere) {
  for (auto [key, name] : {std::pair{u"0", u"A"}, {u"0", u"B"}, {u"1", u"C"}})
    Seed(u"tab-manager", key, name);
  LoadAndAdd({{&m_a, u"A"}, {&m_c, u"C"}});
  KvPaletteSet* first = SetOf(m_a);
  KvPaletteSet* second = SetOf(m_c);
  for (const bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate" : "move");
    // The removed tab's window goes with its palette: each case has its own.
    SampleToolWindow b(u"b");
    ASSERT_EQ(gAcadTabManager.AddTab(&b, u"B", 0, nullptr), S_OK);
    KvPalette* palette = gAcadTabManager.GetPaletteOfWindow(&b);
    ASSERT_EQ(gAcadTabManager.GetPaletteSetOfWindow(&b), first);
    ASSERT_TRUE(first->SetActivePalette(palette));
    const HWND paletteWindow = palette->GetSafeHwnd();
    b.onNotify = [&b](std::int32_t code) {
      if (code == KVS_TAB_NOTIFY_PALETTE && !b.notices.back().argument) gAcadTabManager.RemoveTab(&b);
    };
    const HRESULT answer = separate ? gAcadTabManager.SeparatePalette(palette)
                                    : gAcadTabManager.MovePaletteToSet(palette, second);
    b.onNotify = nullptr;
    EXPECT_EQ(answer, S_FALSE);
    EXPECT_EQ(gAcadTabManager.GetPaletteOfWindow(&b), nullptr);
    EXPECT_EQ(gAcadTabManager.GetTabCount(), 2);
    EXPECT_EQ(first->GetPaletteCount(), 1);
    EXPECT_EQ(second->GetPaletteCount(), 1);
    EXPECT_EQ(Text(first->GetName()), "A");
    EXPECT_EQ(Text(second->GetName()), "C");
    EXPECT_EQ(acedGetAcadFrame()->GetControlBarCount(), 2);
    EXPECT_EQ(kvs::testing::registeredDropTargets(), 2);
    // A, active again, comes first; B keeps its place in the group of A.
    EXPECT_EQ(SavedGroups(), (Groups{{"A", "B"}, {"C"}}));
    kvs::standin::PumpMessages();
    EXPECT_FALSE(::IsWindow(paletteWindow));
    EXPECT_EQ(b.refs(), 1);
  }
}

TEST_F(TabManagerTest, MissingSettingsReadAndWriteNothing) {
  Seed(u"tab-manager", u"0", u"A");
  kvs::testing::kvtyp::makeSettingsSectionUnopenable(u"KVSHostGate.dll", u"tab-manager");
  LoadAndAdd({{&m_a, u"A"}});
  EXPECT_EQ(LayoutGroups(), (Groups{{"A"}}));  // made by this run, not read
  kvs::testing::kvtyp::setSettingsStoreAbsent(true);
  EXPECT_EQ(gAcadTabManager.PutInLayoutGroup(-1, u"B"), 0);
  EXPECT_EQ(LayoutGroups(), (Groups{{"A"}, {"B"}}));
}

// Every truncation and byte flip of a saved layout loads without a crash, and never more groups than
// the stored pairs can fill nor more names than were stored.
TEST_F(TabManagerTest, ADamagedSavedLayoutLoadsWithinWhatWasStored) {
  for (auto [key, name] : {std::pair{u"0", u"A"}, {u"0", u"B"}, {u"1", u"C"}}) Seed(u"tab-manager", key, name);
  const std::u16string sample = KtGetProfileString(u"KVSHostGate.dll", u"tab-manager", u"").GetString();
  ASSERT_FALSE(sample.empty());
  std::vector<std::u16string> damaged;
  for (std::size_t length = 0; length < sample.size(); ++length) damaged.push_back(sample.substr(0, length));
  for (std::size_t byte = 0; byte < sample.size() * 2; ++byte) {
    std::u16string flipped = sample;
    flipped[byte / 2] = static_cast<char16_t>(flipped[byte / 2] ^ (byte % 2 ? 0xFF00 : 0x00FF));
    damaged.push_back(flipped);
  }
  for (const std::u16string& text : damaged) {
    ASSERT_TRUE(KtWriteProfileString(u"KVSHostGate.dll", u"tab-manager", text.c_str()));
    const std::size_t stored = SectionPairs(u"tab-manager").size();
    DestroyTabManager();
    MakeTabManager();
    gAcadTabManager.LoadTabLayout();
    const Groups loaded = LayoutGroups();
    std::size_t names = 0;
    for (const auto& group : loaded) names += group.size();
    EXPECT_LE(names, stored) << kvs::standin::ToUtf8(text);
    EXPECT_LE(loaded.size(), stored + 1) << kvs::standin::ToUtf8(text);
    gAcadTabManager.ShutdownTabManager();
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
