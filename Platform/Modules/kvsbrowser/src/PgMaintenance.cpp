// Whole-database maintenance of the server backend: backup into a local archive, restore from one,
// and the rebuild of the indexes.
//
// Implementation notes: the server never reads or writes a file: the backup pulls every table through
// the session and writes the archive here (a temporary file renamed when complete), the restore reads
// the archive here and pushes the rows through the session. The restore replaces the schema's tables
// in one transaction (the server's definitions are transactional), so a failure anywhere leaves the
// previous content; a database the restore had to create is dropped again when it fails.
#include "Connection.h"

#include "Failure.h"
#include "PgArchive.h"
#include "PgConnection.h"
#include "Schema.h"
#include "TemporaryFile.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Types.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace kvs::standin::kvsbrowser {
namespace {

// Where databases are created and dropped: the server's maintenance database.
constexpr const char* kMaintenanceDatabase = "postgres";
// A restore waits this long for a session that holds one of the tables, then fails.
constexpr const char* kLockTimeout = "SET lock_timeout = '30s'";

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Creates the database on the maintenance connection unless it exists; created tells which.
std::int32_t EnsureDatabase(const DatabasePath& path, bool* created) {
  std::unique_ptr<PgConnection> admin = PgConnection::Connect(path, kMaintenanceDatabase, OpenMode::ReadWrite);
  if (!admin) return E_FAIL;
  Rows rows;
  if (!admin->Run("SELECT 1 FROM pg_database WHERE datname = ?1", {Value::Txt(path.database)}, &rows))
    return Fail(E_FAIL, admin->LastError());
  if (!rows.empty()) return S_OK;
  const std::string name = admin->Identifier(path.database);
  if (name.empty() ||
      !admin->RunScript("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"))
    return Fail(E_ACCESSDENIED, admin->LastError());
  kvs::testing::record("modules.kvsbrowser", "ServerCreateDatabase", path.database);
  *created = true;
  return S_OK;
}

void DropDatabase(const DatabasePath& path) {
  std::unique_ptr<PgConnection> admin = PgConnection::Connect(path, kMaintenanceDatabase, OpenMode::ReadWrite);
  const std::string name = admin ? admin->Identifier(path.database) : std::string();
  if (!name.empty() && admin->RunScript("DROP DATABASE " + name))
    kvs::testing::record("modules.kvsbrowser", "ServerDropDatabase", path.database);
}

// The number of tables, views and foreign tables outside the server's own schemas.
constexpr const char* kUserTableCount =
    "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname <> 'information_schema' "
    "AND n.nspname NOT LIKE 'pg\\_%'";

// True when the database may be replaced: it holds no table at all, or is a standards database.
bool MayReplace(PgConnection& db) {
  Rows rows;
  if (!db.Run(kUserTableCount, {}, &rows) || rows.empty()) return Fail(db.LastError());
  if (rows[0][0].integer == 0 || ReadVersion(db) != 0) return true;
  return Fail("the database holds tables of another application");
}

// Replaces the schema's tables with the archive's, all in one transaction.
std::int32_t LoadArchive(PgConnection& db, std::FILE* file, const ArchiveIndex& index) {
  if (!db.RunScript(kLockTimeout)) return Fail(E_FAIL, db.LastError());
  const bool loaded = InTransaction(db, [&] {
    return MayReplace(db) &&
           db.RunScript("DROP TABLE IF EXISTS elements, folders, meta, rates, translations, users") &&
           CreateTables(db, index.version) && (!index.HasTable("users") || CreateUsersTable(db)) &&
           LoadTables(db, file, index) && ReadVersion(db) == index.version;
  });
  return loaded ? S_OK : Fail(E_FAIL, db.LastError());
}

// Why a file is no server backup. A file database's backup is named as such, with the way its content
// reaches a server: a server database is restored only from a server backup.
std::string ArchiveRefusal(std::FILE* file, const std::filesystem::path& backupFile) {
  static constexpr char kFileDatabaseHeader[] = "SQLite format 3";
  char header[sizeof kFileDatabaseHeader] = {};
  const bool fileDatabase = std::fseek(file, 0, SEEK_SET) == 0 &&
                            std::fread(header, 1, sizeof header, file) == sizeof header &&
                            std::memcmp(header, kFileDatabaseHeader, sizeof header) == 0;
  const std::string named = "the backup file \"" + backupFile.string() + "\"";
  if (!fileDatabase) return named + " is not a backup of a standards database";
  return named +
         " is a file database's backup: a server database is restored only from a server "
         "backup; copy a file database to a server with a synchronisation (SyncAll or Clone)";
}

}  // namespace

