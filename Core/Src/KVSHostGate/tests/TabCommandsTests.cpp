// The tab commands over the tab manager: "Tabs" toggling every set or the set of a numbered tab, and
// "Tabs2" hiding, showing, joining and separating a named palette, through a scripted entity monitor.
#include "KVSHostGate/ModuleState.h"
#include "Palette/CAcadTabManager.h"
#include "Palette/KvPalette.h"
#include "Palette/KvPaletteSet.h"
#include "Palette/TabCommands.h"
#include "Resources/GateStrings.h"
#include "TabManagerFixture.h"
#include "TabPromptMonitor.h"

#include <KvTyp/Testing/KvTypInputTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/User.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::KeywordAnswer;
using kvs::testing::gate::SampleToolWindow;
using kvs::testing::gate::TabManagerTest;
using kvs::testing::gate::TabPromptMonitor;
using Lines = std::vector<std::string>;

constexpr HRESULT kOtherAccepted = 0x4BA01;

Lines PrintedLines() {
  Lines texts;
  for (const auto& entry : kvs::testing::merged({"host.prompt"}))
    if (entry.kind == "print") texts.push_back(entry.text);
  return texts;
}

// Tabs A, B and C; A and B share a set, C has one of its own. Prompts go to the scripted monitor and
// the module's strings are its own.
class TabCommandsTest : public TabManagerTest {
 protected:
  void SetUp() override {
    TabManagerTest::SetUp();
    m_previousInstance = TheModuleState().instance;
    TheModuleState().instance = kTabsModule;
    kvs::gate::RegisterGateResources(kTabsModule);
    TabPromptMonitor::Install();
    kvs::testing::journal("host.prompt").clear();
  }
  void TearDown() override {
    TabPromptMonitor::Uninstall();
    kvs::gate::UnregisterGateResources(kTabsModule);
    TheModuleState().instance = m_previousInstance;
    TabManagerTest::TearDown();
  }
  void AddThreeTabs() {
    LoadAndAdd({{&m_a, u"A"}, {&m_b, u"B"}, {&m_c, u"C"}});
    Regroup();
  }
  // Back to A and B in one set, C in its own, every set shown and A active.
  void Regroup() {
    if (SetOf(m_b) != SetOf(m_a)) {
      ASSERT_EQ(gAcadTabManager.MovePaletteToSet(PaletteOf(m_b), SetOf(m_a)), S_OK);
    }
    if (SetOf(m_c) == SetOf(m_a)) {
      ASSERT_EQ(gAcadTabManager.SeparatePalette(PaletteOf(m_c)), S_OK);
    }
    ASSERT_NE(SetOf(m_a), SetOf(m_c));
    ASSERT_EQ(SetOf(m_a), SetOf(m_b));
    gAcadTabManager.ShowAllTabSets(true);
    SetOf(m_a)->SetActivePalette(PaletteOf(m_a));
  }
  static bool Shown(SampleToolWindow& window) { return ::IsWindowVisible(SetOf(window)->GetSafeHwnd()) != FALSE; }
  static void Hide(SampleToolWindow& window) { ASSERT_EQ(gAcadTabManager.ShowTab(&window, false), S_OK); }

  const HINSTANCE kTabsModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7AB5});
  HINSTANCE m_previousInstance = nullptr;
};

