// A window's frame around its client area, and key translation, headless.
//
// Implementation notes: headless windows draw no borders, caption or menu bar, so a window's client
// area is its whole rectangle and AdjustWindowRectEx leaves the rectangle as it is (for any style).
// TranslateMessage makes no character messages and answers FALSE.
#pragma once

#include <Windows/WindowPos.h>

// The window rectangle that gives the client rectangle for the styles; FALSE for a null rectangle.
KVS_WINDOWS_API BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
KVS_WINDOWS_API BOOL TranslateMessage(const MSG* message);
