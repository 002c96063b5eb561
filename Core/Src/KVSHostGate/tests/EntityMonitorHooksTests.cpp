// The entity monitors' thread hooks as the system runs them: the highlighted menu item, the keys that
// end it, the dynamic-input clicks, and every message passed on.
#include "EntityMonitorTesting.h"

#include <Host/Testing/EditorWindows.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace host = kvs::testing::host;
using kvs::standin::ToUtf8;

// Counts the messages an older hook of each type still sees.
int gPassedOn = 0;
LRESULT CountingHook(int code, WPARAM wParam, LPARAM lParam) {
  ++gPassedOn;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class EntityMonitorHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(host::openDocument(), nullptr);
    gPassedOn = 0;
    for (int type : {WH_MSGFILTER, WH_KEYBOARD, WH_MOUSE}) {
      m_counters.push_back(SetWindowsHookExW(type, &CountingHook, nullptr, GetCurrentThreadId()));
      ASSERT_TRUE(InstallEntityMonitorHook(type));
    }
    EXPECT_FALSE(InstallEntityMonitorHook(WH_KEYBOARD));  // one of each type
    gCapturedMenuText = u"before";
    gCapturedDynamicInputText = u"before";
  }
  void TearDown() override {
    for (int type : {WH_MSGFILTER, WH_KEYBOARD, WH_MOUSE}) RemoveEntityMonitorHook(type);
    for (HHOOK hook : m_counters) UnhookWindowsHookEx(hook);
    gCapturedMenuText.Empty();
    gCapturedDynamicInputText.Empty();
    EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), std::vector<std::string>());
  }
  static std::string Menu() { return ToUtf8(gCapturedMenuText.GetString()); }
  static std::string DynInput() { return ToUtf8(gCapturedDynamicInputText.GetString()); }

  std::vector<HHOOK> m_counters;
};

TEST_F(EntityMonitorHooks, MenuSelectionKeepsAPlainItemsText) {
  HMENU menu = CreatePopupMenu();
  HMENU submenu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 7, u"show all S");
  AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), u"More");
  const struct {
    const char* name;
    int code;
    UINT message;
    WORD item;
    WORD flags;
    const char* kept;
  } cases[] = {
      {"plain item", MSGF_MENU, WM_MENUSELECT, 7, MF_HILITE | MF_MOUSESELECT, "show all S"},
      {"item opening a submenu", MSGF_MENU, WM_MENUSELECT, 1, MF_HILITE | MF_MOUSESELECT | MF_POPUP,
       "before"},
      {"outside a menu", MSGF_DIALOGBOX, WM_MENUSELECT, 7, MF_HILITE, "before"},
      {"another message", MSGF_MENU, WM_KEYDOWN, 7, 0, "before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gCapturedMenuText = u"before";
    gPassedOn = 0;
    MSG message{adsw_acadMainWnd(), c.message, MAKEWPARAM(c.item, c.flags), reinterpret_cast<LPARAM>(menu), 0,
                POINT{0, 0}};
    EXPECT_FALSE(kvs::testing::deliverMsgFilter(message, c.code));
    EXPECT_EQ(Menu(), c.kept);
    EXPECT_EQ(gPassedOn, 1);
  }
  DestroyMenu(menu);
  DestroyMenu(submenu);
}

TEST_F(EntityMonitorHooks, KeysOtherThanEnterForgetTheMenuText) {
  const struct {
    const char* name;
    WPARAM key;
    bool down;
    const char* kept;
  } cases[] = {
      {"Enter down", VK_RETURN, true, "show"}, {"Enter up", VK_RETURN, false, "show"},
      {"letter down", 'A', true, ""},          {"digit up", '1', false, ""},
      {"Escape", VK_ESCAPE, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gCapturedMenuText = u"show";
    gPassedOn = 0;
    kvs::testing::journal("win.msg").clear();
    EXPECT_FALSE(kvs::testing::deliverKeyboard(c.key, c.down, 0, host::commandLineWindow()));
    EXPECT_EQ(Menu(), c.kept);
    EXPECT_EQ(gPassedOn, 1);
  }
}

TEST_F(EntityMonitorHooks, DynamicInputClicksKeepTheControlsText) {
  const std::u16string longText(200, u'x');
  HWND show = host::dynInputControl(u"Show");
  HWND longControl = host::dynInputControl(longText);
  const struct {
    const char* name;
    UINT message;
    HWND window;
    std::string kept;
  } cases[] = {
      {"click", WM_LBUTTONDOWN, show, "Show"},
      {"long text cut at 128", WM_LBUTTONDOWN, longControl, std::string(128, 'x')},
      {"move over a control", WM_MOUSEMOVE, show, ""},
      {"button up", WM_LBUTTONUP, show, "before"},
      {"click on another window", WM_LBUTTONDOWN, host::commandLineWindow(), "before"},
      {"click on the dynamic-input window itself", WM_LBUTTONDOWN, host::dynInputWindow(), "before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gCapturedDynamicInputText = u"before";
    gPassedOn = 0;
    EXPECT_FALSE(kvs::testing::deliverMouse(c.message, c.window, POINT{0, 0}));
    EXPECT_EQ(DynInput(), c.kept);
    EXPECT_EQ(gPassedOn, 1);
  }
}

}  // namespace
