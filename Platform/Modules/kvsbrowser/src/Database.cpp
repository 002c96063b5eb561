// One open database of the library: version, roles, lookups.
#include "Database.h"

#include <kvsbrowser/KvBrowser.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "Failure.h"
#include "Schema.h"

namespace kvs::standin::kvsbrowser {

// A path of neither kind, such as a SQL Server one, leaves db null and ends like a failed open. A
// database that does open is given up again when it stores no schema version, so the constructor
// gets only a connected standards database.
std::unique_ptr<Database> Database::Open(const DatabasePath& path, OpenMode mode) {
  std::unique_ptr<IConnection> db;
  if (path.kind == DatabasePath::Kind::File) db = OpenFileDatabase(path.file.string(), mode);
  if (path.kind == DatabasePath::Kind::PgSql) db = OpenServerDatabase(path, mode);
  if (!db) return nullptr;
  // The reason is worked out while the connection is still alive; it closes when db goes out of
  // scope on return.
  if (ReadVersion(*db) == 0) {
    Fail(0, NoVersionReason(*db));
    return nullptr;
  }
  return std::make_unique<Database>(std::move(db), path.text);
}

// Fail answers false, so its negation makes the result true while recording the reason; a
// different file leaves no reason behind.
bool Database::IsSource(const std::filesystem::path& file) {
  return IsSameDatabase(*m_db, file) && !Fail(kSameAsSource);
}

Database::Database(std::unique_ptr<IConnection> connection, std::string name)
    : m_db(std::move(connection)), m_name(std::move(name)) {}

// Call this before running anything else on the connection, since LastError is read only here.
bool Database::SourceFailed() {
  return Fail("the source \"" + m_name + "\": " + m_db->LastError());
}

int Database::Version() {
  return ReadVersion(*m_db);
}

namespace {

// A server login's role: a superuser, a member of the role owning the database or of the
// administrator group is an administrator, a member of the power group a power user.
constexpr const char* kServerRole =
    "SELECT CASE WHEN me.rolsuper OR pg_has_role(me.oid, db.datdba, 'MEMBER') THEN 0 "
    "WHEN EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = ?1 AND pg_has_role(me.oid, g.oid, 'MEMBER')) "
    "THEN 0 "
    "WHEN EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = ?2 AND pg_has_role(me.oid, g.oid, 'MEMBER')) "
    "THEN 1 "
    "ELSE 2 END FROM pg_roles me, pg_database db WHERE me.rolname = current_user AND db.datname = "
    "current_database()";

}  // namespace

// Failed lookups fall back to the ordinary user role, so an error never grants more rights.
int Database::Role() {
  Rows rows;
  if (m_db->SqlDialect() == Dialect::Postgres) {
    // The first matching CASE branch wins: a login in both groups gets 0, not 1. The numbers equal
    // the KVB_ROLE_* values, so the result is cast directly.
    if (!m_db->Run(kServerRole, {Value::Txt(KVB_PG_ADMIN_GROUP), Value::Txt(KVB_PG_POWER_GROUP)}, &rows) ||
        rows.empty())
      return KVB_ROLE_USER;
    return static_cast<int>(rows[0][0].integer);
  }
  if (!m_db->HasTable("users")) return KVB_ROLE_SINGLE_USER;
  if (!m_db->Run("SELECT role FROM users WHERE name = ?1", {Value::Txt(UserName())}, &rows) || rows.empty())
    return KVB_ROLE_USER;
  const Value& role = rows[0][0];
  // A stored role that is no integer or lies outside 0 to 2, such as 7, counts as an ordinary
  // user.
  return role.type == Value::Type::Integer && role.integer >= 0 && role.integer <= 2
             ? static_cast<int>(role.integer)
             : KVB_ROLE_USER;
}

// Zero means no user; ids given out by SetUser start at 1.
LONG Database::UserId() {
  Rows rows;
  if (m_db->SqlDialect() == Dialect::Postgres) {
    if (!m_db->Run("SELECT oid FROM pg_roles WHERE rolname = current_user", {}, &rows) || rows.empty())
      return 0;
    return static_cast<LONG>(rows[0][0].integer);
  }
  if (!m_db->HasTable("users")) return 0;
  if (!m_db->Run("SELECT id FROM users WHERE name = ?1", {Value::Txt(UserName())}, &rows) || rows.empty())
    return 0;
  return static_cast<LONG>(rows[0][0].integer);
}

std::string Database::UserName() {
  if (m_db->SqlDialect() == Dialect::Sqlite) return CurrentUserName();
  Rows rows;
  if (!m_db->Run("SELECT current_user::text", {}, &rows) || rows.empty()) return {};
  return rows[0][0].bytes;
}

// "\Bolts\" is looked up as "\Bolts", while the root "\" keeps its only character. An empty path
// or one without a leading backslash finds nothing.
std::optional<Folder> Database::FindFolder(std::string path) {
  if (path.empty() || path[0] != '\\') return std::nullopt;
  if (path.size() > 1 && path.back() == '\\') path.pop_back();
  Rows rows;
  if (!m_db->Run("SELECT id, path FROM folders WHERE path = ?1", {Value::Txt(path)}, &rows)) {
    Fail(m_db->LastError());
    return std::nullopt;
  }
  if (rows.empty()) return std::nullopt;
  return Folder{rows[0][0].integer, rows[0][1].bytes};
}

// False means either absent or a failed query; only the latter records a reason here.
bool Database::HasElement(std::int64_t id) {
  Rows rows;
  if (!m_db->Run("SELECT 1 FROM elements WHERE id = ?1", {Value::Int(id)}, &rows))
    return Fail(m_db->LastError());
  return !rows.empty();
}

// In a file, a new name gets the highest id plus one (1 in an empty table), while a known name
// keeps its id and changes only its role. Creating the table also ends the single-user answer of
// Role for that file.
bool Database::SetUser(const std::string& name, int role) {
  if (m_db->SqlDialect() == Dialect::Postgres) return SetServerLoginRole(*m_db, name, role);
  return CreateUsersTable(*m_db) && m_db->Run(
                                        "INSERT INTO users(id, name, role) VALUES ((SELECT COALESCE(max(id), "
                                        "0) + 1 FROM users), ?1, ?2) "
                                        "ON CONFLICT(name) DO UPDATE SET role = excluded.role",
                                        {Value::Txt(name), Value::Int(role)});
}

// Looks up the effective user. The name points into the local buffer, so it is copied into the
// returned string; a failed lookup or missing entry gives an empty name.
std::string CurrentUserName() {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return found->pw_name;
}

// The root already ends in a backslash, so "\" and "Bolts" give "\Bolts", while "\Bolts" and "M6"
// give "\Bolts\M6".
std::string ChildPath(const std::string& parent, const std::string& name) {
  return parent == "\\" ? "\\" + name : parent + "\\" + name;
}

// Creates missing ancestors first, by recursion, and answers 0 on failure. Ancestors inserted
// before a later failure remain unless the caller's transaction is rolled back.
std::int64_t EnsureFolder(IConnection& db, const std::string& path) {
  if (path == "\\") return kRootFolderId;
  Rows rows;
  if (!db.Run("SELECT id FROM folders WHERE path = ?1", {Value::Txt(path)}, &rows)) return 0;
  if (!rows.empty()) return rows[0][0].integer;
  std::size_t last = path.rfind('\\');
  // Refuses "Bolts" and "\Bolts\", which have no parent or no name, and so also ends the recursion
  // for a path that never reaches the root.
  if (last == std::string::npos || last + 1 == path.size()) return 0;
  // For "\Bolts\M6" last is 6, so the parent is "\Bolts"; there last is 0, and the root is passed
  // instead of an empty text.
  std::int64_t parent = EnsureFolder(db, last == 0 ? "\\" : path.substr(0, last));
  if (!parent) return 0;
  rows.clear();
  // The next id is computed in the statement, as both backends read it alike.
  if (!db.Run("INSERT INTO folders(id, parent, name, path) "
              "VALUES ((SELECT COALESCE(max(id), 0) + 1 FROM folders), ?1, ?2, ?3) RETURNING id",
              {Value::Int(parent), Value::Txt(path.substr(last + 1)), Value::Txt(path)}, &rows) ||
      rows.empty())
    return 0;
  return rows[0][0].integer;
}

}  // namespace kvs::standin::kvsbrowser
