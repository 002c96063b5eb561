// The built-in control classes beside the combo box, and the dialog class.
#pragma once

#include <Windows/Controls.h>
#include <Windows/Dialogs.h>

#include <vector>

namespace kvs::standin {

struct BuiltInClass {
  const WCHAR* name;
  WNDPROC procedure;
};

// Button, Edit, Static, SysTabControl32 and #32770, registered with the registry's built-ins.
const std::vector<BuiltInClass>& BuiltInControlClasses();

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvs::standin
