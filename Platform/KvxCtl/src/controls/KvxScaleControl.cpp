// The library's scale control, headless: the value and the enabled state it was given.
#include <KvxCtl/KvxScaleControl.h>

#include <KvxCtl/Testing/KvxCtlScaleTesting.h>
#include <Windows/Controls.h>

#include <map>

namespace {

// Keeps a value and an enabled flag for each scale control in a map keyed by window handle. The
// window procedure adds the entry on WM_CREATE, changes it on the control's own messages and
// erases it on WM_DESTROY. The testing functions work on the same map, and typeScale plays the
// user's typing by storing a value and reporting it to the parent.
struct ScaleState {
  double value = 1.0;
  bool enabled = true;
};

std::map<HWND, ScaleState>& States() {
  // The map is never deleted, so a control destroyed late in program exit still finds it.
  static auto* states = new std::map<HWND, ScaleState>;
  return *states;
}

ScaleState* Find(HWND control) {
  auto found = States().find(control);
  return found == States().end() ? nullptr : &found->second;
}

LRESULT ScaleControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: States()[window] = ScaleState{}; return 0;
    case WM_DESTROY: States().erase(window); return 0;
    case KVX_SCM_SETSCALE:
      if (ScaleState* state = Find(window); state && lParam) state->value = *reinterpret_cast<const double*>(lParam);
      return 0;
    case KVX_SCM_ENABLE:
      if (ScaleState* state = Find(window)) state->enabled = wParam != 0;
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

BOOL KvxRegisterScaleControl() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ScaleControlProcedure;
  windowClass.lpszClassName = KVX_SCALE_CONTROL_CLASS;
  RegisterClassW(&windowClass);  // refused only when registered already
  return TRUE;
}

namespace kvs::testing::kvxctl {

// A window without an entry gives 0.0, while a fresh control gives 1.0.
double scaleControlValue(HWND control) {
  const ScaleState* state = Find(control);
  return state ? state->value : 0.0;
}

bool scaleControlEnabled(HWND control) {
  const ScaleState* state = Find(control);
  return state && state->enabled;
}

bool typeScale(HWND control, double value) {
  ScaleState* state = Find(control);
  if (!state || !state->enabled || !IsWindowEnabled(control)) return false;
  // Stored before the parent is told, so a scale the parent sets while handling the message is the
  // one that stays.
  state->value = value;
  double sent = value;
  if (HWND parent = GetParent(control))
    SendMessageW(parent, KVX_SCM_SETSCALE, static_cast<WPARAM>(GetDlgCtrlID(control)), reinterpret_cast<LPARAM>(&sent));
  return true;
}

}  // namespace kvs::testing::kvxctl
