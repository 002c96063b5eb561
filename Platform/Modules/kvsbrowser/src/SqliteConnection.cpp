// The file backend: database files through SQLite, and their backup, restore and repair.
//
// Implementation notes: a file is never created by opening it (no SQLITE_OPEN_CREATE); new files are
// made only by CreateFileDatabase, which refuses an existing one. Backup and restore copy through
// SQLite's online backup into a temporary file made in the destination's folder and rename it onto the
// destination only when the copy is complete and SQLite's integrity check finds it sound, so an
// interrupted or damaged copy never replaces what is there. The copy goes in steps; the fault point
// "modules.kvsbrowser.backup" is consulted between steps, so a test can interrupt it half-way.
#include <Windows/FileReplace.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Types.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "Connection.h"
#include "Failure.h"
#include "Schema.h"
#include "TemporaryFile.h"

namespace kvs::standin::kvsbrowser {
namespace {

constexpr int kBackupStepPages = 256;  // 1 MB of 4 KB pages per step
constexpr int kBusyTimeoutMs = 2000;

class SqliteConnection final : public IConnection {
 public:
  explicit SqliteConnection(sqlite3* db) : m_db(db) { sqlite3_busy_timeout(m_db, kBusyTimeoutMs); }
  ~SqliteConnection() override { sqlite3_close_v2(m_db); }

  bool Run(std::string_view sql, const Row& values, Rows* rows) override {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
      return Noted(false);
    bool ok = Bind(statement, values) && Step(statement, rows);
    Noted(ok);
    sqlite3_finalize(statement);
    return ok;
  }

  bool RunScript(std::string_view sql) override {
    std::string text(sql);
    return Noted(sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
  }

  // A write transaction needs the database's folder for its journal: a folder the user may not write
  // is refused before anything begins, with the system's reason.
  bool BeginWrite() override {
    m_firstError.clear();
    m_keepFirst = true;
    const char* file = sqlite3_db_filename(m_db, "main");
    if (file && *file) {
      std::filesystem::path folder = std::filesystem::path(file).parent_path();
      if (folder.empty()) folder = ".";
      if (access(folder.c_str(), W_OK) != 0) {
        m_firstError =
            "cannot write in the database's folder \"" + folder.string() + "\": " + std::strerror(errno);
        return false;
      }
    }
    return RunScript("BEGIN IMMEDIATE");
  }
  Dialect SqlDialect() const override { return Dialect::Sqlite; }

  bool IsReadOnly() override { return sqlite3_db_readonly(m_db, "main") != 0; }

  bool HasTable(std::string_view table) override {
    Rows rows;
    Run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", {Value::Txt(std::string(table))},
        &rows);
    return !rows.empty();
  }

  // The first error since the last write transaction began: a rollback after a failed step (a full
  // disk ends the transaction itself) must not replace the cause with its own message. A connection
  // that never began one (a source being read) answers its latest error.
  std::string LastError() override { return m_firstError.empty() ? sqlite3_errmsg(m_db) : m_firstError; }

  std::string Identity() override {
    const char* file = sqlite3_db_filename(m_db, "main");
    return file && *file ? FileIdentity(file) : std::string();
  }

  sqlite3* Handle() { return m_db; }

 private:
  // Keeps the message of a failed call (in a write transaction only when none is kept yet); answers ok.
  bool Noted(bool ok) {
    if (!ok && (m_firstError.empty() || !m_keepFirst)) m_firstError = sqlite3_errmsg(m_db);
    return ok;
  }

  static bool Bind(sqlite3_stmt* statement, const Row& values) {
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
      const Value& v = values[i];
      int rc = SQLITE_OK;
      switch (v.type) {
        case Value::Type::Null:
          rc = sqlite3_bind_null(statement, i + 1);
          break;
        case Value::Type::Integer:
          rc = sqlite3_bind_int64(statement, i + 1, v.integer);
          break;
        case Value::Type::Real:
          rc = sqlite3_bind_double(statement, i + 1, v.real);
          break;
        case Value::Type::Text:
          rc = sqlite3_bind_text64(statement, i + 1, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
          break;
        case Value::Type::Blob:
          rc = sqlite3_bind_blob64(statement, i + 1, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
          break;
      }
      if (rc != SQLITE_OK) return false;
    }
    return true;
  }

  static Value Column(sqlite3_stmt* statement, int i) {
    switch (sqlite3_column_type(statement, i)) {
      case SQLITE_INTEGER:
        return Value::Int(sqlite3_column_int64(statement, i));
      case SQLITE_FLOAT:
        return Value::Dbl(sqlite3_column_double(statement, i));
      case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        return Value::Txt(std::string(text, sqlite3_column_bytes(statement, i)));
      }
      case SQLITE_BLOB: {
        const char* blob = static_cast<const char*>(sqlite3_column_blob(statement, i));
        return Value::Blb(std::string(blob ? blob : "", sqlite3_column_bytes(statement, i)));
      }
      default:
        return Value();
    }
  }

