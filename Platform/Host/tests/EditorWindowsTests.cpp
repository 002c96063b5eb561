// The editor's windows under the host's main window: found by class as the gate finds them, and the
// dynamic-input controls that a mouse hook recognises by their parent's text.
#include <Host/AcAp.h>
#include <Host/Testing/EditorWindows.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::host;

// The buffer holds 63 characters and a terminator, enough for the 21 of the dynamic-input window's
// text; longer text is cut. It starts zeroed, so a failed read gives an empty string.
std::u16string TextOf(HWND window) {
  WCHAR text[64] = {};
  GetWindowTextW(window, text, 64);
  return text;
}

// What a dynamic-input mouse hook keeps: the clicked control's text when its parent is the
// dynamic-input window.
std::u16string g_clicked;
// For a mouse hook, wParam is the message and lParam points to the structure naming the window
// under the pointer.
LRESULT DynInputHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  if (wParam == WM_LBUTTONDOWN && TextOf(GetParent(mouse->hwnd)) == u"CAcDynInputWndControl")
    g_clicked = TextOf(mouse->hwnd);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}


// The first two checks need a process in which no document has been opened yet.
TEST(EditorWindows, ChildrenOfTheMainWindowFoundByClass) {
  EXPECT_EQ(commandLineWindow(), nullptr) << "no main window before the first document";
  EXPECT_EQ(dynInputControl(u"Hide"), nullptr);
  AcApDocument* document = openDocument();
  const HWND main = adsw_acadMainWnd();
  ASSERT_NE(main, nullptr);
  const HWND commandLine = FindWindowExW(main, nullptr, kCommandLineClass, nullptr);
  const HWND textWindow = FindWindowExW(main, nullptr, kTextCommandClass, nullptr);
  // Checked before the comparisons below, where two null handles would count as equal.
  ASSERT_TRUE(commandLine && textWindow);
  EXPECT_EQ(commandLine, commandLineWindow());
  EXPECT_EQ(textWindow, textCommandWindow());
  EXPECT_EQ(GetParent(commandLine), main);
  EXPECT_EQ(GetParent(documentWindow(document)), main) << "the document window is their sibling";
  EXPECT_FALSE(IsChild(commandLine, documentWindow(document)));
}

TEST(EditorWindows, DynamicInputControlsAreMadeOnFirstUseUnderTheNamedWindow) {
  openDocument();
  const HWND hide = dynInputControl(u"Hide");
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(dynInputControl(u"Hide"), hide) << "made once";
  const HWND show = dynInputControl(u"Show");
  EXPECT_NE(show, hide);
  EXPECT_EQ(GetParent(hide), dynInputWindow());
  EXPECT_EQ(TextOf(GetParent(hide)), u"CAcDynInputWndControl");
  EXPECT_TRUE(IsChild(adsw_acadMainWnd(), hide));
  EXPECT_EQ(TextOf(show), u"Show");

  // The text is a global, so a value left from earlier could pass for this click.
  g_clicked.clear();
  // The module is null because the hook procedure is in this process and the hook covers the
  // current thread alone.
  HHOOK hook = SetWindowsHookExW(WH_MOUSE, DynInputHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  kvs::testing::deliverMouse(WM_LBUTTONDOWN, show, POINT{1, 1});
  // The command line's parent is the main window, so this second click must not replace the "Show"
  // kept from the first.
  kvs::testing::deliverMouse(WM_LBUTTONDOWN, commandLineWindow(), POINT{1, 1});
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_EQ(g_clicked, u"Show");
}

}  // namespace KVS_UNITY_ID
}  // namespace
