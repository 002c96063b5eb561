// Global memory blocks and registered clipboard formats, the data of OLE drag and drop.
//
// Implementation notes: a block is a handle to a byte buffer of the asked size (zero-filled) and a
// lock count; GlobalLock answers the same address every time. Freeing a locked block is allowed, as
// on Windows. Live blocks are counted; kvs::testing::checkGlobalBlocksAtEnd
// (Windows/Testing/ExchangeTesting.h) fails a test that leaves one. Clipboard format ids start at
// 0xC000 and are kept for the process; names compare ignoring case.
#pragma once

#include <Windows/Types.h>

#include <cstddef>

using HGLOBAL = void*;
using CLIPFORMAT = WORD;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of size bytes (zero-filled whatever the flags); null when the allocation fails.
KVS_WINDOWS_API HGLOBAL GlobalAlloc(UINT flags, std::size_t size);
// The block's bytes, one more lock counted; null for a handle that is not a live block.
KVS_WINDOWS_API void* GlobalLock(HGLOBAL block);
// One lock less; TRUE while the block is still locked, FALSE when it is no longer locked or is not a
// block.
KVS_WINDOWS_API BOOL GlobalUnlock(HGLOBAL block);
// Null when freed; the handle itself when it is not a live block.
KVS_WINDOWS_API HGLOBAL GlobalFree(HGLOBAL block);
KVS_WINDOWS_API std::size_t GlobalSize(HGLOBAL block);  // 0 for no block

// The format's id: the same for the same name (ignoring case); 0 for a null or empty name.
KVS_WINDOWS_API UINT RegisterClipboardFormatW(LPCWSTR name);
