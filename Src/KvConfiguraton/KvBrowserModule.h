// The tool's calls into the database browser library, looked up in the loaded module on every call.
#pragma once

#include <KT/KT.h>
#include <Windows/Kernel.h>
#include <Windows/Types.h>
#include <kvsbrowser/KvBrowser.h>

// The exports of the browser library ("kvsbrowser"), which the tool never links: each call takes the
// handle of the already loaded module and looks its export up by name. A missing module or export
// answers E_FAIL without calling anything (and leaves an out pointer null).
class KvBrowserModule {
 public:
  // The module's export by name, as the type the caller knows it by; null when the module is not
  // loaded or has no such export.
  template <class Proc>
  static Proc Find(const char* exportName) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(FindExport(exportName)));
  }

  // KvCreateBrowser(browser, path, flags): *browser is cleared first.
  static HRESULT CreateBrowser(IDBBrowser** browser, const WCHAR* path, DWORD flags);
  // KvBrowserBackup(database, backup file).
  static HRESULT Backup(const WCHAR* database, const WCHAR* backupFile);
  // KvBrowserRestore(database, backup file).
  static HRESULT Restore(const WCHAR* database, const WCHAR* backupFile);
  // KvBrowserRepair(database).
  static HRESULT Repair(const WCHAR* database);
  // KvBrowserIsForeignFile(path, kind) == S_OK: an existing file that writing the kind
  // (KVB_WRITE_BACKUP, KVB_WRITE_EXPORT) would destroy. False when the export is missing.
  static bool IsForeignFile(const WCHAR* path, int kind);

  // Why the last call of exportName failed, for the user: the module or the export missing, else the
  // library's own reason (KvBrowserLastError), else fallback.
  static KvsStringW FailureReason(const char* exportName, const WCHAR* fallback);
  // The library's note on its last call that succeeded (KvBrowserLastNote); empty when none.
  static KvsStringW LastNote();

 private:
  static FARPROC FindExport(const char* exportName);
};