  static bool Step(sqlite3_stmt* statement, Rows* rows) {
    for (;;) {
      int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) return true;
      if (rc != SQLITE_ROW) return false;
      if (!rows) continue;
      Row row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) row.push_back(Column(statement, i));
      rows->push_back(std::move(row));
    }
  }

  sqlite3* m_db;
  std::string m_firstError;
  bool m_keepFirst = false;  // a write transaction was begun
};

// The name SQLite is given for a file name: SQLite reads some relative names as something else (":memory:"
// as a memory database, "" as a temporary one, and on this system any name beginning with "file:" as a
// URI, whatever the open flags), so every relative name is given as "./name" and always names a file.
std::string PlainFileName(const std::string& name) {
  return !name.empty() && name[0] == '/' ? name : "./" + name;
}

// Opens a database file; a name that exists and is not a regular file is refused before it is opened.
sqlite3* OpenRaw(const std::string& name, int flags) {
  const std::filesystem::path file(name);
  if (!file.empty() && RefuseIrregularFile(file)) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(PlainFileName(name).c_str(), &db, flags, nullptr) == SQLITE_OK) return db;
  sqlite3_close_v2(db);
  return nullptr;
}

// Why a database file could not be opened: a plain name that names nothing does not exist.
std::string OpenFailure(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::exists(name, error)) return "the database does not exist";
  return "cannot open the database";
}

// True when the connection reads as a database (not some other file).
bool ReadsAsDatabase(sqlite3* db) {
  return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Why a file does not read as a database: SQLite's own error for a database whose schema is damaged,
// else "not a standards database" (a text file, another kind of file).
std::string NotADatabaseReason(sqlite3* db) {
  return sqlite3_errcode(db) == SQLITE_CORRUPT ? sqlite3_errmsg(db) : kNotStandards;
}

std::string FirstText(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* value = sqlite3_column_text(statement, 0);
    if (value) text = reinterpret_cast<const char*>(value);
  }
  sqlite3_finalize(statement);
  return text;
}

// The first problem SQLite's integrity check finds in db, "" when there is none. The check's first
// line ("*** in database main ***") names no problem and is skipped; a page too damaged to walk fails
// the check itself, and its error is the problem then.
std::string IntegrityProblem(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  std::string problem;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &statement, nullptr) != SQLITE_OK) {
    problem = sqlite3_errmsg(db);
  } else if (sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* value = sqlite3_column_text(statement, 0);
    problem = value ? reinterpret_cast<const char*>(value) : "";
    if (problem == "ok") problem.clear();
  } else {
    problem = sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  constexpr std::string_view kHeader = "*** in database main ***\n";
  if (problem.rfind(kHeader, 0) == 0) problem.erase(0, kHeader.size());
  return problem.substr(0, problem.find('\n'));
}

// Copies source into the file temporary, in steps, and checks the copy; 0 or a failure code. A copy
// that SQLite's integrity check finds damaged is refused with the check's first problem, after
// "<copied> is damaged: ". The copy never carries the export mark: a whole database that was an export
// of the root folder is backed up as a backup, which a restore takes.
std::int32_t CopyInto(sqlite3* source, const std::filesystem::path& temporary, const std::string& copied) {
  sqlite3* target = OpenRaw(temporary.string(), SQLITE_OPEN_READWRITE);
  if (!target) return Fail(E_ACCESSDENIED, "cannot write \"" + temporary.string() + "\"");
  // The temporary is discarded on any failure: it needs no rollback journal.
  sqlite3_exec(target, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
  std::int32_t result = E_FAIL;
  if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
    int rc = SQLITE_OK;
    while ((rc = sqlite3_backup_step(backup, kBackupStepPages)) == SQLITE_OK || rc == SQLITE_BUSY ||
           rc == SQLITE_LOCKED) {
      if (kvs::testing::faults().check("modules.kvsbrowser.backup")) {
        rc = SQLITE_ABORT;
        break;
      }
    }
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
      result = S_OK;
    else
      Fail(E_FAIL, rc == SQLITE_ABORT ? "the copy was interrupted" : sqlite3_errstr(rc));
  }
  if (result == S_OK && FirstText(target, "PRAGMA application_id") == std::to_string(kExportFileMark) &&
      sqlite3_exec(target, "PRAGMA application_id = 0", nullptr, nullptr, nullptr) != SQLITE_OK)
    result = Fail(E_FAIL, "cannot write \"" + temporary.string() + "\": " + sqlite3_errmsg(target));
  if (result == S_OK) {
    const std::string problem = IntegrityProblem(target);
    if (!problem.empty()) result = Fail(E_FAIL, copied + " is damaged: " + problem);
  }
  if (sqlite3_close(target) != SQLITE_OK) result = E_FAIL;
  return result;
}

