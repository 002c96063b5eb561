// The kinds of help record (HELPINFO, Windows/WindowPos.h, what WM_HELP carries in lParam): help asked
// for a control or for a menu item.
#pragma once

#include <Windows/WindowPos.h>

inline constexpr int HELPINFO_WINDOW = 0x0001;
inline constexpr int HELPINFO_MENUITEM = 0x0002;

using LPHELPINFO = HELPINFO*;
