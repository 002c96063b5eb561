// Tests of the key state, what the hooks see of keys, mice, menus and posted keys, the virtual-key map,
// the window tree lookups and popup menus.
#include <Windows/Kernel.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kvs::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
namespace KVS_UNITY_ID {

// Sends simulated keys, mouse clicks and posted messages through installed hooks and a window
// procedure, and checks who sees them and in which order. The hook procedures and Logging append
// to the one g_log, so a single list comparison shows both the content and the sequence.
// g_swallowKeys turns KeyboardHook from passing keys on to dropping them. The Keys fixture resets
// the log and that switch before each of its tests. The tests outside the fixture install no hook
// and check return values directly.
std::vector<std::string> g_log;
bool g_swallowKeys = false;
// Holds the struct from the last mouse hook call. SetUp leaves it and g_filtered alone, so a test
// may read them only after its own delivery.
MOUSEHOOKSTRUCT g_mouse{};
MSG g_filtered{};

LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  // The key state is read inside the hook, so "held" proves that the state table was updated
  // before the hook ran. A press of Return with Alt gives "hook 13 down alt held", its release
  // "hook 13 up".
  g_log.push_back("hook " + std::to_string(wParam) + (lParam & KF_UP_BIT ? " up" : " down") +
                  (lParam & KF_ALTDOWN_BIT ? " alt" : "") + (GetKeyState(static_cast<int>(wParam)) < 0 ? " held" : ""));
  // A nonzero result, returned without calling the next hook, drops the key, so Logging gets no
  // message for it.
  if (g_swallowKeys) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  // For WH_MOUSE, lParam points to a MOUSEHOOKSTRUCT. It is copied because the test looks at it
  // after the hook has returned.
  g_mouse = *reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  g_log.push_back("mouse " + std::to_string(wParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
LRESULT MsgFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  g_filtered = *reinterpret_cast<const MSG*>(lParam);
  g_log.push_back("filter " + std::to_string(code));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Procedure of each window that Make creates. Logged messages still go on to DefWindowProcW, so
// logging does not change how a message is handled.
LRESULT Logging(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP)
    g_log.push_back(std::string(message == WM_KEYDOWN ? "window down " : "window up ") + std::to_string(wParam));
  if (message == WM_LBUTTONDOWN)
    g_log.push_back("window click " + std::to_string(LOWORD(lParam)) + "," + std::to_string(HIWORD(lParam)));
  return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the class on each call and ignores the result, since several tests reuse a class name
// and creation needs only that the class exists. The position 10,20 counts from the parent for a
// child and from the screen for a top-level window.
HWND Make(const char16_t* className, const char16_t* text, HWND parent) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Logging;
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, className, text, parent ? WS_CHILD : 0, 10, 20, 200, 100, parent, nullptr, nullptr,
                         nullptr);
}

// Installs a hook for the test and removes it at the end of the scope.
struct ScopedHook {
  HHOOK handle;
  // A null module goes with a hook limited to one thread, here the calling one, so the procedure
  // can live in the test program itself.
  ScopedHook(int type, HOOKPROC procedure) : handle(SetWindowsHookExW(type, procedure, nullptr, GetCurrentThreadId())) {}
  ~ScopedHook() { UnhookWindowsHookEx(handle); }
};

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_swallowKeys = false;
  }
};


TEST_F(Keys, KeyStateRunsFromDownToUpAndFollowsTheModifiers) {
  EXPECT_EQ(GetKeyState('5'), 0);
  // The third argument is the full set of modifiers held during the event, not a change to it.
  // Shift and Control go down here although no event of their own is sent.
  deliverKeyboard('5', true, kModShift | kModControl);
  // The sign bit of the state means "down", so a held key is negative and a released one is zero
  // or positive.
  EXPECT_LT(GetKeyState('5'), 0);
  EXPECT_LT(GetKeyState(static_cast<int>(VK_SHIFT)), 0);
  EXPECT_LT(GetKeyState(static_cast<int>(VK_CONTROL)), 0);
  EXPECT_GE(GetKeyState(static_cast<int>(VK_MENU)), 0);
  deliverKeyboard('5', false, kModShift);
  EXPECT_GE(GetKeyState('5'), 0);
  EXPECT_LT(GetKeyState(static_cast<int>(VK_SHIFT)), 0);
  EXPECT_GE(GetKeyState(static_cast<int>(VK_CONTROL)), 0) << "released with the event that no longer holds it";
  EXPECT_EQ(GetKeyState('5') & 1, 1) << "toggled by the press";
  // The reset clears the toggle bit as well, so '5' goes from 1 back to exactly 0; a check for
  // "not negative" would miss a toggle left behind.
  resetAll();
  EXPECT_EQ(GetKeyState(static_cast<int>(VK_SHIFT)), 0);
  EXPECT_EQ(GetKeyState('5'), 0);
}

