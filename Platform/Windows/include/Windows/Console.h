// The console: standard handles, the console's wide write and console allocation.
//
// Implementation notes: a standard handle stands for the process's descriptor 0, 1 or 2, whatever it
// is (terminal, pipe or file). The wide write sends UTF-8 to that descriptor, so a parent reading a
// pipe gets the text. There is no console window to allocate or attach: those calls succeed and
// change nothing.
#pragma once

#include <Windows/Types.h>

inline constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1));
inline constexpr DWORD ATTACH_PARENT_PROCESS = static_cast<DWORD>(-1);

// The handle of standard input, output or error; null when that descriptor is closed;
// INVALID_HANDLE_VALUE for any other number.
KVS_WINDOWS_API HANDLE GetStdHandle(DWORD stdHandle);

// Writes count UTF-16 units as UTF-8 to the handle's descriptor, whole (a write cut short is
// continued). written (when given) receives count on success, 0 on failure. FALSE for a handle that
// is not a standard output or error handle, a null buffer with count > 0, or a failing write. Under
// the test main each write is also journaled to "win.console" (kind "write", the text in UTF-8).
KVS_WINDOWS_API BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD count, DWORD* written,
                                   LPVOID reserved);
// Reads up to size bytes from a standard input handle. read (when given) receives the bytes read, 0
// at the end of input. FALSE for any other handle or a failing read.
KVS_WINDOWS_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* read, LPVOID overlapped);

// Console input modes (the ones a terminal's standard input reports).
inline constexpr DWORD ENABLE_PROCESSED_INPUT = 0x1;
inline constexpr DWORD ENABLE_LINE_INPUT = 0x2;
inline constexpr DWORD ENABLE_ECHO_INPUT = 0x4;
// TRUE when a standard handle is a console: its descriptor is a terminal. mode (when given) receives
// the line, echo and processed input modes for input, 0 for output; FALSE (mode 0) for a pipe, a file,
// a closed descriptor or any other handle.
KVS_WINDOWS_API BOOL GetConsoleMode(HANDLE console, DWORD* mode);

// TRUE when two standard handles write to one file, pipe or terminal (their descriptors' device and
// inode match, as with "2>&1"); FALSE otherwise or for any other handle.
KVS_WINDOWS_API BOOL CompareObjectHandles(HANDLE first, HANDLE second);

// Always TRUE; nothing to allocate, attach or free.
KVS_WINDOWS_API BOOL AllocConsole();
KVS_WINDOWS_API BOOL AttachConsole(DWORD processId);
KVS_WINDOWS_API BOOL FreeConsole();
