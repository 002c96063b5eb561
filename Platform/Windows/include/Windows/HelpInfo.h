// What the help record WM_HELP carries in lParam (HELPINFO, Windows/WindowPos.h) was asked for: a control
// or a menu item.
#pragma once

#include <Windows/WindowPos.h>

inline constexpr int HELPINFO_WINDOW = 0x0001;
inline constexpr int HELPINFO_MENUITEM = 0x0002;

using LPHELPINFO = HELPINFO*;
