// The command-line operations that move content between a database and a file: import, export and
// translation.
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>

#include "CommandLineOperation.h"
#include "KvBrowserHolder.h"
#include "KvBrowserModule.h"
#include "OperationArguments.h"
#include "WriteFailureLine.h"
#include "WriteOutputLine.h"

namespace {

// The import destination that stands for the configured default database (compared case-sensitively).
constexpr const WCHAR* kDefaultDatabaseName = u"AcadCfg";
// Where the default database is configured: the context's folder of this kind, and this parameter
// of the default parameters under this standard.
constexpr std::int32_t kDefaultDatabaseFolder = 43;
constexpr std::int32_t kDefaultDatabaseParameter = 9;
constexpr std::int32_t kDefaultDatabaseStandard = 0x8000;
// The rates synchronisation needs a source of this schema version or later.
constexpr int kRatesVersion = 3;

bool IsAdministrator(int role) {
  return role == KVB_ROLE_ADMIN || role == KVB_ROLE_SINGLE_USER;
}

constexpr const WCHAR* kAdminRoleReason = u"the user must have the administrator role";

// The reason the library gave for its last failed operation, or fallback.
KvsStringW LibraryReason(const WCHAR* fallback) {
  return KvBrowserModule::FailureReason("KvCreateBrowser", fallback);
}

// The path of the configured default database: the default-parameter manager reads it in the
// context's configuration folder.
KvsStringW DefaultDatabasePath() {
  gpKvDefParamManager->SetDocument(gpKvContext->GetFolder(kDefaultDatabaseFolder));
  const KVSVariant value =
      gpKvDefParamManager->GetDefParamValue(kDefaultDatabaseParameter, kDefaultDatabaseStandard, 0);
  return KvsStringW(static_cast<const WCHAR*>(value));
}

void WriteTransferLog(const WCHAR* format, const CommandLineOptions& options, const WCHAR* destination) {
  KvsStringW line;
  line.Format(format, destination, options.m_strFolder.GetString(), options.m_strSource.GetString(),
              options.m_bWait ? 1 : 0);
  WriteOutputLine(line);
}

bool ImportFolder(IDBBrowser* destination, const CommandLineOptions& options, const WCHAR* destinationPath) {
  MObjPtr<IDBFolder> folder;
  folder.Attach(destination->GetFolder(options.m_strFolder, 0, 0));
  if (folder.p && folder.p->ImportFrom(options.m_strSource)) return true;
  WriteFailureLine(u"import into", destinationPath, LibraryReason(u"the import failed"));
  return false;
}

// The rates subset of the source into the destination; its result does not count.
void SyncRates(IDBBrowser* destination, const CommandLineOptions& options) {
  KvBrowserHolder source(options.m_strSource);
  if (source.HasVersion(kRatesVersion)) destination->Synchronize(source.Get(), KVB_SYNC_RATES);
}

bool ExportFolderOrElement(IDBBrowser* source, const CommandLineOptions& options) {
  if (options.m_strFolder.GetAt(0) == u'\\') {
    MObjPtr<IDBFolder> folder;
    folder.Attach(source->GetFolder(options.m_strFolder, 0, 0));
    return folder.p && folder.p->ExportTo(options.m_strDestination);
  }
  const ULONGLONG id = ParseElementId(options.m_strFolder);
  MObjPtr<IDBElement> element;
  element.Attach(source->GetElement(0, &id, KVB_ELEMENT_BY_ID));
  return element.p && element.p->ExportTo(options.m_strDestination);
}

// The export; on failure the reason line names the source.
bool ExportFrom(const KvBrowserHolder& source, const CommandLineOptions& options) {
  const WCHAR* reason = nullptr;
  KvsStringW libraryReason;
  if (options.m_strFolder.IsEmpty()) {
    reason = u"no folder or element named";
  } else if (!source.IsOpen()) {
    reason = source.Failure();
  } else if (!ExportFolderOrElement(source.Get(), options)) {
    libraryReason = LibraryReason(u"the export failed");
    reason = libraryReason;
  }
  if (reason) WriteFailureLine(u"export from", options.m_strSource, reason);
  return !reason;
}

int HexDigit(WCHAR ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  return -1;
}

bool IsBlank(WCHAR ch) {
  return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

}  // namespace

ULONGLONG ParseElementId(const WCHAR* text) {
  // As a hexadecimal scan reads it: leading blanks, an optional sign and "0x", then the digits up to
  // the first other character; the value wraps at 64 bits.
  const WCHAR* p = text ? text : u"";
  while (IsBlank(*p)) ++p;
  const bool negative = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && HexDigit(p[2]) >= 0) p += 2;
  if (HexDigit(*p) < 0) return KVB_INVALID_ELEMENT_ID;
  ULONGLONG value = 0;
  for (; HexDigit(*p) >= 0; ++p) value = (value << 4) | static_cast<ULONGLONG>(HexDigit(*p));
  if (negative) value = ~value + 1;
  return value == 0 ? KVB_INVALID_ELEMENT_ID : value;
}

