// The album module's one handle.
#include "Documents/AlbumModule.h"

#include <Windows/Kernel.h>

#include <string>

namespace {

HMODULE gAlbumModule = nullptr;

// Borrows the folder of the KvxCtl.dll already in the process. GetModuleHandleW adds no reference,
// so that handle is not freed here.
HMODULE LoadAlbumModule() {
  HMODULE platform = GetModuleHandleW(u"KvxCtl.dll");
  WCHAR path[1024] = {};
  if (!platform || GetModuleFileNameW(platform, path, 1024) == 0) return nullptr;
  std::u16string file(path);
  const std::size_t slash = file.find_last_of(u"/\\");
  if (slash == std::u16string::npos) return nullptr;
  // Keeping slash + 1 characters retains the separator: in "C:\App\KvxCtl.dll" the last slash is
  // at 6, so 7 characters stay.
  file = file.substr(0, slash + 1) + u"WrenGate.dll";
  return LoadLibraryW(file.c_str());
}

}  // namespace

HMODULE AlbumModule() {
  if (!gAlbumModule) gAlbumModule = LoadAlbumModule();
  return gAlbumModule;
}

void FreeAlbumModule() {
  if (gAlbumModule) FreeLibrary(gAlbumModule);
  // Cleared so that a second call frees nothing.
  gAlbumModule = nullptr;
}
