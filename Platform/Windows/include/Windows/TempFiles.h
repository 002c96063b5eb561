// The process's temporary folder and new temporary files in it.
#pragma once

#include <Windows/Types.h>

// The process's temporary folder: TMPDIR (the environment overlay first, so tests point it at their
// scratch folder), else "/tmp"; with a trailing '/'. Returns the length without the terminator when
// it fits, the size needed (with terminator) when not.
KVS_WINDOWS_API DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// Makes a new empty file "<pathName>/<first 3 units of prefix><6 random characters>" by mkstemp
// (mode 0600, never an existing file) and copies its name (at most MAX_PATH units with the
// terminator) to tempFileName. Answers a non-zero value, or 0 when the folder does not convert or the
// file cannot be made (fault point "win.tempFile", keyed by the prefix used). Only unique 0 (a new
// file) is supported; another value is misuse.
KVS_WINDOWS_API UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