TEST_F(TabCommandsTest, TabsOffersTheTabsAndTogglesWhatIsChosen) {
  const std::string kHeader = "2;%d;-1;500/Show all/S;501/Hide all/H;1/A;2/B;3/C";
  const struct {
    const char* name;
    bool hideAB;  // the set of A and B hidden before the command
    KeywordAnswer answer;
    bool abShown, cShown;
    const char* active;  // the active palette of the set of A and B afterwards
  } cases[] = {
      {"all visible, hide all", false, {S_OK, 501, {}}, false, false, "A"},
      {"one hidden, show all", true, {S_OK, 500, {}}, true, true, "A"},
      {"a tab of a hidden set is shown and active", true, {S_OK, 2, {}}, true, true, "B"},
      {"a visible tab of a set of two hides the set", false, {S_OK, 1, {}}, false, true, "A"},
      {"a tab alone in its set", false, {kOtherAccepted, 3, {}}, true, false, "A"},
      {"the monitor's other accepted status", true, {kOtherAccepted, 500, {}}, true, true, "A"},
      {"an empty answer", false, {S_FALSE, 501, {}}, true, true, "A"},
      {"a failed prompt", false, {E_FAIL, 501, {}}, true, true, "A"},
      {"an unknown status", false, {0x4BA02, 501, {}}, true, true, "A"},
      {"no keyword", false, {S_OK, -1, u"x"}, true, true, "A"},
      {"number 0", false, {S_OK, 0, {}}, true, true, "A"},
      {"a number past the last tab", false, {S_OK, 4, {}}, true, true, "A"},
  };
  AddThreeTabs();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Regroup();
    if (c.hideAB) Hide(m_a);
    TabPromptMonitor::calls.clear();
    TabPromptMonitor::answers = {c.answer};

    ToggleTabSetsCommand(nullptr);

    char setup[80];
    std::snprintf(setup, sizeof setup, kHeader.c_str(), c.hideAB ? 500 : 501);
    EXPECT_EQ(TabPromptMonitor::calls,
              (Lines{"SetOptions null default", std::string("SetCommands 0x0 ") + setup, "Prompt Select tab to toggle"}));
    EXPECT_EQ(Shown(m_a), c.abShown);
    EXPECT_EQ(Shown(m_c), c.cShown);
    EXPECT_EQ(SetOf(m_a)->GetActivePalette(), PaletteOf(std::string(c.active) == "B" ? m_b : m_a));
    EXPECT_EQ(kvs::testing::kvtyp::liveEntityMonitors(), 0);
  }
}

TEST_F(TabCommandsTest, TabsWithoutTabsOrMonitorDoesNothing) {
  ToggleTabSetsCommand(nullptr);
  EXPECT_TRUE(TabPromptMonitor::calls.empty());

  AddThreeTabs();
  TabPromptMonitor::Uninstall();
  kvs::testing::kvtyp::setEntityMonitorAvailable(false);
  ASSERT_EQ(gpKvContext->GetEntityMonitor(), nullptr);
  ToggleTabSetsCommand(nullptr);
  ManagePaletteCommand(nullptr);
  EXPECT_TRUE(Shown(m_a) && Shown(m_c));
  EXPECT_TRUE(PrintedLines().empty());
}

