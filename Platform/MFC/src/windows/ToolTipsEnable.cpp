// The windows whose tool tips are enabled.
#include <MFC/AfxToolTips.h>

#include <Windows/Testing/Journal.h>
#include <Windows/User.h>

#include <set>

namespace {

std::set<HWND>& Enabled() {
  static auto* windows = new std::set<HWND>;
  return *windows;
}

}  // namespace

BOOL EnableToolTips(CWnd* window, BOOL enable) {
  HWND handle = window ? window->GetSafeHwnd() : nullptr;
  if (!handle) return FALSE;
  kvs::testing::record("mfc.dialog", "EnableToolTips", enable ? "1" : "0");
  if (enable)
    Enabled().insert(handle);
  else
    Enabled().erase(handle);
  return TRUE;
}

namespace kvs::testing {

// A handle may be reused by a later window: a stale entry counts only while the window exists.
bool toolTipsEnabled(HWND window) { return IsWindow(window) && Enabled().count(window) != 0; }

}  // namespace kvs::testing
