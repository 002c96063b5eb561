// The library's plain exports: open a browser, backup, restore, repair, convert, and the extras for
// tests and the sample job.
#include <Modules/ModuleExports.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "Browser.h"
#include "DatabasePath.h"
#include "Failure.h"
#include "PgArchive.h"
#include "Schema.h"

namespace {

using namespace kvs::standin::kvsbrowser;

// Offers the library's operations as plain exported functions that work on path texts. A typical
// call forgets the last failure, parses and checks its paths, then hands the work to the file or
// the server variant of the operation. Reasons and notes collect in the per-thread store of
// Failure.cpp, so KvBrowserLastError and KvBrowserLastNote must be called on the same thread,
// before another export clears them. The seeding and describing functions create sample databases
// and print a database's content as text.
const kvs::standin::modules::AttachRecord s_attach("kvsbrowser");

// The answer for a path this build cannot serve: SQL Server databases are refused, malformed text too.
HRESULT Refusal(const DatabasePath& path) {
  if (path.kind == DatabasePath::Kind::SqlServer)
    return Fail(E_NOTIMPL, "SQL Server databases are not supported");
  return Fail(E_INVALIDARG, "not a database path");
}

bool IsFile(const DatabasePath& path) {
  return path.kind == DatabasePath::Kind::File;
}

bool IsServer(const DatabasePath& path) {
  return path.kind == DatabasePath::Kind::PgSql;
}

bool IsDatabase(const DatabasePath& path) {
  return IsFile(path) || IsServer(path);
}

// True when file is a regular file holding an export of this library; never opens anything else.
bool IsExportFileAt(const std::filesystem::path& file) {
  // The overload with an error code does not throw for a file system error; such a file simply
  // counts as no export.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  std::unique_ptr<IConnection> db = OpenFileDatabase(file.string(), OpenMode::ReadOnly);
  const bool exported = db && ReadVersion(*db) != 0 && IsExportFile(*db);
  // Opening a file that is no database may keep a reason. It is dropped because Fail holds on to
  // the first reason, which would then hide the one the restore gives next.
  ClearFailure();
  return exported;
}

// The journal's text of a caller's path: as passed, "(null)" for none.
std::string Arg(const WCHAR* text) {
  return text ? ToUtf8(text) : "(null)";
}

bool FillSample(IConnection& db, int version) {
  return CreateSchema(db, version) && SeedSample(db, version);
}

// A server database that holds no table of the schema yet receives the sample, in one transaction.
HRESULT SeedServer(const DatabasePath& path) {
  std::unique_ptr<IConnection> db = OpenServerDatabase(path, OpenMode::ReadWrite);
  if (!db) return E_FAIL;
  // One of these tables is enough to refuse, so a partly filled schema is never seeded over.
  if (db->HasTable("meta") || db->HasTable("folders") || db->HasTable("elements")) return E_ACCESSDENIED;
  // SeedSample runs its own transaction on a file; on the server the one begun here holds everything.
  const bool seeded = InTransaction(*db, [&] {
    return CreateSchema(*db, KVB_CURRENT_VERSION) && SeedSampleRows(*db, KVB_CURRENT_VERSION);
  });
  return seeded ? S_OK : E_FAIL;
}

HRESULT SeedFile(const WCHAR* text, int version) {
  DatabasePath path = ParseDatabasePath(text);
  if (version < 1 || version > KVB_CURRENT_VERSION) return E_INVALIDARG;
  // A server database is seeded only at the current version; older versions exist as sample files
  // only.
  if (IsServer(path)) return version == KVB_CURRENT_VERSION ? SeedServer(path) : E_INVALIDARG;
  if (path.kind != DatabasePath::Kind::File) return E_INVALIDARG;
  return WriteNewDatabaseFile(path.file, false,
                              [version](IConnection& db) { return FillSample(db, version); });
}

// Null prints as "-", the same as a text holding a single dash. Types not listed print their bytes
// unchanged.
std::string Text(const Value& v) {
  switch (v.type) {
    case Value::Type::Null:
      return "-";
    case Value::Type::Integer:
      return std::to_string(v.integer);
    case Value::Type::Real:
      return kvs::testing::num(v.real);
    default:
      return v.bytes;
  }
}

// One line per row of query, its columns separated by spaces, after the prefix.
void Describe(IConnection& db, const char* prefix, const char* query, std::ostringstream& out) {
  Rows rows;
  // A query that fails adds no line, so the description goes on without that section.
  if (!db.Run(query, {}, &rows)) return;
  for (const Row& row : rows) {
    out << prefix;
    for (const Value& v : row) out << ' ' << Text(v);
    out << '\n';
  }
}

// Copies text with its terminator into buffer when it fits; the characters needed.
int CopyOut(const std::u16string& text, WCHAR* buffer, int capacity) {
  // Counts UTF-16 units with the terminator: "abc" needs 4, and a capacity of 3 copies nothing
  // rather than a cut text. A caller can pass a null buffer to learn the size first.
  const int needed = static_cast<int>(text.size()) + 1;
  if (buffer && capacity >= needed) std::copy(text.c_str(), text.c_str() + needed, buffer);
  return needed;
}

}  // namespace

