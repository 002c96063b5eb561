// Window frames and key translation of headless windows.
#include <Windows/WindowFrame.h>

BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) { return rect ? TRUE : FALSE; }

BOOL TranslateMessage(const MSG*) { return FALSE; }
