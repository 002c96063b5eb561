// What the User functions share beyond the registry: the default system commands and the keyboard
// hooks of retrieved messages.
#pragma once

#include <Windows/WindowPos.h>

namespace kvs::standin {

// DefWindowProcW's WM_SYSCOMMAND.
LRESULT DefaultSysCommand(HWND window, WPARAM command);

// A WM_KEYDOWN or WM_KEYUP being retrieved from the queue: sets the key state and runs the keyboard
// hooks with the message's key and flags; true when a hook swallowed it (the message is dropped).
bool RetrieveKeyMessage(const MSG& message);

// Sets or clears WS_VISIBLE and sends WM_WINDOWPOSCHANGED with the flags and SWP_SHOWWINDOW or
// SWP_HIDEWINDOW (ShowWindow's second half).
void SetVisibility(HWND window, bool show, UINT flags);

}  // namespace kvs::standin
