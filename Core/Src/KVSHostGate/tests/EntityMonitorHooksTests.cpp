// The entity monitors' thread hooks as the system runs them: the highlighted menu item, the keys that
// end it, the dynamic-input clicks, and every message passed on.
#include "EntityMonitorTesting.h"

#include <Host/Testing/EditorWindows.h>
#include <Host/Testing/HostTesting.h>
#include <KvsHostBridge.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::standin::ToUtf8;

// Counts the messages an older hook of each type still sees.
int gPassedOn = 0;
// Installed in SetUp before the monitor's hook of the same type, so it sits behind it in the chain
// and runs when the monitor's hook calls on. A count of 1 therefore means passed on, 0 means
// swallowed.
LRESULT CountingHook(int code, WPARAM wParam, LPARAM lParam) {
  ++gPassedOn;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Fixture with three pairs of hooks on the test's own thread, an older counting hook and the
// monitor's hook for each type. The captured texts are globals, so each test resets them before a
// delivery and TearDown empties them.
class EntityMonitorHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(host::openDocument(), nullptr);
    gPassedOn = 0;
    for (int type : {WH_MSGFILTER, WH_KEYBOARD, WH_MOUSE}) {
      // The counter goes in first because Windows calls the newest hook of a type first. Installed
      // the other way round, it would count messages even when the monitor's hook swallowed them.
      m_counters.push_back(SetWindowsHookExW(type, &CountingHook, nullptr, GetCurrentThreadId()));
      ASSERT_TRUE(InstallEntityMonitorHook(type));
    }
    EXPECT_FALSE(InstallEntityMonitorHook(WH_KEYBOARD));  // one of each type
    // A marker text: "before" still in place means the hook left the text alone, while an empty
    // string means the hook cleared it.
    gCapturedMenuText = u"before";
    gCapturedDynamicInputText = u"before";
  }
  void TearDown() override {
    for (int type : {WH_MSGFILTER, WH_KEYBOARD, WH_MOUSE}) RemoveEntityMonitorHook(type);
    for (HHOOK hook : m_counters) UnhookWindowsHookEx(hook);
    gCapturedMenuText.Empty();
    gCapturedDynamicInputText.Empty();
    // Comes last, once the hooks are gone and the texts are empty, so that anything reported here
    // was left behind by the test itself.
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
    // For a plain item WM_MENUSELECT carries the command id, here 7. For an item that opens a
    // submenu it carries the position, so "More", the second entry, is 1.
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
    // Laid out as WM_MENUSELECT is: the item in the low word of wParam, the flags in the high word
    // and the menu handle in lParam. The hook needs the handle to look the item's text up.
    MSG message{adsw_acadMainWnd(), c.message, MAKEWPARAM(c.item, c.flags), reinterpret_cast<LPARAM>(menu), 0,
                POINT{0, 0}};
    EXPECT_FALSE(kvs::testing::deliverMsgFilter(message, c.code));
    EXPECT_EQ(Menu(), c.kept);
    EXPECT_EQ(gPassedOn, 1);
  }
  DestroyMenu(menu);
  DestroyMenu(submenu);
}

// Enter keeps the text in both directions, while the other keys tried here empty it, whether
// pressed or released.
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
  // Longer than the captured text may be: of the 200 characters the first 128 are expected to
  // stay.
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
    // The marker separates two outcomes that look alike: a move over a control empties the text,
    // while a button-up or a click elsewhere leaves "before" standing.
    gCapturedDynamicInputText = u"before";
    gPassedOn = 0;
    EXPECT_FALSE(kvs::testing::deliverMouse(c.message, c.window, POINT{0, 0}));
    EXPECT_EQ(DynInput(), c.kept);
    EXPECT_EQ(gPassedOn, 1);
  }
}

// A sink whose hovered object is the given one; OnObjectKey runs the given action and declines.
class KeySink : public IUniEntMonitorSink {
 public:
  IKvObject* GetHoverObject() override { return object; }
  HRESULT OnObjectKey(const kvsWorkID*, const EM_Entity*, std::int32_t) override {
    if (onObjectKey) onObjectKey();
    return S_FALSE;
  }
  IKvObject* object = nullptr;
  // May be empty; OnObjectKey tests it before the call, so rows without re-entry need not set it.
  std::function<void()> onObjectKey;
};

