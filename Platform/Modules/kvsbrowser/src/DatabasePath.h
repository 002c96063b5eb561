// The library's reading of a database path text: a database file, a PostgreSQL database or a SQL
// Server database.
#pragma once

#include <Windows/Types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kvs::standin::kvsbrowser {

struct DatabasePath {
  enum class Kind { Invalid, File, PgSql, SqlServer };
  Kind kind = Kind::Invalid;
  std::filesystem::path file;  // File: the POSIX path
  std::string host;            // PgSql: empty for the default server
  int port = 0;                // PgSql: 0 for the default port
  std::string database;        // PgSql, SqlServer (UTF-8)
  std::string server;          // SqlServer
  std::string text;            // the caller's text (UTF-8), for reasons that name the database
};

// Reads a path text:
// - "SQL:" (any letter case) followed by anything: a SQL Server database ("SQL:srv:db"); refused by
//   every operation of this build;
// - "pgsql:" (any letter case) then "db", "host:db" or "host:port:db": a PostgreSQL database; the port
//   only as a decimal integer 1-65535, the database never empty; other forms are Invalid;
// - anything else non-empty, "file:..." included: a file path (both separators; "X:\" only on a
//   mapped drive). SQLite never reads a name as a URI or a memory database: "file:x?mode=ro" and
//   ":memory:" are files of those names, as every other file the library reads or writes.
// Null and "" are Invalid.
DatabasePath ParseDatabasePath(const WCHAR* text);

// The file a path text names for a file the library writes (a backup, a conversion, an export): only
// the File kind; for a server path or anything else nullopt, with the reason "not a file path" kept.
std::optional<std::filesystem::path> PlainFile(const WCHAR* text);

// True when the file exists and the user may not write it (links followed): a file the library would
// replace is then refused, as SQLite refuses to change a database it may not write, whoever owns the
// folder. The reason kept is "<role> "<file>" cannot be written".
bool RefuseUnwritableFile(const std::filesystem::path& file, const std::string& role);

// UTF-16 to UTF-8 and back (lone surrogates become U+FFFD).
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace kvs::standin::kvsbrowser