KVS_MODULE_EXPORT HRESULT KvCreateBrowser(IDBBrowser** browser, const WCHAR* text, DWORD flags) {
  ClearFailure();
  if (!browser) return E_INVALIDARG;
  *browser = nullptr;
  DatabasePath path = ParseDatabasePath(text);
  // Recorded before the path is judged, so refused calls appear in the journal too.
  kvs::testing::record("modules.kvsbrowser", "KvCreateBrowser", Arg(text));
  if (!IsDatabase(path)) return Refusal(path);
  OpenMode mode = (flags & KVB_OPEN_READ_ONLY) ? OpenMode::ReadOnly : OpenMode::ReadWrite;
  *browser = new CDBBrowser(Database::Open(path, mode));
  // Success means only that the browser object was made. Database::Open may have answered null,
  // and the browser is then built around that null.
  return S_OK;
}

KVS_MODULE_EXPORT HRESULT KvBrowserBackup(const WCHAR* database, const WCHAR* backupFile) {
  ClearFailure();
  kvs::testing::record("modules.kvsbrowser", "KvBrowserBackup", Arg(database) + "|" + Arg(backupFile));
  DatabasePath path = ParseDatabasePath(database);
  if (!IsDatabase(path)) return Refusal(path);
  std::optional<std::filesystem::path> file = PlainFile(backupFile);
  if (!file) return E_INVALIDARG;
  // Tested before either kind of backup starts, so a file the user may not write is refused
  // without reading the database.
  if (RefuseUnwritableFile(*file, "the backup file")) return E_ACCESSDENIED;
  if (IsServer(path)) return BackupServerDatabase(path, *file);
  return BackupFileDatabase(path.file.string(), *file);
}

KVS_MODULE_EXPORT HRESULT KvBrowserRestore(const WCHAR* database, const WCHAR* backupFile) {
  ClearFailure();
  kvs::testing::record("modules.kvsbrowser", "KvBrowserRestore", Arg(database) + "|" + Arg(backupFile));
  DatabasePath path = ParseDatabasePath(database);
  if (path.kind != DatabasePath::Kind::File && !IsServer(path)) return Refusal(path);
  std::optional<std::filesystem::path> file = PlainFile(backupFile);
  if (!file) return E_INVALIDARG;
  // An export holds one folder: it would replace the whole database with that folder.
  if (IsExportFileAt(*file))
    return Fail(KVB_E_EXPORT_FILE,
                "the backup file \"" + file->string() + "\" is an export file, not a backup");
  // Here the database file is what gets replaced, so it is the one tested for writing; a server
  // path has no local file to test.
  if (path.kind == DatabasePath::Kind::File && RefuseUnwritableFile(path.file, "the database"))
    return E_ACCESSDENIED;
  // The server reads its archive from here, never from a path of its own.
  if (IsServer(path)) return RestoreServerDatabase(path, *file);
  // Only an archive of this library's schema replaces a database.
  return RestoreFileDatabase(path.file, *file);
}

KVS_MODULE_EXPORT HRESULT KvBrowserRepair(const WCHAR* database) {
  ClearFailure();
  kvs::testing::record("modules.kvsbrowser", "KvBrowserRepair", Arg(database));
  DatabasePath path = ParseDatabasePath(database);
  if (!IsDatabase(path)) return Refusal(path);
  if (IsServer(path)) return RepairServerDatabase(path);
  return RepairFileDatabase(path.file.string());
}

// Writes the content of a file or server database into a new database file of the current version.
// The int answered carries the same HRESULT codes as the other exports.
KVS_MODULE_EXPORT int KVD2KVDI(const WCHAR* source, const WCHAR* destination) {
  ClearFailure();
  DatabasePath from = ParseDatabasePath(source);
  std::optional<std::filesystem::path> to = PlainFile(destination);
  if (!IsDatabase(from)) return Refusal(from);
  if (!to) return E_INVALIDARG;
  std::unique_ptr<Database> old = Database::Open(from, OpenMode::ReadOnly);
  if (!old) return E_FAIL;
  // Needs the opened source, because IsSource compares the destination with the database itself;
  // it has to come before the new file is written.
  if (old->IsSource(*to)) return E_INVALIDARG;
  const int version = old->Version();
  // The source version goes to ConvertContent, while the schema made here is always the current
  // one. Both steps must succeed for the callback to answer true.
  return WriteNewDatabaseFile(*to, false, [&](IConnection& db) {
    return CreateSchema(db, KVB_CURRENT_VERSION) && ConvertContent(old->Connection(), version, db);
  });
}