// A digit key-down reaches the top monitor's hovered object only where the user types an answer, with
// the main window enabled, without Alt, and not while the hook is already handing a key on.
TEST_F(EntityMonitorHooks, KeyboardHookHandsKeysToTheTopMonitor) {
  HWND main = adsw_acadMainWnd();
  HWND document = GetHostDocWindow();
  ASSERT_NE(document, nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = u"KvsTestKeyTarget";
  RegisterClassW(&windowClass);
  HWND child = CreateWindowExW(0, u"KvsTestKeyTarget", u"", WS_CHILD, 0, 0, 10, 10, document, nullptr,
                               nullptr, nullptr);
  HWND outside = CreateWindowExW(0, u"KvsTestKeyTarget", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(outside, nullptr);
  const struct {
    const char* name;
    HWND focus;
    unsigned modifiers;
    bool mainDisabled;
    bool pushed;
    bool reentered;  // the object's key makes the sink deliver another key through the hooks
    bool taken;
  } cases[] = {
      {"command line", host::commandLineWindow(), 0, false, true, false, true},
      {"key while one is handed on", document, 0, false, true, true, true},
      {"text command window", host::textCommandWindow(), 0, false, true, false, true},
      {"document window", document, 0, false, true, false, true},
      {"child of the document window", child, 0, false, true, false, true},
      {"Alt held", document, kvs::testing::kModAlt, false, true, false, false},
      {"main window disabled", document, 0, true, true, false, false},
      {"focus on the dynamic-input window", host::dynInputWindow(), 0, false, true, false, false},
      {"focus outside the main window", outside, 0, false, true, false, false},
      {"empty stack", document, 0, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* shape = new kvs::testing::TestShape;
    // Keeps the shape alive for the whole row, since the sink's object member is a bare pointer
    // that owns nothing.
    MObjPtr<IKvDisplayedObject> held(shape);
    shape->inputFields.Add(KvsDisplayField{1, 0});
    // The re-entry row needs the key to get as far as the sink's OnObjectKey, so there the shape
    // answers 0 and names one id. In the other rows the shape answers 1 itself.
    shape->keyAnswer = c.reentered ? 0 : 1;
    if (c.reentered) shape->keyIds.Add(kvsWorkID());
    CUniEntityMonitor monitor;
    KeySink sink;
    sink.object = shape;
    // Starts as true so that the row fails if the nested delivery does not run at all: the
    // expectation below is false.
    bool nestedTaken = true;
    int nestedPassedOn = 0;
    if (c.reentered) {
      sink.onObjectKey = [&] {
        // The difference isolates the nested key's own count from what the outer key adds to the
        // same counter.
        const int before = gPassedOn;
        nestedTaken = kvs::testing::deliverKeyboard('6', true, 0);
        nestedPassedOn = gPassedOn - before;
      };
    }
    ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
    // No input pass runs in this test, so the monitor is told directly to fetch the hovered object
    // from the sink.
    monitor.RefreshHoveredObject();
    // The stack holds a bare pointer to a monitor local to this loop pass, so it must be emptied
    // before the pass ends.
    if (c.pushed) gActiveMonitors.push_back(KvActiveMonitor{&monitor, false, nullptr});
    if (c.mainDisabled) EnableWindow(main, FALSE);
    gPassedOn = 0;

    EXPECT_EQ(kvs::testing::deliverKeyboard('5', true, c.modifiers, c.focus), c.taken);
    EXPECT_EQ(GetFocus(), c.focus);
    EXPECT_EQ(shape->keysTaken, c.taken ? u"5" : u"");
    // A taken key adds nothing and a refused one adds 1. In the re-entry row the outer key is
    // taken and the nested one passed on, so the count is 0 + 1 = 1.
    EXPECT_EQ(gPassedOn, (c.taken ? 0 : 1) + nestedPassedOn) << "a taken key is swallowed";
    if (c.reentered) {
      EXPECT_FALSE(nestedTaken);
      EXPECT_EQ(nestedPassedOn, 1);
    }

    // Undoes the row's global state: a window left disabled or a monitor left on the stack would
    // decide the result of the next row.
    EnableWindow(main, TRUE);
    gActiveMonitors.clear();
    // Releases both digits so that neither is still held when the next row presses '5'. The '6'
    // was pressed in the re-entry row alone, but is released without distinction.
    kvs::testing::deliverKeyboard('5', false, 0);
    kvs::testing::deliverKeyboard('6', false, 0);
  }
  DestroyWindow(child);
  DestroyWindow(outside);
}

}  // namespace KVS_UNITY_ID
}  // namespace
