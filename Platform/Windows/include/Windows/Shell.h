// Shell services: folder creation and the path helpers that take a path apart and put it together.
// Paths take both separators; nothing is lower-cased.
#pragma once

#include <Windows/Kernel.h>
#include <Windows/Types.h>

inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

struct SECURITY_ATTRIBUTES;

// Creates the folder and every missing folder above it. 0 when made, ERROR_ALREADY_EXISTS (183) when the
// folder exists, ERROR_FILE_EXISTS (80) when a file stands at the path, ERROR_BAD_PATHNAME (161) for a
// relative, empty or unmapped path, ERROR_PATH_NOT_FOUND (3) when a file stands in the way above it,
// ERROR_ACCESS_DENIED (5) when refused, ERROR_FILENAME_EXCED_RANGE (206) for a name too long. The fault
// point "win.shell.createDirectory" (keyed by the path in UTF-8) answers its status with nothing made.
// The window and the security attributes are accepted and not used.
KVS_WINDOWS_API int SHCreateDirectoryExW(HWND window, LPCWSTR path, const SECURITY_ATTRIBUTES* attributes);

// The file name part: just after the last separator that is followed by more than separators (or after
// a drive's colon); the path itself when it has none. Null gives null.
KVS_WINDOWS_API LPWSTR PathFindFileNameW(LPCWSTR path);
// The extension of the file name part: its last '.', or the terminating zero when it has none. Null
// gives null.
KVS_WINDOWS_API LPWSTR PathFindExtensionW(LPCWSTR path);
// Cuts the file name part and the separator before it, keeping a root ("\\", "/", "X:\\"). TRUE when
// something was cut.
KVS_WINDOWS_API BOOL PathRemoveFileSpecW(LPWSTR path);
// Appends `more` to the path in a buffer of MAX_PATH units, with one separator between them (the
// path's own kind, '\\' when it has none; none after an empty path); separators that start `more` are
// dropped. FALSE, with the path unchanged, when the result would not fit or an argument is null.
KVS_WINDOWS_API BOOL PathAppendW(LPWSTR path, LPCWSTR more);