// Replaces destination with a checked copy of source; the destination is untouched on any failure.
std::int32_t CopyFileDatabase(sqlite3* source, const std::filesystem::path& destination,
                              const std::string& copied) {
  TemporaryFile temporary(destination);
  if (!temporary.Made()) return E_ACCESSDENIED;
  std::int32_t result = CopyInto(source, temporary.Path(), copied);
  if (result != S_OK) return result;
  return temporary.MoveTo() ? S_OK : E_ACCESSDENIED;
}

// A standards database file opened for reading: null with the reason kept when it cannot be opened or
// holds no schema version (an empty file, another program's database, a memory database).
std::unique_ptr<SqliteConnection> OpenStandards(const std::string& name, int flags) {
  sqlite3* db = OpenRaw(name, flags);
  if (!db) {
    Fail(0, OpenFailure(name));
    return nullptr;
  }
  auto connection = std::make_unique<SqliteConnection>(db);
  if (!ReadsAsDatabase(db))
    Fail(0, NotADatabaseReason(db));
  else if (ReadVersion(*connection) == 0)
    Fail(0, NoVersionReason(*connection));
  else
    return connection;
  return nullptr;
}

}  // namespace

std::unique_ptr<IConnection> OpenFileDatabase(const std::string& name, OpenMode mode) {
  const int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  sqlite3* db = OpenRaw(name, flags);
  if (!db) {
    Fail(0, OpenFailure(name));
    return nullptr;
  }
  if (!ReadsAsDatabase(db)) {
    Fail(0, NotADatabaseReason(db));
    sqlite3_close_v2(db);
    return nullptr;
  }
  return std::make_unique<SqliteConnection>(db);
}

std::unique_ptr<IConnection> OpenScratchDatabase(const std::filesystem::path& path) {
  sqlite3* db = OpenRaw(path.string(), SQLITE_OPEN_READWRITE);
  if (!db) return nullptr;
  // Discarded on any failure: no rollback journal.
  sqlite3_exec(db, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
  return std::make_unique<SqliteConnection>(db);
}

bool IsSameDatabase(IConnection& db, const std::filesystem::path& file) {
  const std::string identity = db.Identity();
  return !identity.empty() && identity == FileIdentity(file);
}

std::int32_t BackupFileDatabase(const std::string& database, const std::filesystem::path& backupFile) {
  std::unique_ptr<SqliteConnection> source = OpenStandards(database, SQLITE_OPEN_READONLY);
  if (!source) return E_FAIL;
  if (IsSameDatabase(*source, backupFile)) return Fail(E_INVALIDARG, kSameAsSource);
  return CopyFileDatabase(source->Handle(), backupFile, "the database");
}

std::int32_t RestoreFileDatabase(const std::filesystem::path& database,
                                 const std::filesystem::path& backupFile) {
  std::unique_ptr<SqliteConnection> archive = OpenStandards(backupFile.string(), SQLITE_OPEN_READONLY);
  if (!archive) return FailWithFile(E_FAIL, "the backup file", backupFile);
  if (IsSameDatabase(*archive, database)) return Fail(E_INVALIDARG, kSameAsSource);
  std::int32_t result =
      CopyFileDatabase(archive->Handle(), database, "the backup file \"" + backupFile.string() + "\"");
  archive.reset();
  if (result != S_OK) return result;
  // A journal left beside the replaced file belongs to its old content and must never be rolled into
  // the restored one.
  const std::string replaced = kvs::standin::FinalLinkTarget(database).string();
  std::error_code ignored;
  std::filesystem::remove(replaced + "-journal", ignored);
  std::filesystem::remove(replaced + "-wal", ignored);
  std::filesystem::remove(replaced + "-shm", ignored);
  return S_OK;
}

std::int32_t RepairFileDatabase(const std::string& database) {
  std::unique_ptr<SqliteConnection> connection = OpenStandards(database, SQLITE_OPEN_READWRITE);
  if (!connection) return E_FAIL;
  sqlite3* db = connection->Handle();
  std::int32_t result = S_OK;
  if (sqlite3_db_readonly(db, "main") != 0) {
    result = Fail(E_ACCESSDENIED, "the database cannot be written");
  } else if (FirstText(db, "PRAGMA integrity_check") != "ok") {
    // An index that disagrees with its table is rebuilt; damage to the tables themselves stays.
    sqlite3_exec(db, "REINDEX", nullptr, nullptr, nullptr);
    if (FirstText(db, "PRAGMA integrity_check") != "ok")
      result = Fail(E_FAIL, "the database is damaged beyond repair");
  }
  if (result == S_OK && (sqlite3_exec(db, "REINDEX", nullptr, nullptr, nullptr) != SQLITE_OK ||
                         sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK))
    result = Fail(E_FAIL, sqlite3_errmsg(db));
  return result;
}

}  // namespace kvs::standin::kvsbrowser
