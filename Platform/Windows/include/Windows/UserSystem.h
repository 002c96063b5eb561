// More of the user layer: the double click's and the right button's messages, the thread of a window
// and the system beep setting.
#pragma once

#include <Windows/User.h>

inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;

// The thread that made a window, and its process (processId, when given, gets this process's id).
// Headless: every window belongs to the test thread (GetCurrentThreadId()); a window that does not
// exist, or any window while kvs::testing::setWindowThreadless (Windows/Testing/Hooks.h) is on, answers
// 0 and leaves processId alone.
KVS_WINDOWS_API DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// System settings; only the beep: SPI_GETBEEP writes the setting to *(BOOL*)param (nothing for a null
// param), SPI_SETBEEP sets it to uiParam != 0. Both answer TRUE; any other action answers FALSE. The
// beep is on at first and after the Windows reset; setting it is journaled to "win.spi" as
// "SPI_SETBEEP <0|1>".
inline constexpr UINT SPI_GETBEEP = 0x0001;
inline constexpr UINT SPI_SETBEEP = 0x0002;
KVS_WINDOWS_API BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);
