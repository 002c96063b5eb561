// The one operation a command line chooses: dispatch, synchronisation, backup, restore, conversion
// and registered commands.
#include "CommandLineOperation.h"

#include <KvTyp/KvTypValues.h>

#include "CommandRegistry.h"
#include "KvBrowserHolder.h"
#include "KvBrowserModule.h"
#include "OperationArguments.h"
#include "WriteFailureLine.h"
#include "WriteOutputLine.h"

namespace {

// Synchronisation needs databases of this schema version or later.
constexpr int kSyncVersion = 3;
// An option's bit in the flag word of each synchronisation, in the order of SyncOperation; 0 where the
// option has no effect on that operation.
struct SyncOption {
  bool CommandLineOptions::*option;
  DWORD bits[3];
};
constexpr SyncOption kSyncOptions[] = {
    {&CommandLineOptions::m_bNo3d, {KVB_SYNC_NO_3D, KVB_SYNC_NO_3D, KVB_SYNC_NO_3D}},
    {&CommandLineOptions::m_bNoVost3d, {KVB_SYNC_NO_VOST_3D, KVB_SYNC_NO_VOST_3D, KVB_SYNC_NO_VOST_3D}},
    {&CommandLineOptions::m_bNoInv3d, {KVB_SYNC_NO_INV_3D, KVB_SYNC_NO_INV_3D, KVB_SYNC_NO_INV_3D}},
    {&CommandLineOptions::m_bForceVost3d, {KVB_SYNC_FORCE_VOST_3D, 0, 0}},
    {&CommandLineOptions::m_bForceInv3d, {KVB_SYNC_FORCE_INV_3D, 0, 0}},
    {&CommandLineOptions::m_bRewrite, {KVB_SYNC_REWRITE, KVB_SYNC_REWRITE, 0}},
    {&CommandLineOptions::m_bWkpRates, {KVB_SYNC_RATES, KVB_SYNC_RATES, KVB_SYNC_RATES}},
};

// One synchronisation's base flag word and lines.
struct SyncKind {
  DWORD base;
  const OperationRoles* roles;
  const WCHAR* action;        // of the reason line
  const WCHAR* sourceAction;  // of the reason line when the source does not open
  const WCHAR* log;           // formatted with two texts
  bool sourceFirst;           // the log line names the source first
  const WCHAR* success;
  const WCHAR* failure;
};
// In the order of SyncOperation.
constexpr SyncKind kSyncKinds[] = {
    {KVB_SYNC_EXISTING, &kSyncRoles, u"synchronise", u"synchronise from", u"SyncExist\tDest:%s\tSrc:%s\n",
     false, u"SyncExist Complete", u"SyncExist Failed"},
    {KVB_SYNC_ALL, &kSyncRoles, u"synchronise", u"synchronise from", u"SyncAll\tDest:%s\tSrc:%s\n", false,
     u"SyncAll Complete", u"SyncAll Failed"},
    {KVB_SYNC_CLONE, &kCloneRoles, u"clone into", u"clone from", u"Clone \"%s\" to \"%s\".\n", true,
     u"Clone complete.", u"Clone failed."},
};
int IndexOf(SyncOperation operation) {
  return static_cast<int>(operation);
}

void WriteFormatted(const WCHAR* format, const WCHAR* first, const WCHAR* second) {
  KvsStringW line;
  line.Format(format, first, second);
  WriteOutputLine(line);
}

// The destination synchronised from the source; on failure the reason line names the database at
// fault.
bool Synchronise(const KvBrowserHolder& destination, SyncOperation operation,
                 const CommandLineOptions& options) {
  const SyncKind& kind = kSyncKinds[IndexOf(operation)];
  if (!HasOperationArguments(options, *kind.roles)) return false;
  if (!destination.HasVersion(kSyncVersion)) {
    KvsStringW reason = destination.Failure();
    // A synchronisation never makes its destination: said when the database was reached and is missing
    // or holds no schema, not when a server could not be reached at all.
    if (!destination.IsOpen() &&
        (reason == u"the database does not exist" || reason == u"not a standards database"))
      reason += u" (the destination must be an existing database: -restore or -convert makes one)";
    WriteFailureLine(kind.action, options.m_strDestination, reason);
    return false;
  }
  KvBrowserHolder source(options.m_strSource);
  if (!source.Created() || !source.HasVersion(kSyncVersion)) {
    WriteFailureLine(
        kind.sourceAction, options.m_strSource,
        source.Failure().IsEmpty() ? u"the database cannot be opened" : source.Failure().GetString());
    return false;
  }
  if (destination->Synchronize(source.Get(), SyncFlagWord(operation, options))) return true;
  WriteFailureLine(kind.action, options.m_strDestination,
                   KvBrowserModule::FailureReason("KvCreateBrowser", u"the synchronisation failed"));
  return false;
}

int RunSync(SyncOperation operation, const CommandLineOptions& options) {
  const SyncKind& kind = kSyncKinds[IndexOf(operation)];
  KvBrowserHolder destination(options.m_strDestination);
  if (kind.sourceFirst)
    WriteFormatted(kind.log, options.m_strSource, options.m_strDestination);
  else
    WriteFormatted(kind.log, options.m_strDestination, options.m_strSource);
  const bool done = Synchronise(destination, operation, options);
  if (!done) {
    WriteOutputLine(kind.failure);
    return 1;
  }
  WriteOutputLine(kind.success);
  return 0;
}

// The operations in dispatch order: the first that the options request runs.
struct Operation {
  bool (*requested)(const CommandLineOptions& options);
  int (*run)(const CommandLineOptions& options);
};
const Operation kOperations[] = {
    {[](const CommandLineOptions& o) { return o.m_bConvert; }, RunConversion},
    {[](const CommandLineOptions& o) { return o.m_bImport; }, RunImport},
    {[](const CommandLineOptions& o) { return o.m_bExport; }, RunExport},
    {[](const CommandLineOptions& o) { return o.m_bSyncEx; }, RunSyncExisting},
    {[](const CommandLineOptions& o) { return o.m_bBackup; }, RunBackup},
    {[](const CommandLineOptions& o) { return o.m_bRestore; }, RunRestore},
    {[](const CommandLineOptions& o) { return o.m_bSyncAll; }, RunSyncAll},
    {[](const CommandLineOptions& o) { return o.m_bClone; }, RunClone},
    {[](const CommandLineOptions& o) { return !o.m_strTranslatePath.IsEmpty(); }, RunTranslation},
    {[](const CommandLineOptions& o) { return !o.m_strCommandName.IsEmpty(); }, RunRegisteredCommand},
};

const Operation* RequestedOperation(const CommandLineOptions& options) {
  for (const Operation& operation : kOperations)
    if (operation.requested(options)) return &operation;
  return nullptr;
}

}  // namespace

