// The tool's calls into the database browser library, looked up in the loaded module on every call.
#include "KvBrowserModule.h"

namespace {
// The library's name in the module table.
constexpr const WCHAR* kBrowserModule = u"kvsbrowser.dll";
// Room for the library's reason line (a longer one gives way to the caller's fallback).
constexpr int kReasonCapacity = 1024;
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

KvsStringW KvBrowserModule::FailureReason(const char* exportName, const WCHAR* fallback) {
  if (!GetModuleHandleW(kBrowserModule)) return KvsStringW(u"the browser library kvsbrowser is not loaded");
  if (!FindExport(exportName)) {
    KvsStringW reason;
    reason.Format(u"the browser library has no export %hs", exportName);
    return reason;
  }
  auto lastError = Find<KvBrowserLastErrorProc>("KvBrowserLastError");
  WCHAR text[kReasonCapacity] = {};
  if (lastError && lastError(text, kReasonCapacity) <= kReasonCapacity && text[0]) return KvsStringW(text);
  return KvsStringW(fallback);
}

KvsStringW KvBrowserModule::LastNote() {
  auto lastNote = Find<KvBrowserLastNoteProc>("KvBrowserLastNote");
  WCHAR text[kReasonCapacity] = {};
  if (lastNote && lastNote(text, kReasonCapacity) <= kReasonCapacity) return KvsStringW(text);
  return KvsStringW();
}

HRESULT KvBrowserModule::Repair(const WCHAR* database) {
  auto repair = Find<KvBrowserRepairProc>("KvBrowserRepair");
  return repair ? repair(database) : E_FAIL;
}

bool KvBrowserModule::IsForeignFile(const WCHAR* path, int kind) {
  auto isForeign = Find<KvBrowserIsForeignFileProc>("KvBrowserIsForeignFile");
  return isForeign && isForeign(path, kind) == S_OK;
}