int RunImport(const CommandLineOptions& options) {
  KvsStringW destinationPath = options.m_strDestination;
  if (destinationPath == kDefaultDatabaseName) destinationPath = DefaultDatabasePath();
  KvBrowserHolder destination(destinationPath);
  WriteTransferLog(u"Import Dest:%s Folder:%s Src:%s Wait:%d\n", options, destinationPath);
  if (!HasOperationArguments(options, kImportRoles)) {
    WriteOutputLine(u"Import Failed");
    return 1;
  }
  if (options.m_strFolder.IsEmpty()) {
    WriteOutputLine(u"Import Failed");
    WriteFailureLine(u"cannot import: no folder given (/folder:<folder>, \\ for the root)");
    return 1;
  }
  if (!destination.IsOpen()) {
    WriteOutputLine(u"Import Failed");
    WriteFailureLine(u"import into", destinationPath, destination.Failure());
    return 1;
  }
  // Without the wait flag only an administrator imports; the rates follow only an allowed import.
  if (!options.m_bWait && !IsAdministrator(destination->GetRole())) {
    WriteOutputLine(u"Import Failed");
    WriteFailureLine(u"import into", destinationPath, kAdminRoleReason);
    return 1;
  }
  const bool imported = ImportFolder(destination.Get(), options, destinationPath);
  if (imported) WriteOutputLine(u"Import Complete");
  if (options.m_bWkpRates) SyncRates(destination.Get(), options);
  if (imported) return 0;
  WriteOutputLine(u"Import Failed");
  return 1;
}

int RunExport(const CommandLineOptions& options) {
  KvBrowserHolder source(options.m_strSource);
  WriteTransferLog(u"Export Dest:%s Folder:%s Src:%s Wait:%d\n", options, options.m_strDestination);
  if (!HasOperationArguments(options, kExportRoles) ||
      !MayReplaceDestination(options, kExportRoles, KVB_WRITE_EXPORT) || !ExportFrom(source, options)) {
    WriteOutputLine(u"Export Failed");
    return 1;
  }
  WriteOutputLine(u"Export Complete");
  return 0;
}

int RunTranslation(const CommandLineOptions& options) {
  KvBrowserHolder destination(options.m_strDestination);
  KvsStringW line;
  line.Format(u"Translate Dest:%s Src:%s Export:%d\n", options.m_strDestination.GetString(),
              options.m_strTranslatePath.GetString(), options.m_bExport ? 1 : 0);
  WriteOutputLine(line);
  if (!HasOperationArguments(options, kTranslateRoles)) {
    WriteOutputLine(u"Translate Failed");
    return 1;
  }
  KvsStringW reason;
  if (!destination.IsOpen()) {
    reason = destination.Failure();
  } else if (!IsAdministrator(destination->GetRole())) {
    WriteOutputLine(u"Failed. User must have AdminRole");
    reason = kAdminRoleReason;
  } else if (!destination->Translate(!options.m_bExport, options.m_strTranslatePath)) {
    reason = LibraryReason(u"the translation failed");
  }
  if (reason.IsEmpty()) {
    WriteOutputLine(u"Translate Complete");
    // A file without rows: the run succeeded, but nothing changed.
    const KvsStringW note = KvBrowserModule::LastNote();
    if (!note.IsEmpty()) WriteOutputLine(KvsStringW(u"\n") + note);
    return 0;
  }
  WriteOutputLine(u"Translate Failed");
  WriteFailureLine(u"translate", options.m_strDestination, reason);
  return 1;
}