// Tells whether an existing file is something other than what this library would write there. S_OK
// means foreign; S_FALSE covers the library's own files and also server paths, missing files and
// whatever is not a regular file.
KVS_MODULE_EXPORT HRESULT KvBrowserIsForeignFile(const WCHAR* text, int kind) {
  DatabasePath path = ParseDatabasePath(text);
  std::error_code error;
  if (path.kind != DatabasePath::Kind::File || !std::filesystem::exists(path.file, error)) return S_FALSE;
  // Never opened: a named pipe would hold the caller.
  if (!std::filesystem::is_regular_file(path.file, error)) return S_FALSE;
  std::unique_ptr<IConnection> db = OpenFileDatabase(path.file.string(), OpenMode::ReadOnly);
  const bool ours = db && ReadVersion(*db) != 0;
  // For an export only another export counts as the library's own: a full database has a version
  // but is no export, so it answers S_OK here and S_FALSE for other kinds.
  if (kind == KVB_WRITE_EXPORT) {
    const bool export_ = ours && IsExportFile(*db);
    ClearFailure();
    return export_ ? S_FALSE : S_OK;
  }
  if (ours) return S_FALSE;
  // A backup of a server is an archive, not a database, so a file that did not open as one gets
  // this second test. The unique_ptr closes the file on each return and skips fclose when fopen
  // gave null.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> archive(std::fopen(path.file.c_str(), "rb"), std::fclose);
  if (archive && ReadArchiveIndex(archive.get())) return S_FALSE;
  ClearFailure();
  return S_OK;
}
KVS_MODULE_EXPORT HRESULT KvBrowserSeedSample(const WCHAR* path) {
  return SeedFile(path, KVB_CURRENT_VERSION);
}

KVS_MODULE_EXPORT HRESULT KvBrowserSeedVersion(const WCHAR* path, int version) {
  // Takes older versions only, from 1 to one below the current; the current one is left to
  // KvBrowserSeedSample.
  return version == KVB_CURRENT_VERSION ? E_INVALIDARG : SeedFile(path, version);
}

KVS_MODULE_EXPORT HRESULT KvBrowserSetUser(const WCHAR* database, const WCHAR* user, int role) {
  DatabasePath path = ParseDatabasePath(database);
  if (!IsDatabase(path)) return Refusal(path);
  if (role < 0 || role > KVB_ROLE_USER) return E_INVALIDARG;
  std::unique_ptr<Database> db = Database::Open(path, OpenMode::ReadWrite);
  if (!db) return E_FAIL;
  // Null stands for the current user as the database knows it. An empty text does not: it is
  // refused below, as is a current user whose name cannot be found.
  std::string name = user ? ToUtf8(user) : db->UserName();
  if (name.empty()) return E_INVALIDARG;
  return db->SetUser(name, role) ? S_OK : E_FAIL;
}

// Does not clear the reason, so it can be called once for the size and again for the text. With no
// reason kept it answers 1, for the terminator alone.
KVS_MODULE_EXPORT int KvBrowserLastError(WCHAR* buffer, int capacity) {
  return CopyOut(FromUtf8(FailureReason()), buffer, capacity);
}

KVS_MODULE_EXPORT int KvBrowserLastNote(WCHAR* buffer, int capacity) {
  return CopyOut(FromUtf8(OperationNote()), buffer, capacity);
}

// Answers -1 when the database cannot be described, which no size can equal, since CopyOut counts
// at least the terminator.
KVS_MODULE_EXPORT int KvBrowserDescribe(const WCHAR* database, WCHAR* buffer, int capacity) {
  DatabasePath path = ParseDatabasePath(database);
  if (!IsDatabase(path)) return -1;
  std::unique_ptr<Database> db = Database::Open(path, OpenMode::ReadOnly);
  if (!db) return -1;
  IConnection& c = db->Connection();
  std::ostringstream out;
  out << "version " << db->Version() << '\n';
  Describe(c, "folder", "SELECT path FROM folders ORDER BY path", out);
  // The dialects differ in how they write the id in hexadecimal, but the output agrees: id 255
  // prints as FF in both. Files before version 3 have one model column in place of model_vost and
  // model_inv, so their element lines are one value shorter.
  if (c.SqlDialect() == Dialect::Postgres)
    Describe(
        c, "element",
        "SELECT upper(to_hex(e.id)), f.path, e.name, e.kind, e.data, e.model_vost, e.model_inv, e.modified "
        "FROM elements e JOIN folders f ON f.id = e.folder ORDER BY e.id",
        out);
  else if (db->Version() >= 3)
    Describe(
        c, "element",
        "SELECT printf('%X', e.id), f.path, e.name, e.kind, e.data, e.model_vost, e.model_inv, e.modified "
        "FROM elements e JOIN folders f ON f.id = e.folder ORDER BY e.id",
        out);
  else
    Describe(c, "element",
             "SELECT printf('%X', e.id), f.path, e.name, e.kind, e.data, e.model, e.modified "
             "FROM elements e JOIN folders f ON f.id = e.folder ORDER BY e.id",
             out);
  // These tables may be absent, so each is looked up first; a missing one leaves its lines out.
  if (c.HasTable("rates")) Describe(c, "rate", "SELECT code, value, modified FROM rates ORDER BY code", out);
  if (c.HasTable("translations"))
    Describe(c, "translation", "SELECT key, lang, text FROM translations ORDER BY key, lang", out);
  if (c.HasTable("users")) Describe(c, "user", "SELECT name, role FROM users ORDER BY name", out);
  return CopyOut(FromUtf8(out.str()), buffer, capacity);
}
