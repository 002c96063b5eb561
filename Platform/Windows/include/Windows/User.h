// Windows and messages: a headless window registry with in-process window procedures, and message
// boxes.
#pragma once

#include <Windows/Types.h>

#include <string>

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

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_POPUP = 0x80000000;

// Registers a window class by name (ignoring case); 0 when the name is taken or missing.
KVS_WINDOWS_API ATOM RegisterClassW(const WNDCLASSW* windowClass);
KVS_WINDOWS_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Creates a window of a registered class (null when the class is unknown); sends WM_CREATE, and a
// window whose procedure answers -1 to it is destroyed again and null returned.
KVS_WINDOWS_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                     LPVOID param);
// Sends WM_DESTROY, then forgets the window and its children.
KVS_WINDOWS_API BOOL DestroyWindow(HWND window);
KVS_WINDOWS_API BOOL IsWindow(HWND window);
// The first top-level window (creation order) whose class name matches ignoring case and, when a
// window name is given, whose text matches; null when none.
KVS_WINDOWS_API HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
KVS_WINDOWS_API HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// Calls the window's procedure synchronously; 0 for a window that does not exist.
KVS_WINDOWS_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KVS_WINDOWS_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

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

// In tests: journaled to "win.msgbox" and answered by the next script event (MessageBoxAnswer).
// In programs: the caption and text go to stderr and the default button is the answer.
KVS_WINDOWS_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
KVS_WINDOWS_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace kvs::standin {
// The default answer of a message box of this type (its default button).
KVS_WINDOWS_API int DefaultMessageBoxAnswer(UINT type);
// The class name of a window, empty for no window.
KVS_WINDOWS_API std::u16string GetWindowClassName(HWND window);
}  // namespace kvs::standin
