// Bitmap resources as C++ data a module registers: pixel arrays by name or integer id.
//
// Implementation notes: the entries are not copied, so they must outlive their registration; a module
// registers them while it is loaded and forgets them when it unloads. Registrations survive the test
// reset.
#pragma once

#include <Windows/Types.h>

#include <cstddef>

// A bitmap resource: its name (or MAKEINTRESOURCEW id), its size and its pixels as 32-bit ARGB, row by
// row from the top (width * height of them).
struct BitmapResource {
  const WCHAR* name;
  int width;
  int height;
  const DWORD* pixels;
};

namespace kvs::standin {
// Registers a module's bitmaps, replacing those registered before for that module. A null module or
// table is ignored.
KVS_WINDOWS_API void RegisterBitmapResources(HINSTANCE module, const BitmapResource* entries, std::size_t count);
// Forgets the module's bitmaps; false when it had none.
KVS_WINDOWS_API bool UnregisterBitmapResources(HINSTANCE module);
// The module's bitmap of the name (compared ignoring case) or integer id; null when it has none.
KVS_WINDOWS_API const BitmapResource* FindBitmapResource(HINSTANCE module, const WCHAR* name);
}  // namespace kvs::standin
