// Whole-database maintenance of the server backend: backup into a local archive, restore from one,
// and the rebuild of the indexes.
//
// Implementation notes: the server never reads or writes a file: the backup pulls every table through
// the session and writes the archive here (a temporary file renamed when complete), the restore reads
// the archive here and pushes the rows through the session. The restore replaces the schema's tables
// in one transaction (the server's definitions are transactional), so a failure anywhere leaves the
// previous content; a database the restore had to create is dropped again when it fails.
#include "Connection.h"

#include "PgArchive.h"
#include "PgConnection.h"
#include "Schema.h"
#include "TemporaryFile.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Types.h>

#include <unistd.h>

#include <cstdio>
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
  if (!admin->Run("SELECT 1 FROM pg_database WHERE datname = ?1", {Value::Txt(path.database)}, &rows)) return E_FAIL;
  if (!rows.empty()) return S_OK;
  const std::string name = admin->Identifier(path.database);
  if (name.empty() ||
      !admin->RunScript("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"))
    return E_ACCESSDENIED;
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

// Replaces the schema's tables with the archive's, all in one transaction.
std::int32_t LoadArchive(PgConnection& db, std::FILE* file, const ArchiveIndex& index) {
  if (!db.RunScript(kLockTimeout)) return E_FAIL;
  const bool loaded = InTransaction(db, [&] {
    return db.RunScript("DROP TABLE IF EXISTS elements, folders, meta, rates, translations, users") &&
           CreateTables(db, index.version) && (!index.HasTable("users") || CreateUsersTable(db)) &&
           LoadTables(db, file, index) && ReadVersion(db) == index.version;
  });
  return loaded ? S_OK : E_FAIL;
}

}  // namespace

std::int32_t BackupServerDatabase(const DatabasePath& database, const std::filesystem::path& backupFile) {
  std::unique_ptr<PgConnection> db = PgConnection::Connect(database, database.database, OpenMode::ReadOnly);
  if (!db) return E_FAIL;
  TemporaryBeside temporary(backupFile);
  if (!temporary.Made()) return E_ACCESSDENIED;
  File file(std::fopen(temporary.Path().c_str(), "wb"));
  if (!file) return E_ACCESSDENIED;
  std::int32_t result = DumpDatabase(*db, file.get());
  if (std::fflush(file.get()) != 0 || fsync(fileno(file.get())) != 0) result = E_FAIL;
  if (std::fclose(file.release()) != 0) result = E_FAIL;
  if (result != S_OK) return result;
  return temporary.MoveTo(backupFile) ? S_OK : E_ACCESSDENIED;
}

std::int32_t RestoreServerDatabase(const DatabasePath& database, const std::filesystem::path& backupFile) {
  File file(std::fopen(backupFile.c_str(), "rb"));
  if (!file) return E_FAIL;
  std::optional<ArchiveIndex> index = ReadArchiveIndex(file.get());
  if (!index) return E_FAIL;
  bool created = false;
  std::unique_ptr<PgConnection> db = PgConnection::Connect(database, database.database, OpenMode::ReadWrite);
  if (!db) {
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
  Rows rows;
  if (!db->Run("SELECT me.rolsuper OR pg_has_role(me.oid, d.datdba, 'MEMBER') FROM pg_roles me, pg_database d "
               "WHERE me.rolname = current_user AND d.datname = current_database()",
               {}, &rows) ||
      rows.empty())
    return E_FAIL;
  if (rows[0][0].integer == 0) return E_ACCESSDENIED;
  const std::string name = db->Identifier(database.database);
  return !name.empty() && db->RunScript("REINDEX DATABASE " + name) ? S_OK : E_FAIL;
}

}  // namespace kvs::standin::kvsbrowser
