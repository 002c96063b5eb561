// The storage backends behind the browser: a connection that runs SQL with bound values, and the
// whole-database maintenance each backend offers (backup, restore, repair).
//
// Implementation notes: the browser's logic speaks only this interface; the file backend is SQLite
// (SqliteConnection.cpp), the server backend PostgreSQL through libpq (PgConnection.cpp,
// PgMaintenance.cpp). SQL text is always a constant of the library with "?N" placeholders; every value
// that comes from a caller is bound (Bind), never written into the text. The shared statements keep to
// what both dialects read alike; the schema's definitions differ per dialect (Schema.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DatabasePath.h"

namespace kvs::standin::kvsbrowser {

// One bound or fetched value.
struct Value {
  enum class Type { Null, Integer, Real, Text, Blob };
  Type type = Type::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // UTF-8 text or blob bytes

  static Value Int(std::int64_t v) { return {Type::Integer, v, 0, {}}; }
  static Value Dbl(double v) { return {Type::Real, 0, v, {}}; }
  static Value Txt(std::string v) { return {Type::Text, 0, 0, std::move(v)}; }
  static Value Blb(std::string v) { return {Type::Blob, 0, 0, std::move(v)}; }
  bool IsNull() const { return type == Type::Null; }
  bool operator==(const Value&) const = default;
};
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

// The SQL dialect a connection speaks.
enum class Dialect { Sqlite, Postgres };

class IConnection {
 public:
  virtual ~IConnection() = default;
  // Runs one statement with its values; rows (when given) receives every result row. False on any
  // error (LastError tells which).
  virtual bool Run(std::string_view sql, const Row& values = {}, Rows* rows = nullptr) = 0;
  // Runs several statements without values (schema creation, pragmas).
  virtual bool RunScript(std::string_view sql) = 0;
  // Starts a transaction that will write (taking the write lock at once where the backend has one).
  // "COMMIT" and "ROLLBACK" go through RunScript; a commit of a transaction that already failed answers
  // false.
  virtual bool BeginWrite() = 0;
  virtual Dialect SqlDialect() const = 0;
  // True when the database can only be read (opened read-only or not writable).
  virtual bool IsReadOnly() = 0;
  // True when the named table exists.
  virtual bool HasTable(std::string_view table) = 0;
  virtual std::string LastError() = 0;
  // What names the database itself, the same for every path that reaches it: a file's device and
  // inode, a server's host, port and database; "" for a database that is no file (in memory).
  virtual std::string Identity() = 0;
};

// True when file is the database db is open on (links resolved).
bool IsSameDatabase(IConnection& db, const std::filesystem::path& file);

// Runs body (a callable answering bool) in one write transaction of db: committed when body succeeds,
// rolled back otherwise. False when the transaction cannot begin, body fails or the commit fails.
template <class Body>
bool InTransaction(IConnection& db, Body body) {
  if (!db.BeginWrite()) return false;
  if (body() && db.RunScript("COMMIT")) return true;
  db.RunScript("ROLLBACK");
  return false;
}

// How a file database is opened.
enum class OpenMode { ReadWrite, ReadOnly };

// Opens an existing database file (never creates one); null when it cannot be opened or is not a
// database (the reason is kept). The name is a file name, never a URI.
std::unique_ptr<IConnection> OpenFileDatabase(const std::string& name, OpenMode mode);
// Opens the new empty temporary file at path as a database without a rollback journal (it is thrown
// away on any failure); null when it cannot be opened.
std::unique_ptr<IConnection> OpenScratchDatabase(const std::filesystem::path& path);

// Whole-file maintenance of the file backend; each answers 0 or an HRESULT failure code.
// Copies the database into a new file written beside backupFile and renamed onto it when complete.
// The database must be a standards database (a schema version stored) and not backupFile itself.
std::int32_t BackupFileDatabase(const std::string& database, const std::filesystem::path& backupFile);
// Replaces (or creates) the database file with the content of backupFile, the same way; backupFile
// must be a standards database other than the database.
std::int32_t RestoreFileDatabase(const std::filesystem::path& database,
                                 const std::filesystem::path& backupFile);
// Integrity check, REINDEX and VACUUM of a standards database; E_ACCESSDENIED when not writable, a
// failure when damaged or not a standards database.
std::int32_t RepairFileDatabase(const std::string& database);

// Connects to a server database (path of kind PgSql): user and password come only from libpq's
// environment, password file or service file. Null when the server cannot be reached, the login is
// refused or the database does not exist (the reason is journaled, never a password).
std::unique_ptr<IConnection> OpenServerDatabase(const DatabasePath& path, OpenMode mode);

// Puts the server login into the group role of role (0 administrators, 1 power users, 2 neither),
// making the group roles when missing; false when the login does not exist or the session may not
// manage roles. Names reach the server only as quoted identifiers.
bool SetServerLoginRole(IConnection& server, const std::string& login, int role);

// Whole-database maintenance of the server backend; each answers 0 or an HRESULT failure code.
// Dumps every table of the library's schema into a local archive written beside backupFile and renamed
// onto it when complete.
std::int32_t BackupServerDatabase(const DatabasePath& database, const std::filesystem::path& backupFile);
// Replaces the content of the server database (created when missing) with the archive's, in one
// transaction: a failure leaves the previous content (and drops a database it created). An existing
// database must hold no table at all or be a standards database: another application's is refused.
std::int32_t RestoreServerDatabase(const DatabasePath& database, const std::filesystem::path& backupFile);
// Rebuilds every index of the database; E_ACCESSDENIED unless the login owns the database (or is a
// superuser), E_FAIL when it cannot be reached or the rebuild fails.
std::int32_t RepairServerDatabase(const DatabasePath& database);

}  // namespace kvs::standin::kvsbrowser
