// The state the entity monitors of the module share, and the three thread hooks that watch their
// inputs: the context menu's highlighted item, keys for the hovered object and clicks on the host's
// dynamic-input window.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <EntityMonitor/ActiveMonitors.h>
#include <EntityMonitor/KvInputHooksScope.h>

#include <KvsHostBridge.h>

#include <Host/AcAp.h>
#include <Windows/Kernel.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

std::int32_t gEntityMonitorNesting = 0;
HHOOK gEntityMonitorMsgFilterHook = nullptr;
HHOOK gEntityMonitorKeyboardHook = nullptr;
HHOOK gEntityMonitorMouseHook = nullptr;
KvsStringW gCapturedMenuText;
KvsStringW gCapturedDynamicInputText;
KvsStringW gCapturedSelectionKeyword;

namespace {

// The host's command-line windows, children of its main window, and the text of its dynamic-input
// window, whose controls carry the texts the user clicks.
constexpr const WCHAR* kCommandLineClass = u"AcHostCommandLine";
constexpr const WCHAR* kTextCommandClass = u"AcHostTextWindow";
constexpr const WCHAR* kDynInputWindowText = u"CAcDynInputWndControl";
constexpr int kMenuTextSize = 256;
constexpr int kDynInputTextSize = 128;

// Set while the keyboard hook hands a key to a monitor, so keys that monitor sends are not handed again.
bool gHandingKey = false;

HHOOK& HookHandle(int type) {
  switch (type) {
    case WH_MSGFILTER:
      return gEntityMonitorMsgFilterHook;
    case WH_KEYBOARD:
      return gEntityMonitorKeyboardHook;
    default:
      return gEntityMonitorMouseHook;
  }
}

bool IsOrInside(HWND window, HWND container) {
  return container && (window == container || IsChild(container, window));
}

// Whether the keyboard focus is in one of the windows where the user types an answer.
bool FocusInHostInput() {
  HWND focus = GetFocus();
  if (!focus) return false;
  HWND main = adsw_acadMainWnd();
  return IsOrInside(focus, FindWindowExW(main, nullptr, kCommandLineClass, nullptr)) ||
         IsOrInside(focus, FindWindowExW(main, nullptr, kTextCommandClass, nullptr)) ||
         IsOrInside(focus, GetHostDocWindow());
}

// A control of the host's dynamic-input window: its parent carries the window's own text.
bool IsDynamicInputControl(HWND window) {
  HWND parent = window ? GetParent(window) : nullptr;
  if (!parent) return false;
  WCHAR text[64] = {};
  GetWindowTextW(parent, text, 64);
  return lstrcmpW(text, kDynInputWindowText) == 0;
}

// Offers a key-down to the top monitor; true when it took the key.
bool TopMonitorTakesKey(WPARAM key) {
  if (gHandingKey || gActiveMonitors.empty() || !IsWindowEnabled(adsw_acadMainWnd()) || !FocusInHostInput())
    return false;
  auto* monitor = dynamic_cast<CUniEntityMonitor*>(gActiveMonitors.back().monitor);
  if (!monitor) return false;
  struct Handing {
    Handing() { gHandingKey = true; }
    ~Handing() { gHandingKey = false; }
  } handing;
  return monitor->OnKeyPressed(static_cast<UINT>(key));
}

}  // namespace

// Keeps the text of a highlighted menu item that opens no submenu.
LRESULT CUniEntityMonitor::MessageFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (code == MSGF_MENU && message && message->message == WM_MENUSELECT &&
      !(HIWORD(message->wParam) & MF_POPUP)) {
    WCHAR text[kMenuTextSize] = {};
    GetMenuStringW(reinterpret_cast<HMENU>(message->lParam), LOWORD(message->wParam), text, kMenuTextSize,
                   MF_BYCOMMAND);
    gCapturedMenuText = text;
  }
  return CallNextHookEx(gEntityMonitorMsgFilterHook, code, wParam, lParam);
}

// A key other than Enter ends what the context menu highlighted; a key-down without Alt may be taken by
// the top monitor, which swallows it.
LRESULT CUniEntityMonitor::KeyboardHook(int code, WPARAM key, LPARAM flags) {
  if (code >= 0 && key != VK_RETURN) gCapturedMenuText.Empty();
  const bool keyDown = !(flags & KF_UP_BIT) && !(flags & KF_ALTDOWN_BIT);
  if (code == HC_ACTION && keyDown && TopMonitorTakesKey(key)) return 1;
  return CallNextHookEx(gEntityMonitorKeyboardHook, code, key, flags);
}

// A click on a dynamic-input control keeps its text (at most 128 characters); moving over one forgets it.
LRESULT CUniEntityMonitor::MouseHook(int code, WPARAM message, LPARAM lParam) {
  const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  if (code >= 0 && info && IsDynamicInputControl(info->hwnd)) {
    if (message == WM_LBUTTONDOWN) {
      WCHAR text[kDynInputTextSize + 1] = {};
      GetWindowTextW(info->hwnd, text, kDynInputTextSize + 1);
      gCapturedDynamicInputText = text;
    } else if (message == WM_MOUSEMOVE) {
      gCapturedDynamicInputText.Empty();
    }
  }
  return CallNextHookEx(gEntityMonitorMouseHook, code, message, lParam);
}

bool InstallEntityMonitorHook(int type) {
  HHOOK& handle = HookHandle(type);
  if (handle) return false;
  HOOKPROC procedure = type == WH_MSGFILTER  ? &CUniEntityMonitor::MessageFilterHook
                       : type == WH_KEYBOARD ? &CUniEntityMonitor::KeyboardHook
                                             : &CUniEntityMonitor::MouseHook;
  handle = SetWindowsHookExW(type, procedure, nullptr, GetCurrentThreadId());
  return handle != nullptr;
}

void RemoveEntityMonitorHook(int type) {
  HHOOK& handle = HookHandle(type);
  if (!handle) return;
  UnhookWindowsHookEx(handle);
  handle = nullptr;
}

KvInputHooksScope::KvInputHooksScope(bool withMouse)
    : m_msgFilter(InstallEntityMonitorHook(WH_MSGFILTER)),
      m_keyboard(InstallEntityMonitorHook(WH_KEYBOARD)),
      m_mouse(withMouse && InstallEntityMonitorHook(WH_MOUSE)) {}

KvInputHooksScope::~KvInputHooksScope() {
  if (m_mouse) RemoveEntityMonitorHook(WH_MOUSE);
  if (m_keyboard) RemoveEntityMonitorHook(WH_KEYBOARD);
  if (m_msgFilter) RemoveEntityMonitorHook(WH_MSGFILTER);
}
