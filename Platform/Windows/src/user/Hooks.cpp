// Thread hooks: one chain per type, run newest first, and the test control that delivers messages
// through them.
#include <Windows/Kernel.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/UserSystem.h>

#include "user/KeyState.h"
#include "user/UserInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// An entry marked `removed` keeps its place in the list, so that a hook which unhooks itself can
// still pass the call on to the next older one.
struct Hook {
  HHOOK handle = nullptr;
  int type = 0;
  HOOKPROC procedure = nullptr;
  bool removed = false;  // unhooked while a chain ran; dropped when no chain runs
};

struct Hooks {
  std::vector<Hook> installed;  // oldest first
  std::vector<HHOOK> running;   // the hook each nested call is in, innermost last
  std::uintptr_t last = 0;
};

using kvs::testing::hookTypeName;

// Declared early because State registers it as the end check while its body calls State.
std::vector<std::string> LeftHooks();

Hooks& State() {
  static auto* state = [] {
    auto* made = new Hooks();  // never destroyed, like the other Windows tables
    // Clears `running` even if a chain is under way, which CallFrom and CallNextHookEx allow for.
    // `last` is kept, so a handle from before the reset does not match a newer hook.
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.hooks", [made] {
      made->installed.clear();
      made->running.clear();
    });
    kvs::testing::registerEndCheck("win.hooks", LeftHooks);
    return made;
  }();
  return *state;
}

std::vector<std::string> LeftHooks() {
  std::vector<std::string> failures;
  for (const Hook& hook : State().installed)
    if (!hook.removed) failures.push_back(std::string(hookTypeName(hook.type)) + " hook left installed");
  return failures;
}

void Journal(const char* kind, int type) {
  if (kvs::testing::active()) kvs::testing::record("win.msg", kind, hookTypeName(type));
}

// Drops the entries unhooked during a chain once no chain runs any more.
void Purge() {
  Hooks& state = State();
  if (!state.running.empty()) return;
  std::erase_if(state.installed, [](const Hook& hook) { return hook.removed; });
}

// Calls the newest live hook of the type older than `after` (null: the newest of all); 0 when none.
// The list is searched afresh at each step, as hooks may install or remove hooks while they run.
LRESULT CallFrom(int type, HHOOK after, int code, WPARAM wParam, LPARAM lParam) {
  Hooks& state = State();
  const auto& installed = state.installed;
  auto from = installed.rbegin();
  // Walking backwards goes from newest to oldest. With A, B and C installed in that order and of
  // one type, `after` = B continues at A. `after` itself is matched even when it is marked
  // removed.
  if (after) {
    from = std::find_if(installed.rbegin(), installed.rend(), [after](const Hook& h) { return h.handle == after; });
    if (from == installed.rend()) return 0;
    ++from;
  }
  auto next = std::find_if(from, installed.rend(), [type](const Hook& h) { return h.type == type && !h.removed; });
  if (next == installed.rend()) return 0;
  // Copied out because the hook may install another one, which can move the vector and leave
  // `next` dangling.
  const HHOOK handle = next->handle;
  const HOOKPROC procedure = next->procedure;
  state.running.push_back(handle);
  // The destructor also runs when the hook throws. It pops before purging, since Purge does
  // nothing while `running` has entries.
  struct Leave {
    ~Leave() {
      std::vector<HHOOK>& running = State().running;
      if (!running.empty()) running.pop_back();  // the reset may have emptied it inside the hook
      Purge();
    }
  } leave;
  return procedure(code, wParam, lParam);
}

// Runs a whole chain; true when the message was swallowed.
bool RunChain(int type, int code, WPARAM wParam, LPARAM lParam) {
  return CallFrom(type, nullptr, code, wParam, lParam) != 0;
}

// Builds the lParam of a key message: repeat count 1 in the low word, the scan code in bits 16 to
// 23, then the state bits. A first press of '1', scan code 0x02, without Alt gives 0x00020001.
LPARAM KeyFlags(WPARAM virtualKey, bool down, bool wasDown, bool alt) {
  LPARAM flags = 1 | (static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC) & 0xFF) << 16);
  if (alt) flags |= KF_ALTDOWN_BIT;
  if (wasDown) flags |= KF_REPEAT_BIT;
  if (!down) flags |= KF_UP_BIT;
  return flags;
}

}  // namespace

// The thread-lookup switch and the beep setting, put back by the Windows reset.
struct ThreadAndBeep {
  bool threadless = false;
  BOOL beep = TRUE;
};

ThreadAndBeep& Settings() {
  static auto* settings = [] {
    auto* made = new ThreadAndBeep();  // never destroyed, like the other Windows tables
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.spi", [made] { *made = ThreadAndBeep(); });
    return made;
  }();
  return *settings;
}

// Each existing window is reported as belonging to the calling thread. In the threadless setting
// the call fails as for a dead window and leaves `processId` untouched.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  if (Settings().threadless || !IsWindow(window)) return 0;
  if (processId) *processId = GetCurrentProcessId();
  return GetCurrentThreadId();
}

// Knows only the beep setting and returns FALSE for other actions. Reading with a null `param`
// still succeeds.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT) {
  if (action == SPI_GETBEEP) {
    if (param) *static_cast<BOOL*>(param) = Settings().beep;
    return TRUE;
  }
  if (action != SPI_SETBEEP) return FALSE;
  Settings().beep = uiParam != 0 ? TRUE : FALSE;
  if (kvs::testing::active()) kvs::testing::record("win.spi", "SPI_SETBEEP", uiParam != 0 ? "1" : "0");
  return TRUE;
}