TEST_F(TabCommandsTest, Tabs2ActsOnTheNamedPalette) {
  const std::string kName = "SetCommands 0x80 ";
  const std::string kOperations =
      "SetCommands 0x5 1;1;0\nHide\nHide\n;1\nShow\nShow\n;2\nJoin\nJoin\n;3\nsEparate\nsEparate";
  const std::string kSetName = "SetCommands 0x80 1;-1";
  const std::string kAskName = "Prompt Type palette name", kAskOperation = "Prompt Select operation",
                    kAskSet = "Prompt Type palette set name";
  using Check = std::function<void()>;
  const struct {
    const char* name;
    bool hideAB;
    std::vector<KeywordAnswer> answers;
    Lines asked;  // after SetOptions
    Lines printed;
    Check check;
  } cases[] = {
      {"no such palette", false,
       {{S_OK, -1, u"X"}, {S_OK, 0, {}}},
       {kName, kAskName},
       {"Palette \"X\" not found\n"},
       [this] { EXPECT_EQ(TabPromptMonitor::answers.size(), 1u); }},
      {"hide", false,
       {{S_OK, -1, u"B"}, {S_OK, 0, {}}},
       {kName, kAskName, kOperations, kAskOperation},
       {},
       [this] { EXPECT_TRUE(!Shown(m_a) && Shown(m_c)); }},
      {"show", true,
       {{S_OK, -1, u"B"}, {S_OK, 1, {}}},
       {kName, kAskName, kOperations, kAskOperation},
       {},
       [this] {
         EXPECT_TRUE(Shown(m_a));
         EXPECT_EQ(SetOf(m_b)->GetActivePalette(), PaletteOf(m_b));
       }},
      {"join another set", false,
       {{S_OK, -1, u"C"}, {S_OK, 2, {}}, {S_OK, -1, u"A"}},
       {kName, kAskName, kOperations, kAskOperation, kSetName, kAskSet},
       {},
       [this] { EXPECT_EQ(SetOf(m_c), SetOf(m_a)); }},
      {"join the set of its own name", false,
       {{S_OK, -1, u"C"}, {S_OK, 2, {}}, {S_OK, -1, u"C"}},
       {kName, kAskName, kOperations, kAskOperation, kSetName, kAskSet},
       {},
       [this] { EXPECT_NE(SetOf(m_c), SetOf(m_a)); }},
      {"join a set that does not exist", false,
       {{S_OK, -1, u"C"}, {S_OK, 2, {}}, {S_OK, -1, u"Z"}},
       {kName, kAskName, kOperations, kAskOperation, kSetName, kAskSet},
       {"Palette \"Z\" not found\n"},
       [this] { EXPECT_NE(SetOf(m_c), SetOf(m_a)); }},
      {"separate", false,
       {{S_OK, -1, u"B"}, {S_OK, 3, {}}},
       {kName, kAskName, kOperations, kAskOperation},
       {},
       [this] { EXPECT_NE(SetOf(m_b), SetOf(m_a)); }},
      {"no name", false,
       {{E_FAIL, -1, u"B"}, {S_OK, 3, {}}},
       {kName, kAskName},
       {},
       [this] { EXPECT_EQ(SetOf(m_b), SetOf(m_a)); }},
      {"no operation", false,
       {{S_OK, -1, u"B"}, {E_ABORT, 3, {}}},
       {kName, kAskName, kOperations, kAskOperation},
       {},
       [this] { EXPECT_EQ(SetOf(m_b), SetOf(m_a)); }},
      {"no set name", false,
       {{S_OK, -1, u"C"}, {S_OK, 2, {}}, {E_FAIL, -1, u"A"}},
       {kName, kAskName, kOperations, kAskOperation, kSetName, kAskSet},
       {},
       [this] { EXPECT_NE(SetOf(m_c), SetOf(m_a)); }},
      {"an operation that is no keyword", false,
       {{S_OK, -1, u"B"}, {S_OK, -1, u"Hide"}},
       {kName, kAskName, kOperations, kAskOperation},
       {},
       [this] { EXPECT_TRUE(Shown(m_a) && SetOf(m_b) == SetOf(m_a)); }},
  };
  AddThreeTabs();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Regroup();
    if (c.hideAB) Hide(m_a);
    TabPromptMonitor::calls.clear();
    TabPromptMonitor::answers.assign(c.answers.begin(), c.answers.end());
    kvs::testing::journal("host.prompt").clear();

    ManagePaletteCommand(nullptr);

    Lines expected{"SetOptions null default"};
    expected.insert(expected.end(), c.asked.begin(), c.asked.end());
    EXPECT_EQ(TabPromptMonitor::calls, expected);
    EXPECT_EQ(PrintedLines(), c.printed);
    c.check();
    EXPECT_EQ(kvs::testing::kvtyp::liveEntityMonitors(), 0);
  }
}

// The tab named first is removed while a later prompt waits: "Tabs2" looks it up again and prints the
// not-found line instead of acting on a palette that is gone. Each case starts where the one before left.
TEST_F(TabCommandsTest, Tabs2LooksThePaletteUpAgainAfterItsPrompts) {
  const auto remove = [](SampleToolWindow* window) {
    return [window] { EXPECT_EQ(gAcadTabManager.RemoveTab(window), S_OK); };
  };
  const struct {
    const char* name;
    std::vector<KeywordAnswer> answers;
    SampleToolWindow* removed;
    std::string printed;
    int tabsLeft;
  } cases[] = {
      {"separate, B removed while the operation is asked",
       {{S_OK, -1, u"B"}, {S_OK, 3, {}, remove(&m_b)}},
       &m_b,
       "Palette \"B\" not found\n",
       2},
      {"join, C removed while the set is asked",
       {{S_OK, -1, u"C"}, {S_OK, 2, {}}, {S_OK, -1, u"A", remove(&m_c)}},
       &m_c,
       "Palette \"C\" not found\n",
       1},
  };
  AddThreeTabs();
  KvPaletteSet* first = SetOf(m_a);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TabPromptMonitor::answers.assign(c.answers.begin(), c.answers.end());
    kvs::testing::journal("host.prompt").clear();

    ManagePaletteCommand(nullptr);

    EXPECT_EQ(PrintedLines(), Lines{c.printed});
    EXPECT_EQ(gAcadTabManager.GetTabCount(), c.tabsLeft);
    EXPECT_EQ(SetOf(m_a), first);
    EXPECT_EQ(first->GetPaletteCount(), 1);
    EXPECT_EQ(c.removed->refs(), 1);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
