// Toolbars of the module's menu groups and the support path over a scripted automation model: matching
// by name and tag string, the status of the last toolbar examined, groups not loaded, floating, and each
// automation member failing.
#include "GateHostFixture.h"
#include "KVSHostGate/KvShowToolbar.h"

#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using kvs::testing::host::AutomationToolbar;
using kvs::testing::host::addMenuGroup;
using kvs::testing::host::menuGroupToolbars;

// Runs the toolbar and support-path procedures against a scripted automation model and checks
// three things: the status returned, the state left in the model and the error lines logged. A
// test names the module's menu group through the context, adds groups with toolbars, calls the
// procedure and reads visibility back by group index. Failures are injected by member name and
// key, and are cleared after the call so that they do not reach the next one. Groups and log lines
// pile up within a test, so looped cases use their own group names or compare only the lines added
// since the case began.
constexpr char16_t kMenu[] = u"Kv_Menu";

AutomationToolbar Toolbar(const char16_t* name, const char16_t* tag, bool visible = false) {
  AutomationToolbar toolbar;
  toolbar.name = name;
  toolbar.tagString = tag;
  toolbar.visible = visible;
  return toolbar;
}

// Reads the model afresh on each call, in toolbar order, so it shows the state at that moment. The
// index is the one addMenuGroup answered, starting at 0.
std::vector<bool> Visibility(int group) {
  std::vector<bool> visible;
  for (const AutomationToolbar& toolbar : menuGroupToolbars(group)) visible.push_back(toolbar.visible);
  return visible;
}

class ShowToolbarTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // The context's text has a blank while the groups are registered as Kv_Menu: the module looks
    // for the name with an underscore in its place.
    kvs::testing::kvtyp::context().setName(61, u"Kv Menu");
  }
  // The error lines logged under the source "AcadMenu", in order.
  std::vector<std::string> Logged() const {
    std::vector<std::string> lines;
    for (const auto& record : m_monitor.records())
      if (record.file == "AcadMenu" && record.text.rfind(u"ERROR", 0) == 0)
        lines.push_back(kvs::testing::text(record.text));
    return lines;
  }
  // Matches any part of a line, so callers may leave out the leading error code.
  bool LoggedWith(const std::string& part) const {
    const auto lines = Logged();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

// The walk goes on after a match, and each toolbar examined replaces the status. With TbA and TbB,
// asking for "TBA" shows the first and still answers E_INVALIDARG, because TbB came last and did
// not match. Letter case does not matter.
TEST_F(ShowToolbarTest, MatchesByNameOrTagAndAnswersTheLastToolbarsStatus) {
  const struct {
    const char16_t* text;
    bool byName;
    HRESULT answer;
    std::vector<bool> visible;
  } cases[] = {
      {u"tbb", true, S_OK, {false, true}},                 // the last toolbar matches
      {u"TBA", true, E_INVALIDARG, {true, false}},         // A shown, then B does not match
      {u"id_b", false, S_OK, {false, true}},               // by tag string
      {u"TbB", false, E_INVALIDARG, {false, false}},       // a name is no tag string
      {u"Nothing", true, E_INVALIDARG, {false, false}},    // no match changes nothing
  };
  // Appended as a single digit, so the five cases use the groups Kv_Menu_0 to Kv_Menu_4.
  int n = 0;
  for (const auto& c : cases) {
    // A group of its own per case: the module's group name changes with the context's text.
    const std::u16string suffix = std::u16string(1, static_cast<char16_t>(u'0' + n++));
    kvs::testing::kvtyp::context().setName(61, (u"Kv Menu " + suffix).c_str());
    const int group = addMenuGroup(u"Kv_Menu_" + suffix, {Toolbar(u"TbA", u"ID_A"), Toolbar(u"TbB", u"ID_B")});
    EXPECT_EQ(KvShowToolbar(c.text, true, c.byName, false), c.answer) << kvs::testing::text(c.text);
    // Visibility is checked whatever the status was, since a call that answers E_INVALIDARG may
    // still have shown a toolbar.
    EXPECT_EQ(Visibility(group), c.visible) << kvs::testing::text(c.text);
  }
  // A text that matches nothing is reported only through the status, not as a logged error.
  EXPECT_TRUE(Logged().empty());
  const auto traces = m_monitor.texts();
  EXPECT_NE(std::find(traces.begin(), traces.end(), u"MenuName:Kv_Menu_0"), traces.end());
}

TEST_F(ShowToolbarTest, GroupNotLoadedTwoGroupsAndFloating) {
  // Only a foreign group is loaded at this point, although its toolbar has the name asked for; the
  // group's name has to match as well.
  addMenuGroup(u"Other", {Toolbar(u"TbA", u"ID_A")});
  EXPECT_EQ(KvShowToolbar(u"TbA", false, true, false), S_FALSE) << "hiding in a group not loaded";
  // Has to stand before the next call, which logs the one line expected below.
  EXPECT_TRUE(Logged().empty());
  EXPECT_EQ(KvShowToolbar(u"TbA", true, true, false), E_FAIL) << "showing in a group not loaded";
  EXPECT_EQ(Logged(), std::vector<std::string>{"ERROR 'KvShowToolbar() failed'"});
  EXPECT_EQ(Visibility(0), std::vector<bool>{false});

  AutomationToolbar placed = Toolbar(u"TbA", u"ID_A");
  placed.left = 40;
  placed.top = 70;
  // Group names are compared without regard to case, so "kv_menu" and "Kv_Menu" both count as the
  // module's group and both are walked.
  const int first = addMenuGroup(u"kv_menu", {placed});
  const int second = addMenuGroup(kMenu, {Toolbar(u"TbA", u"ID_A", true)});
  // The last argument asks for floating. It takes effect in the first group, where the toolbar is
  // hidden, and not in the second, where it is already shown.
  EXPECT_EQ(KvShowToolbar(u"TbA", true, true, true), S_OK);
  const AutomationToolbar floated = menuGroupToolbars(first)[0];
  EXPECT_TRUE(floated.visible && floated.floating) << "a hidden toolbar is floated before it is shown";
  // The toolbar floats at the position it already had, 40 and 70, in one row.
  EXPECT_EQ(floated.left, 40);
  EXPECT_EQ(floated.top, 70);
  EXPECT_EQ(floated.floatRows, 1);
  EXPECT_TRUE(menuGroupToolbars(second)[0].visible);
  EXPECT_FALSE(menuGroupToolbars(second)[0].floating) << "a shown toolbar is not floated";
  EXPECT_EQ(Visibility(0), std::vector<bool>{false}) << "another group is left alone";

  // Takes no toolbar name: it sets the toolbars of both matching groups and passes over "Other".
  EXPECT_EQ(KvShowAllToolbars(false), S_OK);
  EXPECT_EQ(Visibility(first), std::vector<bool>{false});
  EXPECT_EQ(Visibility(second), std::vector<bool>{false});
  EXPECT_EQ(KvShowAllToolbars(true), S_OK);
  EXPECT_EQ(Visibility(second), std::vector<bool>{true});
}

TEST_F(ShowToolbarTest, VisibilityOfTheFirstMatchInEachGroup) {
  const int group = addMenuGroup(kMenu, {Toolbar(u"TbA", u"ID_A", true), Toolbar(u"TbA", u"ID_B", false)});
  // Both toolbars are named TbA, the first shown and the second hidden; true proves that the
  // search within a group stops at the first.
  EXPECT_TRUE(KvGetToolbarVisible(u"tba", true)) << "the first match answers";
  EXPECT_FALSE(KvGetToolbarVisible(u"ID_B", false));
  // False means hidden as well as not found; the caller cannot tell the two apart.
  EXPECT_FALSE(KvGetToolbarVisible(u"Missing", true));
  // A second group of the same name with a hidden TbA turns the earlier true into false, because
  // the search continues through the groups and the last match found decides.
  addMenuGroup(kMenu, {Toolbar(u"TbA", u"ID_A", false)});
  EXPECT_FALSE(KvGetToolbarVisible(u"TbA", true)) << "a later group of the name answers again";
  // Asking for visibility changes nothing in the model.
  EXPECT_EQ(Visibility(group), (std::vector<bool>{true, false}));
  EXPECT_TRUE(Logged().empty());
}

// One member of the model fails: the step's own line, then the operation's failure text for a step that
// ends it; a skipping step logs and the walk goes on.
TEST_F(ShowToolbarTest, EachFailingMemberIsLoggedWithItsStep) {
  // A failing step marked ERRTHROW2 ends the operation and adds the closing line; one marked
  // ERRCONTINUE2 only skips the item. If the second toolbar cannot be fetched, the first is
  // already shown, the answer is E_FAIL from the last step, and no closing line follows. If the
  // first toolbar's name cannot be read, the second still matches and the answer is S_OK.
  const struct {
    const char* member;
    const char* key;
    int nth;  // negative: counted from the case's own group (earlier cases' groups come first)
    HRESULT answer;
    const char* step;  // null: no step text
    bool ends;
    std::vector<bool> visible;
  } cases[] = {
      {"Application", "Application", 1, E_FAIL, nullptr, true, {false, false}},
      {"MenuGroups", "Application", 1, E_FAIL, "ERRTHROW2 marco, expr:pAcad.p->get_MenuGroups(&pMenuGroups.p) ", true, {false, false}},
      {"Count", "MenuGroups", 1, E_FAIL, "ERRTHROW2 marco, expr:pMenuGroups.p->get_Count(&lGroupsCount) ", true, {false, false}},
      {"Item", "MenuGroups", -2, S_OK, "ERRCONTINUE2 marco, expr:pMenuGroups.p->Item(_variant_t(i, VT_I4), &pMenuGroup.p) ", false, {false, false}},
      {"Name", "MenuGroup", -1, S_OK, "ERRCONTINUE2 marco, expr:pMenuGroup.p->get_Name(&bstrName) ", false, {false, false}},
      {"Toolbars", "MenuGroup", 1, E_FAIL, "ERRTHROW2 marco, expr:pMenuGroup.p->get_Toolbars(&pToolbars.p) ", true, {false, false}},
      {"Count", "Toolbars", 1, E_FAIL, "ERRTHROW2 marco, expr:pToolbars.p->get_Count(&lCount) ", true, {false, false}},
      {"Item", "Toolbars", 2, E_FAIL, "ERRCONTINUE2 marco, expr:pToolbars.p->Item(_variant_t(j, VT_I4), &pToolbar) ", false, {true, false}},
      {"Name", "Toolbar", 1, S_OK, "ERRCONTINUE2 marco, expr:pToolbar.p->get_Name(&bstrName) ", false, {false, true}},
      {"Visible", "Toolbar.put", 1, E_FAIL, "ERRTHROW2 marco, expr:pToolbar.p->put_Visible(bShow ? VARIANT_TRUE : VARIANT_FALSE) ", true, {false, false}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::u16string suffix = std::u16string(1, static_cast<char16_t>(u'A' + n++));
    kvs::testing::kvtyp::context().setName(61, (u"Kv Menu " + suffix).c_str());
    // Both toolbars are named alike, so a skipped first toolbar leaves the second to match.
    const int group = addMenuGroup(u"Kv_Menu_" + suffix, {Toolbar(u"Tb", u"A"), Toolbar(u"Tb", u"B")});
    // The log keeps the lines of earlier cases, so its length is noted here and only what follows
    // it is compared.
    const std::size_t before = Logged().size();
    // A negative entry is added to the group's index: for the "Name" case the group has index 4,
    // so -1 gives 4 + 1 = 5, the fifth name read and the first that concerns this case's group.
    const int nth = c.nth < 0 ? group - c.nth : c.nth;
    // The key separates members that share a name, such as Count of the menu groups and Count of
    // the toolbars.
    kvs::testing::faults().failNth(std::string("host.automation.") + c.member, nth, 0, c.key);
    EXPECT_EQ(KvShowToolbar(u"Tb", true, true, false), c.answer) << c.member << " " << c.key;
    kvs::testing::faults().clear();
    const auto all = Logged();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    std::vector<std::string> expected;
    // 80004005 is E_FAIL in hexadecimal, the result the injected failure returns.
    if (c.step) expected.push_back("ERROR(80004005) '" + std::string(c.step) + "'");
    if (c.ends) expected.push_back("ERROR 'KvShowToolbar() failed'");
    EXPECT_EQ(lines, expected) << c.member << " " << c.key;
    EXPECT_EQ(Visibility(group), c.visible) << c.member;
  }
}

TEST_F(ShowToolbarTest, ShowAllAndVisibleFailures) {
  const int group = addMenuGroup(kMenu, {Toolbar(u"TbA", u"ID_A"), Toolbar(u"TbB", u"ID_B")});
  // Only the first write fails. Here that skips the toolbar, whereas in KvShowToolbar a failed
  // write ends the whole operation.
  kvs::testing::faults().failNth("host.automation.Visible", 1, 0, "Toolbar.put");
  EXPECT_EQ(KvShowAllToolbars(true), S_OK) << "the last toolbar's status";
  kvs::testing::faults().clear();
  EXPECT_EQ(Visibility(group), (std::vector<bool>{false, true})) << "the failed toolbar is skipped";
  EXPECT_TRUE(LoggedWith("ERRCONTINUE2 marco, expr:pToolbar.p->put_Visible(bShow ? VARIANT_TRUE : VARIANT_FALSE) "));

  kvs::testing::faults().failAlways("host.automation.Count", 0, "MenuGroups");
  EXPECT_EQ(KvShowAllToolbars(true), E_FAIL);
  // TbB is shown at this point, so false comes from the failed count; the same question answers
  // true once the fault is cleared.
  EXPECT_FALSE(KvGetToolbarVisible(u"TbB", true));
  kvs::testing::faults().clear();
  EXPECT_TRUE(LoggedWith("'KvShowAllToolbars() failed'"));
  EXPECT_TRUE(LoggedWith("'KvGetToolbarVisible() failed'"));

  EXPECT_TRUE(KvGetToolbarVisible(u"TbB", true));
  // The key "Toolbar" hits reading the property, while "Toolbar.put" above hits writing it.
  kvs::testing::faults().failAlways("host.automation.Visible", 0, "Toolbar");
  EXPECT_FALSE(KvGetToolbarVisible(u"TbB", true));
  kvs::testing::faults().clear();
  EXPECT_TRUE(LoggedWith("ERROR(80004005) 'ERRTHROW2 marco, expr:pToolbar.p->get_Visible(&b) '"));
}

// Derives from the toolbar fixture to reuse its log helpers; the folder to add comes from the
// context's text 7.
class SupportPathTest : public ShowToolbarTest {};

// Trailing backslashes are removed before the folder is compared and appended: "C:\Kv\Bin\\" is
// added as "C:\Kv\Bin" after a semicolon. A path that already holds the folder stays as it is.
TEST_F(SupportPathTest, FolderAppendedOnceWithoutTrailingBackslashes) {
  const struct {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* after;
  } cases[] = {
      {u"C:\\Host\\Support", u"C:\\Kv\\Bin\\\\", u"C:\\Host\\Support;C:\\Kv\\Bin"},
      {u"C:\\Host;C:\\Kv\\Bin2", u"C:\\Kv\\Bin\\", u"C:\\Host;C:\\Kv\\Bin2"},  // inside a longer entry
      {u"C:\\Kv\\Bin", u"C:\\Kv\\Bin", u"C:\\Kv\\Bin"},
  };
  for (const auto& c : cases) {
    kvs::testing::host::setSupportPath(c.path);
    kvs::testing::kvtyp::context().setName(7, c.folder);
    // Emptied for each case so that the calls inspected below belong to this one call.
    kvs::testing::journal("host.automation").clear();
    EXPECT_EQ(AddSupportPath(), S_OK);
    EXPECT_EQ(kvs::testing::host::supportPath(), c.after);
    const auto calls = kvs::testing::journal("host.automation").lines();
    const bool written = std::any_of(calls.begin(), calls.end(),
                                     [](const std::string& l) { return l.rfind("put_SupportPath", 0) == 0; });
    // The property may be written only when the path changes; writing back an identical text would
    // leave the path right but fail here.
    EXPECT_EQ(written, std::u16string(c.path) != c.after) << kvs::testing::text(c.path);
  }
}

// Whichever step fails, the answer is E_FAIL and the path stays as it was, so it is set only once
// before the loop. Unlike the toolbar procedures, no closing failure line is logged, and a missing
// application logs nothing at all.
TEST_F(SupportPathTest, EachFailingMemberAnswersFail) {
  const struct {
    const char* member;
    const char* key;
    const char* step;
  } cases[] = {
      {"Application", "Application", nullptr},
      {"Preferences", "Application", "ERRTHROW2 marco, expr:pAcad.p->get_Preferences(&pPreferences.p) "},
      {"Files", "Preferences", "ERRTHROW2 marco, expr:pPreferences.p->get_Files(&pFiles.p) "},
      {"SupportPath", "Files", "ERRTHROW2 marco, expr:pFiles.p->get_SupportPath(&bstrName) "},
      {"SupportPath", "Files.put", "ERRTHROW2 marco, expr:pFiles.p->put_SupportPath(stNewPrefs) "},
  };
  kvs::testing::host::setSupportPath(u"C:\\Host");
  kvs::testing::kvtyp::context().setName(7, u"C:\\Kv\\");
  for (const auto& c : cases) {
    const std::size_t before = Logged().size();
    kvs::testing::faults().failAlways(std::string("host.automation.") + c.member, 0, c.key);
    EXPECT_EQ(AddSupportPath(), E_FAIL) << c.member;
    kvs::testing::faults().clear();
    const auto all = Logged();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    std::vector<std::string> expected;
    if (c.step) expected.push_back("ERROR(80004005) '" + std::string(c.step) + "'");
    EXPECT_EQ(lines, expected) << c.member;
    EXPECT_EQ(kvs::testing::host::supportPath(), u"C:\\Host");
  }
  kvs::testing::kvtyp::context().setName(7, u"");
  EXPECT_EQ(AddSupportPath(), S_OK);
  EXPECT_EQ(kvs::testing::host::supportPath(), u"C:\\Host") << "an empty folder is on every path";
}

}  // namespace KVS_UNITY_ID
}  // namespace
