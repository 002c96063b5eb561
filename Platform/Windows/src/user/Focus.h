// The keyboard focus and the "win.msg" journal of focus, enabling and WM_NULL.
#pragma once

#include <Windows/Types.h>

#include <string>

namespace kvs::standin {

// Journals "<kind> <class of window>[ <extra>]" to "win.msg" (test mode only).
void JournalWindowCall(const char* kind, HWND window, const std::string& extra);

}  // namespace kvs::standin
