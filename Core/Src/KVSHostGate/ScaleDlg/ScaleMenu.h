// The scale pane's pop-up menu: the scale names, the scale commands and, for the full products, the
// model units and the scale kind.
#pragma once

#include <KvsStrings.h>
#include <Windows/Types.h>

// Shows the menu at (x, y) (screen coordinates) owned by the window, avoiding the exclusion rectangle
// when given, with the scale named current checked, and carries out the choice (nothing under context
// flag bit 24): a scale becomes the selection's or the drawing's through "SetScale"; 200, 201 and 202
// run "GetScale", "SetScale" and "Scale"; 203 and 204 set the symbol-scale parameter; 400 and on
// select a model unit. Nothing without a current document.
void ShowScaleMenu(int x, int y, HWND owner, const RECT* exclude, const KvsStringW& current);