std::int32_t BackupServerDatabase(const DatabasePath& database, const std::filesystem::path& backupFile) {
  std::unique_ptr<PgConnection> db = PgConnection::Connect(database, database.database, OpenMode::ReadOnly);
  if (!db) return E_FAIL;
  if (ReadVersion(*db) == 0) return Fail(E_FAIL, NoVersionReason(*db));
  TemporaryFile temporary(backupFile);
  if (!temporary.Made()) return E_ACCESSDENIED;
  File file(fdopen(dup(temporary.Descriptor()), "wb"));
  if (!file) return E_ACCESSDENIED;
  std::int32_t result = DumpDatabase(*db, file.get());
  if (result != S_OK) Fail(result, db->LastError());
  if (std::fclose(file.release()) != 0) result = Fail(E_FAIL, "cannot write \"" + backupFile.string() + "\"");
  if (result != S_OK) return result;
  return temporary.MoveTo() ? S_OK : E_ACCESSDENIED;
}

std::int32_t RestoreServerDatabase(const DatabasePath& database, const std::filesystem::path& backupFile) {
  if (RefuseIrregularFile(backupFile)) return FailWithFile(E_FAIL, "the backup file", backupFile);
  File file(std::fopen(backupFile.c_str(), "rb"));
  if (!file) return FailWithFile(E_FAIL, "the backup file", backupFile);
  std::optional<ArchiveIndex> index = ReadArchiveIndex(file.get());
  if (!index) return Fail(E_FAIL, ArchiveRefusal(file.get(), backupFile));
  bool created = false;
  std::unique_ptr<PgConnection> db = PgConnection::Connect(database, database.database, OpenMode::ReadWrite);
  if (!db) {
    // A missing database is made; the failure to reach it was expected.
    ClearFailure();
    std::int32_t made = EnsureDatabase(database, &created);
    if (made != S_OK) return made;
    db = PgConnection::Connect(database, database.database, OpenMode::ReadWrite);
  }
  std::int32_t result = db ? LoadArchive(*db, file.get(), *index) : E_FAIL;
  db.reset();
  if (result != S_OK && created) DropDatabase(database);
  return result;
}

std::int32_t RepairServerDatabase(const DatabasePath& database) {
  std::unique_ptr<PgConnection> db = PgConnection::Connect(database, database.database, OpenMode::ReadWrite);
  if (!db) return E_FAIL;
  if (ReadVersion(*db) == 0) return Fail(E_FAIL, NoVersionReason(*db));
  Rows rows;
  if (!db->Run("SELECT me.rolsuper OR pg_has_role(me.oid, d.datdba, 'MEMBER') FROM pg_roles me, pg_database d "
               "WHERE me.rolname = current_user AND d.datname = current_database()",
               {}, &rows) ||
      rows.empty())
    return E_FAIL;
  if (rows[0][0].integer == 0) return Fail(E_ACCESSDENIED, "the login does not own the database");
  const std::string name = db->Identifier(database.database);
  return !name.empty() && db->RunScript("REINDEX DATABASE " + name) ? S_OK : Fail(E_FAIL, db->LastError());
}

}  // namespace kvs::standin::kvsbrowser
