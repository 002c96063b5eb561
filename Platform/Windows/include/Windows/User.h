// Windows and messages: a headless window registry with in-process window procedures, and message
// boxes.
#pragma once

#include <Windows/Types.h>

#include <string>
#include <string_view>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using ATOM = WORD;

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

// What WM_CREATE's lParam points at: the arguments of the CreateWindowExW call.
struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  DWORD style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;

// Class names are matched ignoring case wherever one is passed; a value below 0x10000 passed as a name
// is the class's atom. Classes are process-wide: the instance argument is not part of the key.
// Window handles are opaque and never reused within a process, so a stale handle stays invalid.

// Registers a window class by name; 0 when the name is taken or missing. A null procedure behaves as
// DefWindowProcW.
KVS_WINDOWS_API ATOM RegisterClassW(const WNDCLASSW* windowClass);
// FALSE when the class is unknown or a window of it still exists.
KVS_WINDOWS_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Creates a window of a registered class; null when the class is unknown, the parent is not a window,
// or WS_CHILD is asked without a parent. A child's menu argument is its id. Sends WM_CREATE
// synchronously (lParam points at a CREATESTRUCTW); a window whose procedure answers -1 to it is
// destroyed again (with WM_DESTROY) and null returned.
KVS_WINDOWS_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                     LPVOID param);
// Sends WM_DESTROY to the window first, then destroys its children and owned windows the same way
// (each before its own children, in creation order), then forgets the window; a window is still a
// window while it handles WM_DESTROY. FALSE for a window that does not exist or is already being
// destroyed.
KVS_WINDOWS_API BOOL DestroyWindow(HWND window);
KVS_WINDOWS_API BOOL IsWindow(HWND window);
// The first top-level window (creation order) whose class name matches ignoring case and, when a
// window name is given, whose text matches exactly; null when none. A null class name matches every
// class. The A form converts both names through the ANSI code page.
// In a program (never under the test main) whose environment sets KVS_DEBUG_MONITOR to a value other
// than "" and "0", the first lookup of the class "_indebmon" first starts the developer monitor: a
// window of that class that prints each debug-monitor record (message 0x5002) to stderr.
KVS_WINDOWS_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
KVS_WINDOWS_API HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// Calls the window's procedure synchronously; 0 for a window that does not exist.
KVS_WINDOWS_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KVS_WINDOWS_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Styles, visibility, parent ---------------------------------------------------------------
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_ID = -12;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
// The window's style, extended style or id; 0 for a window that does not exist or another index.
KVS_WINDOWS_API LONG GetWindowLongW(HWND window, int index);
// Replaces the style, extended style or id and answers the old value; 0 and nothing changed for a
// window that does not exist or another index. Built-in controls read their style at each message.
KVS_WINDOWS_API LONG SetWindowLongW(HWND window, int index, LONG value);
// SW_HIDE takes WS_VISIBLE off the style, any other command puts it on; answers whether the window was
// visible before (FALSE for a window that does not exist). When the visibility changes the window gets
// WM_SHOWWINDOW (wParam TRUE when shown, lParam 0) before the change and WM_WINDOWPOSCHANGED after it
// (Windows/WindowPos.h: a WINDOWPOS with SWP_SHOWWINDOW or SWP_HIDEWINDOW, and SWP_NOMOVE | SWP_NOSIZE
// | SWP_NOZORDER); an unchanged visibility sends nothing. Destroying a window sends neither.
KVS_WINDOWS_API BOOL ShowWindow(HWND window, int command);
// The window's own WS_VISIBLE (headless: parents are not asked).
KVS_WINDOWS_API BOOL IsWindowVisible(HWND window);
// A child's parent; null for a top-level window or a window that does not exist.
KVS_WINDOWS_API HWND GetParent(HWND window);
// Moves the window under a new parent and answers the old one (null for a top-level window). The
// window keeps its rectangle, now in the new parent's client coordinates, and goes to the bottom of
// its new siblings. Headless, the tree follows the style: a non-null parent makes the window a child
// (WS_CHILD on, WS_POPUP off), a null one top-level (WS_CHILD off). Null, and nothing changed, when
// either is not a window or the new parent is the window itself or one of its descendants.
KVS_WINDOWS_API HWND SetParent(HWND window, HWND newParent);
// A child's id; 0 for a top-level window or a window that does not exist.
KVS_WINDOWS_API int GetDlgCtrlID(HWND window);

