// The editor's windows under the host's main window.
#pragma once

#include <Windows/User.h>

namespace kvs::standin::host {

// Registers the editor window classes when needed and makes the docked command line, the text command
// line window and the dynamic-input window as children of the main window.
void MakeEditorWindows(HWND mainWindow);

}  // namespace kvs::standin::host
