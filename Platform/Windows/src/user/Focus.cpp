// Focus and enabled state of the headless windows.
#include "user/Focus.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include "user/WindowRegistry.h"

using kvs::standin::JournalWindowCall;
using kvs::standin::Window;
using kvs::standin::WindowRegistry;

namespace {

// The focused window; the reset clears it.
HWND& FocusSlot() {
  static HWND* focus = [] {
    auto* made = new HWND(nullptr);
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.focus", [made] { *made = nullptr; });
    return made;
  }();
  return *focus;
}

// The focus while its window still exists.
HWND LiveFocus() {
  HWND& focus = FocusSlot();
  // A destroyed window is forgotten on the next read, so callers do not get its stale handle.
  if (focus && !IsWindow(focus)) focus = nullptr;
  return focus;
}

}  // namespace

namespace kvs::standin {

void JournalWindowCall(const char* kind, HWND window, const std::string& extra) {
  if (!kvs::testing::active()) return;
  std::string text = WindowLabel(window);
  if (!extra.empty()) text += " " + extra;
  kvs::testing::record("win.msg", kind, text);
}

}  // namespace kvs::standin

// Journals before checking, so failed calls are recorded too. Null clears the focus, while a dead
// handle leaves it as it was. No focus messages are sent from here.
HWND SetFocus(HWND window) {
  JournalWindowCall("SetFocus", window, "");
  if (window && !IsWindow(window)) return nullptr;
  const HWND previous = LiveFocus();
  FocusSlot() = window;
  return previous;
}

HWND GetFocus() { return LiveFocus(); }

// Returns whether the window was disabled before, not whether the call worked: FALSE means it was
// enabled or does not exist. The state is just the WS_DISABLED style bit, so a style change made
// elsewhere shows up in IsWindowEnabled as well.
BOOL EnableWindow(HWND window, BOOL enable) {
  JournalWindowCall("EnableWindow", window, enable ? "1" : "0");
  Window* found = WindowRegistry::instance().find(window);
  if (!found) return FALSE;
  const BOOL wasDisabled = (found->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable)
    found->style &= ~WS_DISABLED;
  else
    found->style |= WS_DISABLED;
  return wasDisabled;
}

// Looks at the window's own bit only; a disabled parent does not count.
BOOL IsWindowEnabled(HWND window) {
  const Window* found = WindowRegistry::instance().find(window);
  return (found && !(found->style & WS_DISABLED)) ? TRUE : FALSE;
}
