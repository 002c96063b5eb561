// Test control of the thread hooks: runs one message through a hook chain as the system does when a
// person presses a key, clicks or opens a menu, and lists the hooks still installed.
#pragma once

#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <vector>

namespace kvs::testing {

// Modifier bits of a key event.
inline constexpr unsigned kModShift = 0x1;
inline constexpr unsigned kModControl = 0x2;
inline constexpr unsigned kModAlt = 0x4;

// Runs the WH_MSGFILTER hooks with the code (MSGF_MENU, ...) and the message; true when one swallowed
// it. Nothing else happens to the message.
KVS_WINDOWS_API bool deliverMsgFilter(MSG& message, int code);

// One key event: sets the key state (the key down or up, and each modifier key down when its bit is
// given, up otherwise), runs the WH_KEYBOARD hooks with HC_ACTION, and, when no hook swallowed it,
// sends WM_KEYDOWN or WM_KEYUP to the focus window (journaled to "win.msg" as "WM_KEYDOWN <window>
// 0x<key>"). A focus window given is focused first (SetFocus). True when a hook swallowed the key.
KVS_WINDOWS_API bool deliverKeyboard(WPARAM virtualKey, bool down, unsigned modifiers, HWND focus = nullptr);

// Sets the key state of Shift, Ctrl and Alt: each down when its bit is given, up otherwise.
KVS_WINDOWS_API void setModifierKeys(unsigned modifiers);

// Moves the cursor to the point (GetCursorPos), then runs the WH_MOUSE hooks with HC_ACTION, the message and a MOUSEHOOKSTRUCT (the point in screen
// coordinates, the window, HTCLIENT); when no hook swallowed it, sends the message to the window with
// the point in its client coordinates. True when a hook swallowed it.
KVS_WINDOWS_API bool deliverMouse(UINT message, HWND window, POINT point);

// While on, GetWindowThreadProcessId answers no thread for every window (a host whose main window's
// thread cannot be found); the Windows reset turns it off.
KVS_WINDOWS_API void setWindowThreadless(bool on);

// The type of each installed hook, oldest first.
KVS_WINDOWS_API std::vector<int> installedHookTypes();
// "WH_MSGFILTER", "WH_KEYBOARD", "WH_MOUSE" ("?" for another type), as the journal and checks name them.
KVS_WINDOWS_API const char* hookTypeName(int type);

}  // namespace kvs::testing