bool HasCommandLineOperation(const CommandLineOptions& options) {
  return RequestedOperation(options) != nullptr;
}

int RunCommandLineOperation(const CommandLineOptions& options) {
  const Operation* operation = RequestedOperation(options);
  ReasonsAfterResult reasonsLast;
  return operation ? operation->run(options) : 1;
}

DWORD SyncFlagWord(SyncOperation operation, const CommandLineOptions& options) {
  DWORD word = kSyncKinds[IndexOf(operation)].base;
  for (const SyncOption& entry : kSyncOptions)
    if (options.*entry.option) word |= entry.bits[IndexOf(operation)];
  return word;
}

int RunSyncExisting(const CommandLineOptions& options) {
  return RunSync(SyncOperation::Existing, options);
}

int RunSyncAll(const CommandLineOptions& options) {
  return RunSync(SyncOperation::All, options);
}

int RunClone(const CommandLineOptions& options) {
  return RunSync(SyncOperation::Clone, options);
}

int RunBackup(const CommandLineOptions& options) {
  WriteFormatted(u"Backup\tDest:%s\tSrc:%s\n", options.m_strDestination, options.m_strSource);
  if (!HasOperationArguments(options, kBackupRoles) ||
      !MayReplaceDestination(options, kBackupRoles, KVB_WRITE_BACKUP)) {
    WriteOutputLine(u"Backup Failed");
    return 1;
  }
  const HRESULT result = KvBrowserModule::Backup(options.m_strSource, options.m_strDestination);
  WriteOutputLine(result == 0 ? u"Backup Complete" : u"Backup Failed");
  if (result != 0)
    WriteFailureLine(u"back up", options.m_strSource,
                     KvBrowserModule::FailureReason("KvBrowserBackup", u"the backup failed"));
  return result;
}

int RunRestore(const CommandLineOptions& options) {
  WriteFormatted(u"Restore\tDest:%s\tSrc:%s\n", options.m_strDestination, options.m_strSource);
  if (!HasOperationArguments(options, kRestoreRoles) ||
      !MayReplaceDestination(options, kRestoreRoles, KVB_WRITE_BACKUP)) {
    WriteOutputLine(u"Restore Failed");
    return 1;
  }
  const HRESULT result = KvBrowserModule::Restore(options.m_strDestination, options.m_strSource);
  if (result == 0) return 0;
  WriteOutputLine(u"Restore Failed");
  KvsStringW reason = KvBrowserModule::FailureReason("KvBrowserRestore", u"the restore failed");
  // An export holds one folder; it is read into a database by an import, never restored over one.
  if (result == KVB_E_EXPORT_FILE) reason += u" (-import reads an export file into a database)";
  WriteFailureLine(u"restore", options.m_strDestination, reason);
  return result;
}

int RunConversion(const CommandLineOptions& options) {
  if (!HasOperationArguments(options, kConvertRoles)) return 1;
  auto convert = KvBrowserModule::Find<KVD2KVDIProc>("KVD2KVDI");
  const int result = convert ? convert(options.m_strSource, options.m_strDestination) : 1;
  if (result != 0)
    WriteFailureLine(u"convert", options.m_strSource,
                     KvBrowserModule::FailureReason("KVD2KVDI", u"the conversion failed"));
  return result;
}

int RunRegisteredCommand(const CommandLineOptions& options) {
  if (!gCommandRegistry.FindCommandFor(options.m_strCommandName)) {
    WriteFailureLine(u"run", options.m_strCommandName, u"no command of that name is registered");
    return 1;
  }
  KVSVariant parameter(options.m_strCommandParameter);
  gCommandRegistry.ExecuteCommand(options.m_strCommandName, &parameter);
  return 0;
}