TEST_F(Keys, KeyboardHookSeesTheKeyAndItsFlagsBeforeTheFocusWindow) {
  HWND window = Make(u"KeyTarget", u"", nullptr);
  ScopedHook hook(WH_KEYBOARD, KeyboardHook);
  // The result tells whether a hook swallowed the key: false here, true for '7' below. Later calls
  // name no window and go to the focus set by this one.
  EXPECT_FALSE(deliverKeyboard(VK_RETURN, true, kModAlt, window));
  EXPECT_EQ(GetFocus(), window) << "the event's window gets the focus first";
  EXPECT_FALSE(deliverKeyboard(VK_RETURN, false, 0));
  g_swallowKeys = true;
  EXPECT_TRUE(deliverKeyboard('7', true, 0));
  // 13 is VK_RETURN and 55 is '7'. The swallowed '7' has a hook entry but no "window down 55"
  // after it.
  EXPECT_THAT(g_log, ElementsAre("hook 13 down alt held", "window down 13", "hook 13 up", "window up 13", "hook 55 down held"));
  std::vector<std::string> delivered;
  for (const JournalEntry& entry : journal("win.msg").entries())
    if (entry.kind.rfind("WM_KEY", 0) == 0) delivered.push_back(entry.kind + " " + entry.text);
  EXPECT_THAT(delivered, ElementsAre("WM_KEYDOWN KeyTarget 0x0D", "WM_KEYUP KeyTarget 0x0D"));
}

TEST_F(Keys, PostedKeysPassTheKeyboardHooksWhenRetrieved) {
  HWND window = Make(u"KeyTarget", u"", nullptr);
  ScopedHook hook(WH_KEYBOARD, KeyboardHook);
  // Posting only queues the message. The hook runs when the message is taken out, and with lParam
  // 0 it sees neither the up nor the Alt bit.
  ASSERT_TRUE(PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0));
  EXPECT_THAT(g_log, IsEmpty()) << "nothing before the queue drains";
  kvs::standin::PumpMessages();
  EXPECT_THAT(g_log, ElementsAre("hook 27 down held", "window down 27"));
  // A swallowed posted key is dropped; the messages behind it still arrive.
  g_log.clear();
  g_swallowKeys = true;
  PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2));
  // Two messages were queued, but the count is 1: the click is dispatched and the swallowed key is
  // not counted.
  EXPECT_EQ(kvs::standin::PumpMessages(), 1);
  EXPECT_THAT(g_log, ElementsAre("hook 13 down held", "window click 1,2"));
  MSG peeked{};
  PostMessageW(window, WM_KEYUP, VK_RETURN, KF_UP_BIT);
  EXPECT_TRUE(PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(g_log.size(), 2u) << "a peek that leaves the message runs no hook";
  // Takes out the key-up that the peek left behind, so that it does not stay in the queue after
  // the test.
  kvs::standin::PumpMessages();
}

TEST_F(Keys, MouseAndMessageFilterHooksSeeWhatWindowsGivesThem) {
  HWND parent = Make(u"MouseParent", u"", nullptr);  // at 10,20 on the screen
  HWND control = Make(u"MouseControl", u"Item", parent);  // at 10,20 in the parent
  ScopedHook mouse(WH_MOUSE, MouseHook);
  ScopedHook filter(WH_MSGFILTER, MsgFilterHook);
  // The hook gets the screen point 25,45, the window gets client coordinates. The control's origin
  // is 10+10, 20+20 = 20,40, so Logging writes "window click 5,5".
  EXPECT_FALSE(deliverMouse(WM_LBUTTONDOWN, control, POINT{25, 45}));
  EXPECT_EQ(g_mouse.hwnd, control);
  EXPECT_EQ(g_mouse.pt.x, 25);
  EXPECT_EQ(g_mouse.pt.y, 45);
  EXPECT_EQ(g_mouse.wHitTestCode, static_cast<UINT>(HTCLIENT));
  // The command id sits in the low word of wParam and the flags, here 0, in the high word, which
  // is why the check below takes LOWORD.
  MSG select{parent, WM_MENUSELECT, MAKEWPARAM(42, 0), 0, 0, {0, 0}};
  EXPECT_FALSE(deliverMsgFilter(select, MSGF_MENU));
  EXPECT_EQ(g_filtered.message, WM_MENUSELECT);
  EXPECT_EQ(LOWORD(g_filtered.wParam), 42);
  EXPECT_THAT(g_log, ElementsAre("mouse 513", "window click 5,5", "filter 2"));
}

