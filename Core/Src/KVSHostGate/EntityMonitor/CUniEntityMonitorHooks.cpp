// The module-wide state of the entity monitors and the three thread hooks of an input.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <Windows/User.h>

std::int32_t gEntityMonitorNesting = 0;
HHOOK gEntityMonitorMsgFilterHook = nullptr;
HHOOK gEntityMonitorKeyboardHook = nullptr;
HHOOK gEntityMonitorMouseHook = nullptr;
KvsStringW gCapturedMenuText;
KvsStringW gCapturedDynamicInputText;
KvsStringW gCapturedSelectionKeyword;

LRESULT CUniEntityMonitor::MessageFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(gEntityMonitorMsgFilterHook, code, wParam, lParam);
}

LRESULT CUniEntityMonitor::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(gEntityMonitorKeyboardHook, code, wParam, lParam);
}

LRESULT CUniEntityMonitor::MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(gEntityMonitorMouseHook, code, wParam, lParam);
}
