// The COM task allocator and the GUID text made in one of its blocks.
#pragma once

#include <Windows/Com.h>
#include <Windows/Types.h>

#include <cstddef>

// The task allocator: plain heap blocks. CoTaskMemAlloc answers null when the heap refuses;
// CoTaskMemFree accepts null.
KVS_WINDOWS_API LPVOID CoTaskMemAlloc(std::size_t size);
KVS_WINDOWS_API void CoTaskMemFree(LPVOID block);

// The registry text form of StringFromGUID2 in a new task block (free it with CoTaskMemFree). A null
// out pointer answers E_INVALIDARG; a refused allocation E_OUTOFMEMORY with the out pointer null.
KVS_WINDOWS_API HRESULT StringFromCLSID(REFCLSID clsid, LPWSTR* text);
