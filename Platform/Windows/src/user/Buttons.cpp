// The built-in buttons, edits and statics: check state, automatic radio groups, clicks, read-only.
#include "user/BuiltInControls.h"

#include <Windows/Dialogs.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "user/WindowRegistry.h"

#include <map>
#include <string>

namespace kvs::standin {

namespace {

// Check states by button; forgotten at WM_DESTROY and by the reset.
std::map<HWND, UINT>& Checks() {
  static auto* checks = [] {
    auto* made = new std::map<HWND, UINT>();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.buttons", [made] { made->clear(); });
    return made;
  }();
  return *checks;
}

DWORD ButtonType(HWND button) { return static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK; }

bool IsAutoRadio(HWND window) {
  return GetWindowClassName(window) == WC_BUTTONW && ButtonType(window) == BS_AUTORADIOBUTTON;
}

// The siblings of the button's group: from the nearest one at or above it with WS_GROUP to the next
// one with WS_GROUP, in z-order.
std::vector<HWND> GroupOf(HWND button) {
  std::vector<HWND> group;
  HWND start = button;
  while (!(GetWindowLongW(start, GWL_STYLE) & WS_GROUP)) {
    HWND previous = GetWindow(start, GW_HWNDPREV);
    if (!previous) break;
    start = previous;
  }
  for (HWND walk = start; walk; walk = GetWindow(walk, GW_HWNDNEXT)) {
    if (walk != start && (GetWindowLongW(walk, GWL_STYLE) & WS_GROUP)) break;
    group.push_back(walk);
  }
  return group;
}

void Click(HWND button) {
  if (!IsWindowEnabled(button)) return;
  switch (ButtonType(button)) {
    case BS_AUTOCHECKBOX: Checks()[button] = Checks()[button] == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    case BS_AUTORADIOBUTTON:
      for (HWND member : GroupOf(button))
        if (member != button && IsAutoRadio(member)) Checks()[member] = BST_UNCHECKED;
      Checks()[button] = BST_CHECKED;
      break;
    default: break;
  }
  NotifyParent(button, BN_CLICKED);
}

}  // namespace

void NotifyParent(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (!parent) return;
  kvs::testing::record("win.msg", "WM_COMMAND",
                       WindowLabel(parent) + " " + std::to_string(GetDlgCtrlID(control)) + " " + std::to_string(code));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: Checks()[window] = BST_UNCHECKED; return 0;
    case WM_DESTROY: Checks().erase(window); return 0;
    case BM_GETCHECK: return Checks()[window];
    case BM_SETCHECK: Checks()[window] = static_cast<UINT>(wParam); return 0;
    case BM_CLICK: Click(window); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == EM_SETREADONLY) {
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kvs::standin