// Accepts three hook types, and only for the calling thread, so a thread id of 0 is refused. The
// new hook is appended, which makes it the first one CallFrom reaches.
HHOOK SetWindowsHookExW(int type, HOOKPROC procedure, HINSTANCE, DWORD threadId) {
  const bool known = type == WH_MSGFILTER || type == WH_KEYBOARD || type == WH_MOUSE;
  if (!known || !procedure || threadId != GetCurrentThreadId()) return nullptr;
  Hooks& state = State();
  state.last = state.last ? state.last + 0x10 : 0x7D000010;  // a range of its own, never reused
  const auto handle = reinterpret_cast<HHOOK>(state.last);
  state.installed.push_back({handle, type, procedure, false});
  Journal("SetWindowsHookEx", type);
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Hooks& state = State();
  auto found = std::find_if(state.installed.begin(), state.installed.end(),
                            [hook](const Hook& h) { return h.handle == hook && !h.removed; });
  if (!hook || found == state.installed.end()) return FALSE;
  // Only marked here, as a running chain may still need the entry to find its place. Purge erases
  // it at once when no chain runs, so the journal line has to read the type first. The
  // `!h.removed` test above makes a second unhook of the same handle fail.
  found->removed = true;
  Journal("UnhookWindowsHookEx", found->type);
  Purge();
  return TRUE;
}

// Ignores the handle passed in and continues from the innermost running hook. Outside a chain
// there is nothing to continue and the result is 0.
LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
  Hooks& state = State();
  if (state.running.empty()) return 0;
  const HHOOK current = state.running.back();
  auto found = std::find_if(state.installed.begin(), state.installed.end(),
                            [current](const Hook& h) { return h.handle == current; });
  if (found == state.installed.end()) return 0;  // the reset ran inside the chain
  return CallFrom(found->type, current, code, wParam, lParam);
}

namespace kvs::standin {

// The key state changes before the chain runs, so a hook that calls GetKeyState sees the new
// state. Any message other than WM_KEYDOWN counts as a release. True means that a hook swallowed
// the message.
bool RetrieveKeyMessage(const MSG& message) {
  const bool down = message.message == WM_KEYDOWN;
  SetKeyDown(static_cast<int>(message.wParam), down);
  return RunChain(WH_KEYBOARD, HC_ACTION, message.wParam, message.lParam);
}

}  // namespace kvs::standin

namespace kvs::testing {

// The hooks get the address of the caller's message, so changes they make to it are seen by the
// caller.
bool deliverMsgFilter(MSG& message, int code) {
  return RunChain(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(&message));
}

// Sets all three keys each time; a modifier missing from the mask is released.
void setModifierKeys(unsigned modifiers) {
  standin::SetKeyDown(static_cast<int>(VK_SHIFT), (modifiers & kModShift) != 0);
  standin::SetKeyDown(static_cast<int>(VK_CONTROL), (modifiers & kModControl) != 0);
  standin::SetKeyDown(static_cast<int>(VK_MENU), (modifiers & kModAlt) != 0);
}

// The earlier state is read before anything changes, as it decides the repeat bit. The key itself
// is set after the modifiers, so pressing VK_SHIFT with an empty mask still ends with Shift down.
// Returns true when a hook swallowed the key, in which case nothing is journaled here or sent.
bool deliverKeyboard(WPARAM virtualKey, bool down, unsigned modifiers, HWND focus) {
  if (focus) SetFocus(focus);
  const int key = static_cast<int>(virtualKey & 0xFF);
  const bool wasDown = GetKeyState(key) < 0;
  setModifierKeys(modifiers);
  standin::SetKeyDown(key, down);
  const LPARAM flags = KeyFlags(virtualKey, down, wasDown, (modifiers & kModAlt) != 0);
  if (RunChain(WH_KEYBOARD, HC_ACTION, virtualKey, flags)) return true;
  // Read after the chain, because a hook may have moved the focus.
  const HWND target = GetFocus();
  const UINT message = down ? WM_KEYDOWN : WM_KEYUP;
  if (active()) {
    char text[16];
    std::snprintf(text, sizeof text, " 0x%02X", static_cast<unsigned>(virtualKey));
    record("win.msg", down ? "WM_KEYDOWN" : "WM_KEYUP", standin::WindowLabel(target) + text);
  }
  if (target) SendMessageW(target, message, virtualKey, flags);
  return false;
}

// Hooks get the message number in wParam and the point in screen coordinates; the window gets
// client coordinates. False covers both a delivered message and a missing window.
bool deliverMouse(UINT message, HWND window, POINT point) {
  SetCursorPos(point.x, point.y);
  MOUSEHOOKSTRUCT data{point, window, static_cast<UINT>(HTCLIENT), 0};
  if (RunChain(WH_MOUSE, HC_ACTION, message, reinterpret_cast<LPARAM>(&data))) return true;
  if (!IsWindow(window)) return false;
  POINT client = point;
  ScreenToClient(window, &client);
  // Each coordinate is packed as a signed 16-bit value, so a client x of -5 becomes 0xFFFB in the
  // low word. The zero wParam reports no buttons or modifier keys.
  SendMessageW(window, message, 0,
               MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(client.x)),
                          static_cast<WORD>(static_cast<std::int16_t>(client.y))));
  return false;
}

void setWindowThreadless(bool on) { Settings().threadless = on; }

const char* hookTypeName(int type) {
  switch (type) {
    case WH_MSGFILTER: return "WH_MSGFILTER";
    case WH_KEYBOARD: return "WH_KEYBOARD";
    case WH_MOUSE: return "WH_MOUSE";
    default: return "?";
  }
}

// Oldest first, with one entry for each installed hook, so a type can appear more than once.
std::vector<int> installedHookTypes() {
  std::vector<int> types;
  for (const Hook& hook : State().installed)
    if (!hook.removed) types.push_back(hook.type);
  return types;
}

}  // namespace kvs::testing
