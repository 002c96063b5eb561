// Bitmap resources by module and name.
#include <Windows/BitmapResources.h>

#include <Windows/Strings.h>

#include <cstdint>
#include <map>

namespace kvs::standin {

namespace {

struct Table {
  const BitmapResource* entries = nullptr;
  std::size_t count = 0;
};

std::map<HINSTANCE, Table>& Tables() {
  static auto* tables = new std::map<HINSTANCE, Table>();  // never destroyed: modules unregister late
  return *tables;
}

// An integer id in place of a name (the high bits clear).
bool IsIntegerId(const WCHAR* name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

bool SameName(const WCHAR* a, const WCHAR* b) {
  if (IsIntegerId(a) || IsIntegerId(b)) return a == b;
  return lstrcmpiW(a, b) == 0;
}

}  // namespace

void RegisterBitmapResources(HINSTANCE module, const BitmapResource* entries, std::size_t count) {
  if (!module || !entries) return;
  Tables()[module] = Table{entries, count};
}

bool UnregisterBitmapResources(HINSTANCE module) { return Tables().erase(module) != 0; }

const BitmapResource* FindBitmapResource(HINSTANCE module, const WCHAR* name) {
  if (!name) return nullptr;
  auto found = Tables().find(module);
  if (found == Tables().end()) return nullptr;
  for (std::size_t i = 0; i < found->second.count; ++i)
    if (SameName(found->second.entries[i].name, name)) return &found->second.entries[i];
  return nullptr;
}

}  // namespace kvs::standin
