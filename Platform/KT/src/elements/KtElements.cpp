// KT's "DefecateMem" switch and its compiled element functions for KvsStringW.
#include <KT/KtElements.h>
#include <Windows/Kernel.h>

#include <cstring>
#include <new>

namespace {

// Reads a switch from an ini file beside the module's own binary, and builds, copies and destroys
// runs of strings through shared element helpers.
constexpr DWORD kPathUnits = 2048;

// "<folder of KT's module>/kt.ini"; false when the module's file name cannot be found.
bool KtIniPath(WCHAR* path, DWORD size) {
  // A static's address lies inside this module's image, whose allocation base serves as its
  // HMODULE.
  static const int anchor = 0;
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(&anchor, &info, sizeof info)) return false;
  const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(info.AllocationBase), path, size);
  if (!length || length >= size) return false;
  WCHAR* separator = nullptr;
  for (WCHAR* p = path; *p; ++p)
    if (*p == u'\\' || *p == u'/') separator = p;
  if (!separator) return false;
  static constexpr char16_t kName[] = u"kt.ini";
  // The name takes 7 units with its terminator, the last landing at separator + 7; with 2048 units
  // the separator may stand at index 2040 at most.
  if (separator + sizeof kName / sizeof(char16_t) >= path + size) return false;
  std::memcpy(separator + 1, kName, sizeof kName);
  return true;
}

}  // namespace

bool KtDefecateMem() {
  // Evaluated on the first call only, so later edits of the ini file go unnoticed.
  static const bool on = [] {
    WCHAR path[kPathUnits];
    return KtIniPath(path, kPathUnits) && GetPrivateProfileIntW(u"kt", u"DefecateMem", 0, path) != 0;
  }();
  return on;
}

void KvsConstructElements(KvsStringW* elements, std::int64_t count) {
  kvs::standin::kt::ZeroElements(elements, count);
  for (std::int64_t i = 0; i < count; ++i) ::new (static_cast<void*>(elements + i)) KvsStringW();
}

void KvsCopyElements(KvsStringW* target, const KvsStringW* source, std::int64_t count) {
  kvs::standin::kt::AssignElements(target, source, count);
}

void KvsDestructElements(KvsStringW* elements, std::int64_t count) {
  // Destructors need intact strings, so they run before KillElements gets the storage.
  for (std::int64_t i = 0; i < count; ++i) elements[i].~KvsStringW();
  kvs::standin::kt::KillElements(elements, count);
}
