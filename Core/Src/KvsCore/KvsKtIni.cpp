// The developer switches of "kt.ini" beside the module: the container switch bits and the assertion
// switch, both decided once per module.
#include <KvsMem.h>

#include <KvsPlatform.h>
#include <Windows/Kernel.h>
#include <Windows/User.h>

#include <vector>

namespace {

constexpr DWORD kPathUnits = 2048;
constexpr const WCHAR* kIniSection = u"kt";

// Module-wide state: a failed reading leaves the bits at 0 for good.
bool g_flagsRead = false;
DWORD g_flags = 0;
// Assertion switch: 0 not yet decided, -1 decided false, 1 decided true.
int g_assertState = 0;

struct KtIniKey {
  const WCHAR* name;
  DWORD bit;
};
constexpr KtIniKey kSwitchKeys[] = {
    {u"JumpArrOnAdd", KVS_KTINI_JUMP_ARR_ON_ADD},
    {u"JumpArrOnRemove", KVS_KTINI_JUMP_ARR_ON_REMOVE},
    {u"DefecateMem", KVS_KTINI_DEFECATE_MEM},
};

// Writes "<folder of the module holding anchor>\kt.ini" into path (size units); false when the module
// or its file name cannot be found or the name has no separator.
bool ModuleKtIniPath(const void* anchor, WCHAR* path, DWORD size) {
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(anchor, &info, sizeof info)) return false;
  if (!GetModuleFileNameW(static_cast<HMODULE>(info.AllocationBase), path, size)) return false;
  WCHAR* separator = KvsFindLastPathSeparator(path);
  if (!separator) return false;
  // The file name replaces everything after the separator, truncated to the buffer.
  WCHAR* out = separator + 1;
  WCHAR* const end = path + size - 1;
  for (const WCHAR* in = u"kt.ini"; *in && out < end; ++in) *out++ = *in;
  *out = 0;
  return true;
}

// The switch is decided while the module loads.
[[maybe_unused]] const bool g_assertAtLoad = IsAssertEnabled();

}  // namespace

DWORD ReadKtIniFlags() {
  if (g_flagsRead) return g_flags;
  g_flagsRead = true;
  WCHAR path[kPathUnits];
  if (!ModuleKtIniPath(&g_flagsRead, path, kPathUnits)) return 0;
  DWORD flags = 0;
  for (const KtIniKey& key : kSwitchKeys)
    if (GetPrivateProfileIntW(kIniSection, key.name, 0, path) != 0) flags |= key.bit;
  g_flags = flags;
  return g_flags;
}

bool IsAssertEnabled() {
  if (g_assertState < 0) return false;
  if (g_assertState > 0) return true;
  g_assertState = -1;
  if (!FindWindowW(u"_indebmon", nullptr)) return false;
  std::vector<WCHAR> path(kPathUnits);
  if (!ModuleKtIniPath(&g_assertState, path.data(), kPathUnits)) return false;
  if (GetPrivateProfileIntW(kIniSection, u"kvsassert", 0, path.data()) == 0) return false;
  g_assertState = 1;
  return true;
}
