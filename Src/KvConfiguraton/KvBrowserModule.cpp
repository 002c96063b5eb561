// The tool's calls into the database browser library, looked up in the loaded module on every call.
#include "KvBrowserModule.h"

namespace {
// The library's name in the module table.
constexpr const WCHAR* kBrowserModule = u"kvsbrowser.dll";
}  // namespace

FARPROC KvBrowserModule::FindExport(const char* exportName) {
  // Only the module the platform registration loaded counts: the tool never loads it itself.
  HMODULE module = GetModuleHandleW(kBrowserModule);
  return module ? GetProcAddress(module, exportName) : nullptr;
}

HRESULT KvBrowserModule::CreateBrowser(IDBBrowser** browser, const WCHAR* path, DWORD flags) {
  if (browser) *browser = nullptr;
  auto create = Find<KvCreateBrowserProc>("KvCreateBrowser");
  return create ? create(browser, path, flags) : E_FAIL;
}

HRESULT KvBrowserModule::Backup(const WCHAR* database, const WCHAR* backupFile) {
  auto backup = Find<KvBrowserBackupProc>("KvBrowserBackup");
  return backup ? backup(database, backupFile) : E_FAIL;
}

HRESULT KvBrowserModule::Restore(const WCHAR* database, const WCHAR* backupFile) {
  auto restore = Find<KvBrowserRestoreProc>("KvBrowserRestore");
  return restore ? restore(database, backupFile) : E_FAIL;
}

HRESULT KvBrowserModule::Repair(const WCHAR* database) {
  auto repair = Find<KvBrowserRepairProc>("KvBrowserRepair");
  return repair ? repair(database) : E_FAIL;
}
