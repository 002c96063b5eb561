// Window text and the default window procedure.
#include <Windows/WindowPos.h>

#include "user/UserInternal.h"
#include "user/WindowRegistry.h"

#include <algorithm>
#include <cstring>
#include <string>

using kvs::standin::Window;
using kvs::standin::WindowRegistry;

namespace {

// Copies at most size - 1 units and a terminator; answers the units copied.
LRESULT CopyOut(const std::u16string& text, WPARAM size, LPARAM lParam) {
  auto* buffer = reinterpret_cast<WCHAR*>(lParam);
  if (!buffer || size == 0) return 0;
  // The zero check above matters because size is unsigned and size - 1 would wrap. For "Layer 1"
  // and size 5 this copies "Laye" and puts the terminator at index 4.
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count * sizeof(WCHAR));
  buffer[count] = u'\0';
  return static_cast<LRESULT>(count);
}

}  // namespace

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window) return 0;
  switch (message) {
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      window->text = text ? std::u16string(text) : std::u16string();
      // SetWindowTextW reports this value as its success, so a procedure that handles WM_SETTEXT
      // itself must also answer nonzero.
      return TRUE;
    }
    case WM_GETTEXT: return CopyOut(window->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_SETREDRAW: window->redraw = wParam != 0; return 0;
    case WM_PAINT: window->invalid = false; return 0;
    case WM_SYSCOMMAND: return kvs::standin::DefaultSysCommand(handle, wParam);
    case WM_SETICON: {
      // A wParam other than ICON_BIG selects slot 0, here and in WM_GETICON.
      HICON& slot = window->icons[wParam == ICON_BIG ? 1 : 0];
      const HICON previous = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(window->icons[wParam == ICON_BIG ? 1 : 0]);
    default: return 0;
  }
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!IsWindow(window)) return FALSE;
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated before sending, so the buffer holds an empty string even if the window is gone or
  // its procedure writes nothing.
  buffer[0] = u'\0';
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// The length leaves out the terminator, so a buffer for GetWindowTextW needs one unit more.
int GetWindowTextLengthW(HWND window) { return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)); }
