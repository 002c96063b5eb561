// The built-in combo box's window procedure.
#pragma once

#include <Windows/Controls.h>

namespace kvs::standin {

LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvs::standin