// True when the window is a child, grandchild... of the parent (never the parent itself); FALSE when
// either is not a window.
KVS_WINDOWS_API BOOL IsChild(HWND parent, HWND window);
// The next child of the parent (null parent: the top-level windows) after childAfter (null: from the
// first), in z-order, whose class matches ignoring case (null: any) and, when a window name is given,
// whose text matches exactly; null when none, when the parent is not a window, or when childAfter is
// not one of its children.
KVS_WINDOWS_API HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);

// ---- Focus and enabled state -----------------------------------------------------------------
// Headless: the focus is one process-wide window (null at start and after the reset); a destroyed
// window loses it. A window is enabled unless its style holds WS_DISABLED (creation or EnableWindow);
// focus does not depend on it. Under the test main these calls, and SendMessageW with WM_NULL, are
// journaled to "win.msg" with the window named by its class, and ":<id>" for a child with an id
// ("none" for a null handle or a window that does not exist): "SetFocus <class>", "EnableWindow <class> <0|1>", "WM_NULL <class>".
// The previous focus (null when none); a handle that is not a window changes nothing and answers null.
KVS_WINDOWS_API HWND SetFocus(HWND window);
KVS_WINDOWS_API HWND GetFocus();
// Answers TRUE when the window was disabled before the call, FALSE when it was enabled or is not a
// window.
KVS_WINDOWS_API BOOL EnableWindow(HWND window, BOOL enable);
// FALSE for a disabled window or one that does not exist.
KVS_WINDOWS_API BOOL IsWindowEnabled(HWND window);

// ---- Message boxes ---------------------------------------------------------------------------
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// In tests: journaled to "win.msgbox" as kind "msgbox", text "<caption>|<text>|0x<type in upper-case
// hex>" (UTF-8), and answered by the next script event (MessageBoxAnswer; an empty script is misuse).
// In programs: the message-box hook shows it when one is set (kvs::standin::SetMessageBoxHook);
// otherwise "<caption>: <text>" goes to stderr and the default button is the answer. A null caption
// is "Error", a null text empty. The A form converts through the ANSI code page.
KVS_WINDOWS_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
KVS_WINDOWS_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace kvs::standin {
// The default answer of a message box of this type: its default button (MB_DEFBUTTON2/3 pick the
// second/third of the type's buttons; a default beyond the buttons gives the first; an unknown type
// answers IDOK).
KVS_WINDOWS_API int DefaultMessageBoxAnswer(UINT type);
// Shows a message box to a person in a program and answers its button's IDOK...IDNO code; never asked
// under the test main. One hook for the process (a terminal presenter sets it while it shows dialogs);
// null removes it. Answers the hook it replaced.
using MessageBoxHook = int (*)(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
KVS_WINDOWS_API MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
// The class name of a window, empty for no window.
KVS_WINDOWS_API std::u16string GetWindowClassName(HWND window);
}  // namespace kvs::standin

// ---- Common controls -------------------------------------------------------------------------
// The built-in controls need no initialisation here: both answer TRUE (the Ex form FALSE for a null
// structure).
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;  // sizeof(INITCOMMONCONTROLSEX), 8
  DWORD dwICC;   // class set (ICC_... bits)
};
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
KVS_WINDOWS_API void InitCommonControls();
KVS_WINDOWS_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// ---- Keys and thread hooks ---------------------------------------------------------------------
// Headless: the key state is one process-wide table set by key events (see Windows/Testing/Hooks.h)
// and by posted WM_KEYDOWN/WM_KEYUP as they are retrieved; the Windows reset clears it.
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr DWORD MK_LBUTTON = 0x0001;  // the left button's bit in a mouse message's wParam

inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_MENU = 0x12;  // Alt
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_DELETE = 0x2E;
// The digit keys are '0'..'9' (0x30-0x39) and the letter keys 'A'..'Z' (0x41-0x5A).
inline constexpr WPARAM VK_NUMPAD0 = 0x60;
inline constexpr WPARAM VK_NUMPAD1 = 0x61;
inline constexpr WPARAM VK_NUMPAD2 = 0x62;
inline constexpr WPARAM VK_NUMPAD3 = 0x63;
inline constexpr WPARAM VK_NUMPAD4 = 0x64;
inline constexpr WPARAM VK_NUMPAD5 = 0x65;
inline constexpr WPARAM VK_NUMPAD6 = 0x66;
inline constexpr WPARAM VK_NUMPAD7 = 0x67;
inline constexpr WPARAM VK_NUMPAD8 = 0x68;
inline constexpr WPARAM VK_NUMPAD9 = 0x69;
inline constexpr WPARAM VK_DECIMAL = 0x6E;
inline constexpr WPARAM VK_OEM_COMMA = 0xBC;
inline constexpr WPARAM VK_OEM_MINUS = 0xBD;
inline constexpr WPARAM VK_OEM_PERIOD = 0xBE;

// Negative while the key is down (from its down to its up); the low bit toggles with each down.
// The modifiers follow the modifiers a key event gives. 0 for keys never pressed.
KVS_WINDOWS_API SHORT GetKeyState(int virtualKey);

inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;
// MAPVK_VK_TO_CHAR: the unshifted character of the key ('0'..'9' for the digit and number-pad keys,
// 'A'..'Z', '.' for VK_DECIMAL and VK_OEM_PERIOD, ',', '-', ' ', '\r', '\t', 0x1B, 0x08); 0 for a key
// without one. MAPVK_VK_TO_VSC: the key's scan code on a US keyboard, 0 when it has none here.
// Other map types answer 0.
KVS_WINDOWS_API UINT MapVirtualKeyW(UINT code, UINT mapType);

// Thread hooks. Only WH_MSGFILTER, WH_KEYBOARD and WH_MOUSE for the current thread
// (GetCurrentThreadId()) are installed; another type, another thread (0: every thread included) or a
// null procedure answers null. The module argument is not used. Hooks of one type run newest first; a
// hook that answers non-zero without calling CallNextHookEx swallows the message, and the older hooks
// and the message's target do not see it. A hook removed while its chain runs is not called
// afterwards. Installing and removing are journaled to "win.msg" as "SetWindowsHookEx <type>" and
// "UnhookWindowsHookEx <type>" (type WH_MSGFILTER, WH_KEYBOARD or WH_MOUSE). The end check
// "win.hooks" fails a test that leaves a hook installed; the Windows reset removes every hook.
inline constexpr int WH_MSGFILTER = -1;
inline constexpr int WH_KEYBOARD = 2;
inline constexpr int WH_MOUSE = 7;
inline constexpr int HC_ACTION = 0;
inline constexpr int MSGF_DIALOGBOX = 0;
inline constexpr int MSGF_MENU = 2;
inline constexpr LONG HTCLIENT = 1;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// What a WH_MOUSE hook's lParam points at; the point is in screen coordinates.
struct MOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd;
  UINT wHitTestCode;
  ULONG_PTR dwExtraInfo;
};

// A WH_KEYBOARD hook gets the virtual key as wParam and the keystroke flags as lParam: repeat count
// (bits 0-15), scan code (16-23), Alt held (bit 29), previous state down (bit 30), transition: the key
// is being released (bit 31).
inline constexpr LPARAM KF_ALTDOWN_BIT = LPARAM(1) << 29;
inline constexpr LPARAM KF_REPEAT_BIT = LPARAM(1) << 30;
inline constexpr LPARAM KF_UP_BIT = LPARAM(1) << 31;

KVS_WINDOWS_API HHOOK SetWindowsHookExW(int type, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
// FALSE for a hook that is not installed (or was removed already).
KVS_WINDOWS_API BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes the message on to the next older live hook of the chain that is running; the hook argument
// is not used (the running chain is known). 0 when there is no older hook or no chain runs.
KVS_WINDOWS_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
