// Window classes, windows and messages: the User functions over the window registry.
#include <Windows/User.h>

#include <Windows/Kernel.h>
#include <Windows/Testing/Journal.h>
#include <Windows/WindowPos.h>

#include "user/DevMonitor.h"
#include "user/Focus.h"
#include "user/UserText.h"
#include "user/WindowRegistry.h"

using kvs::standin::ClassKey;
using kvs::standin::WindowRegistry;

// Thin entry points that turn User calls into operations on the single WindowRegistry, which holds
// the classes and windows. They pack arguments into the form the registry takes, turn its bool
// results into BOOL, and keep null names and class atoms distinct from text. SendMessageW also
// journals two messages before passing them on.
ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass) return 0;
  return WindowRegistry::instance().registerClass(*windowClass);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  return WindowRegistry::instance().unregisterClass(ClassKey{className}) ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // The arguments travel as one CREATESTRUCTW, zeroed first; param goes in lpCreateParams.
  CREATESTRUCTW arguments{};
  arguments.lpCreateParams = param;
  arguments.hInstance = instance;
  arguments.hMenu = menu;
  arguments.hwndParent = parent;
  arguments.cy = height;
  arguments.cx = width;
  arguments.y = y;
  arguments.x = x;
  arguments.style = style;
  arguments.lpszName = windowName;
  arguments.lpszClass = className;
  arguments.dwExStyle = exStyle;
  return WindowRegistry::instance().create(arguments);
}

BOOL DestroyWindow(HWND window) { return WindowRegistry::instance().destroy(window) ? TRUE : FALSE; }

BOOL IsWindow(HWND window) { return WindowRegistry::instance().isWindow(window) ? TRUE : FALSE; }

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  kvs::standin::StartDevMonitorOnLookup(className);
  // The registry gets a null pointer when no window name was given, which keeps that case apart
  // from a search for an empty title.
  const std::u16string text = windowName ? std::u16string(windowName) : std::u16string();
  return WindowRegistry::instance().findTopLevel(ClassKey{className}, windowName ? &text : nullptr);
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  // An atom passed as a class name is not text: hand it on unconverted.
  if (className && IS_INTRESOURCE(className)) {
    // Only the window name is converted here. Reading the atom as a string would dereference a
    // small integer as an address.
    const auto text = kvs::standin::AnsiToWide(windowName);
    return FindWindowW(reinterpret_cast<LPCWSTR>(className), kvs::standin::OrNull(text));
  }
  const auto wideClass = kvs::standin::AnsiToWide(className);
  const auto wideName = kvs::standin::AnsiToWide(windowName);
  // Null arguments stay null through OrNull, so FindWindowW still sees them as not given. The
  // converted strings are locals that live until the call returns.
  return FindWindowW(kvs::standin::OrNull(wideClass), kvs::standin::OrNull(wideName));
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Journaled before delivery, so these entries come ahead of whatever the window procedure
  // records while handling the message.
  if (message == WM_NULL) kvs::standin::JournalWindowCall("WM_NULL", window, "");
  if (message == WM_SETREDRAW)
    kvs::testing::record("win.msg", "WM_SETREDRAW", kvs::standin::WindowLabel(window) + (wParam ? " 1" : " 0"));
  return WindowRegistry::instance().send(window, message, wParam, lParam);
}


namespace kvs::standin {

void SetWindowDestroyObserver(void (*observer)(HWND)) { WindowRegistry::instance().setDestroyObserver(observer); }

// An unknown window gives an empty name.
std::u16string GetWindowClassName(HWND window) {
  const Window* found = WindowRegistry::instance().find(window);
  return found ? found->className : std::u16string();
}

}  // namespace kvs::standin
