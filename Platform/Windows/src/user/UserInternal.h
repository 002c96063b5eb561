// What the User functions share beyond the registry: the default system commands.
#pragma once

#include <Windows/WindowPos.h>

namespace kvs::standin {

// DefWindowProcW's WM_SYSCOMMAND.
LRESULT DefaultSysCommand(HWND window, WPARAM command);

}  // namespace kvs::standin