TEST(VirtualKeys, MapToTheirCharacters) {
  struct Row {
    WPARAM key;
    UINT character;
  };
  // Numpad digits give the same characters as the digit row, and keys without a character, such as
  // Shift, give 0.
  for (const Row& row : {Row{'0', '0'}, Row{'9', '9'}, Row{'K', 'K'}, Row{VK_NUMPAD0, '0'}, Row{VK_NUMPAD9, '9'},
                         Row{VK_DECIMAL, '.'}, Row{VK_OEM_PERIOD, '.'}, Row{VK_RETURN, '\r'}, Row{VK_ESCAPE, 0x1B},
                         Row{VK_TAB, '\t'}, Row{VK_SHIFT, 0}, Row{VK_CONTROL, 0}, Row{VK_MENU, 0}})
    EXPECT_EQ(MapVirtualKeyW(static_cast<UINT>(row.key), MAPVK_VK_TO_CHAR), row.character) << "key " << row.key;
  EXPECT_EQ(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC), 0x01u);
  EXPECT_EQ(MapVirtualKeyW('A', 99), 0u) << "an unknown map type";
}

TEST(WindowTree, ParentsChildrenAndLookupsByClassAndText) {
  // Builds main with the children first, second and other, and inner below second. The stranger
  // shares main's class but is a separate top-level window, so only the text can tell the two
  // apart. The lookups below rely on siblings being searched in creation order.
  HWND main = Make(u"TreeMain", u"Main", nullptr);
  HWND first = Make(u"TreePane", u"One", main);
  HWND second = Make(u"TreePane", u"Two", main);
  HWND other = Make(u"TreeOther", u"", main);
  HWND inner = Make(u"TreeItem", u"Deep", second);
  HWND stranger = Make(u"TreeMain", u"Else", nullptr);
  EXPECT_EQ(GetParent(inner), second);
  EXPECT_TRUE(IsChild(main, inner)) << "a grandchild";
  EXPECT_TRUE(IsChild(second, inner));
  EXPECT_FALSE(IsChild(first, inner));
  EXPECT_FALSE(IsChild(main, main));
  EXPECT_FALSE(IsChild(stranger, inner));
  EXPECT_FALSE(IsChild(main, reinterpret_cast<HWND>(0x5)));
  WCHAR text[8] = {};
  EXPECT_EQ(GetWindowTextW(inner, text, 8), 4);
  EXPECT_EQ(std::u16string(text), u"Deep") << "the creation text is kept";

  EXPECT_EQ(FindWindowExW(main, nullptr, u"treepane", nullptr), first) << "class ignoring case";
  // The search begins after the given child: from first it reaches second, and from second no
  // TreePane is left.
  EXPECT_EQ(FindWindowExW(main, first, u"TreePane", nullptr), second);
  EXPECT_EQ(FindWindowExW(main, second, u"TreePane", nullptr), nullptr);
  EXPECT_EQ(FindWindowExW(main, nullptr, u"TreePane", u"Two"), second);
  // A null class matches any class, but an empty text is a real condition, unlike a null one. Only
  // other has no text.
  EXPECT_EQ(FindWindowExW(main, nullptr, nullptr, u""), other);
  EXPECT_EQ(FindWindowExW(main, nullptr, u"TreeItem", nullptr), nullptr) << "children only, not grandchildren";
  EXPECT_EQ(FindWindowExW(main, inner, nullptr, nullptr), nullptr) << "the start is no child of the parent";
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, u"TreeMain", u"Else"), stranger) << "null parent: top-level windows";
  EXPECT_EQ(FindWindowExW(main, nullptr, u"NoSuchClass", nullptr), nullptr);
}

TEST(PopupMenus, StringsByCommandBesideSubmenus) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 101, u"Hide"));
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 102, u"Show"));
  WCHAR text[16] = {};
  EXPECT_EQ(GetMenuStringW(menu, 102, text, 16, MF_BYCOMMAND), 4);
  EXPECT_EQ(std::u16string(text), u"Show");
  // Positions count from 0 and include the sub-menu, so 1 is "More", while a lookup by command
  // matches the item id.
  EXPECT_EQ(GetMenuStringW(menu, 1, text, 16, MF_BYPOSITION), 4);
  EXPECT_EQ(std::u16string(text), u"More");
  EXPECT_EQ(GetMenuStringW(menu, 103, text, 16, MF_BYCOMMAND), 0);
  // The size includes the terminator: 3 characters leave room for "Hi" and the closing null.
  EXPECT_EQ(GetMenuStringW(menu, 101, text, 3, MF_BYCOMMAND), 2) << "truncated to the buffer";
  EXPECT_EQ(std::u16string(text), u"Hi");
  // The sub-menu is destroyed first, while its item is still in the parent; destroying the parent
  // afterwards must still succeed.
  EXPECT_TRUE(DestroyMenu(sub));
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"x"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
