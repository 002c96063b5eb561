// Window styles, visibility, parent and id over the window registry.
#include <Windows/User.h>

#include "user/UserInternal.h"
#include "user/WindowRegistry.h"

using kvs::standin::Window;
using kvs::standin::WindowRegistry;

namespace {

// The field a GWL_ index names, or null for another index.
LONG* LongField(Window& window, int index, LONG& idValue) {
  switch (index) {
    case GWL_STYLE: return reinterpret_cast<LONG*>(&window.style);
    case GWL_EXSTYLE: return reinterpret_cast<LONG*>(&window.exStyle);
    case GWL_ID:
      // The id is pointer-sized, so the caller gets a LONG copy. Writing to the copy would not
      // reach the window, hence the separate GWL_ID branch in SetWindowLongW.
      idValue = static_cast<LONG>(window.id);
      return &idValue;
    default: return nullptr;
  }
}

}  // namespace

LONG GetWindowLongW(HWND handle, int index) {
  Window* window = WindowRegistry::instance().find(handle);
  LONG idValue = 0;
  LONG* field = window ? LongField(*window, index, idValue) : nullptr;
  // Zero stands for a dead window and an unsupported index as well as for a field that is really
  // 0.
  return field ? *field : 0;
}

LONG SetWindowLongW(HWND handle, int index, LONG value) {
  Window* window = WindowRegistry::instance().find(handle);
  LONG idValue = 0;
  LONG* field = window ? LongField(*window, index, idValue) : nullptr;
  if (!field) return 0;
  const LONG old = *field;
  if (index == GWL_ID) {
    // Going through DWORD prevents sign extension: -1 is stored as 0xFFFFFFFF even where UINT_PTR
    // has 64 bits.
    window->id = static_cast<UINT_PTR>(static_cast<DWORD>(value));
    return old;
  }
  *field = value;
  return old;
}

BOOL ShowWindow(HWND handle, int command) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window) return FALSE;
  const BOOL wasVisible = (window->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool show = command != SW_HIDE;
  // A window already in the wanted state gets no messages.
  if (show == (wasVisible != FALSE)) return wasVisible;
  SendMessageW(handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // The procedure may have destroyed the window or changed its visibility itself.
  window = WindowRegistry::instance().find(handle);
  // If the procedure has already brought about the wanted state, a second WM_WINDOWPOSCHANGED is
  // avoided.
  if (!window || ((window->style & WS_VISIBLE) != 0) == show) return wasVisible;
  kvs::standin::SetVisibility(handle, show, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  return wasVisible;
}

namespace kvs::standin {

// Changes the style bit first, so a handler of WM_WINDOWPOSCHANGED already sees the new
// visibility.
void SetVisibility(HWND handle, bool show, UINT flags) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window) return;
  if (show)
    window->style |= WS_VISIBLE;
  else
    window->style &= ~WS_VISIBLE;
  RECT rect = window->rect;
  // Show and hide bits passed by the caller are replaced by the one that matches show; the other
  // flags go through unchanged.
  WINDOWPOS position{handle, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     (flags & ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW)) | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW)};
  SendMessageW(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

}  // namespace kvs::standin

BOOL IsWindowVisible(HWND handle) { return (GetWindowLongW(handle, GWL_STYLE) & WS_VISIBLE) ? TRUE : FALSE; }

// A top-level window's owner is not reported, so a walk up through GetParent ends at the first
// top-level window.
HWND GetParent(HWND handle) {
  const Window* window = WindowRegistry::instance().find(handle);
  return window && window->isChild() ? window->parent : nullptr;
}

// An id of -1, held as 0xFFFFFFFF, comes back as -1 through the narrowing to int.
int GetDlgCtrlID(HWND handle) {
  const Window* window = WindowRegistry::instance().find(handle);
  return window && window->isChild() ? static_cast<int>(window->id) : 0;
}
