// The library's reading of a database path text.
#include "DatabasePath.h"

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <unistd.h>

#include <vector>

#include "Failure.h"

namespace kvs::standin::kvsbrowser {
namespace {

// Turns a caller's UTF-16 path text into a DatabasePath: a prefix matched without regard to ASCII
// letter case picks a server reader, and other text goes through ToPosixPath. A reader that
// rejects the text leaves kind at Invalid, so callers test kind before they use another field.
// ParseDatabasePath keeps the caller's text even for a rejected path, and PlainFile narrows its
// answer to files.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    // Only text is folded to lower case, so prefix must be passed in lower case; an upper-case
    // letter in it would never match.
    if (c != prefix[i]) return false;
  }
  return true;
}

// Keeps empty parts and gives at least one, so back() is valid even for an empty text: "h::db"
// becomes "h", "" and "db".
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    if (at == std::u16string_view::npos) break;
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// A port: 1 to 5 decimal digits, 1-65535; 0 when anything else.
int ReadPort(std::u16string_view text) {
  // Five digits give at most 99999, so port cannot overflow an int before the range test.
  if (text.empty() || text.size() > 5) return 0;
  int port = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    port = port * 10 + (c - u'0');
  }
  return port <= 65535 ? port : 0;
}

DatabasePath ReadPgSql(std::u16string_view rest) {
  DatabasePath path;
  std::vector<std::u16string_view> parts = Split(rest, u':');
  std::u16string_view database = parts.back();
  if (parts.size() > 3 || database.empty()) return path;
  if (parts.size() >= 2) path.host = ToUtf8(parts[0]);
  if (parts.size() == 3) {
    path.port = ReadPort(parts[1]);
    // A port that is written must be valid: "h::db" and "h:0:db" stay Invalid, and 0 as the
    // default port comes only from leaving the port out.
    if (!path.port) return path;
  }
  path.database = ToUtf8(database);
  // Set last, so the early returns above leave kind Invalid even when host is filled in.
  path.kind = DatabasePath::Kind::PgSql;
  return path;
}

DatabasePath ReadSqlServer(std::u16string_view rest) {
  DatabasePath path;
  path.kind = DatabasePath::Kind::SqlServer;
  std::size_t colon = rest.find(u':');
  // Without a colon, substr takes the whole rest as the server. Only the first colon splits, so
  // "srv:a:b" gives server "srv" and database "a:b".
  path.server = ToUtf8(rest.substr(0, colon));
  if (colon != std::u16string_view::npos) path.database = ToUtf8(rest.substr(colon + 1));
  return path;
}

// The path a non-empty text names, its text not yet kept.
DatabasePath ReadPath(std::u16string_view view) {
  DatabasePath path;
  if (StartsWithNoCase(view, u"sql:")) return ReadSqlServer(view.substr(4));
  if (StartsWithNoCase(view, u"pgsql:")) return ReadPgSql(view.substr(6));
  std::optional<std::filesystem::path> file = ToPosixPath(view);
  if (!file) return path;
  path.kind = DatabasePath::Kind::File;
  path.file = *file;
  return path;
}

}  // namespace

DatabasePath ParseDatabasePath(const WCHAR* text) {
  if (!text || !*text) return DatabasePath();
  DatabasePath path = ReadPath(text);
  path.text = ToUtf8(std::u16string_view(text));
  return path;
}

std::optional<std::filesystem::path> PlainFile(const WCHAR* text) {
  DatabasePath path = ParseDatabasePath(text);
  if (path.kind == DatabasePath::Kind::File) return path.file;
  Fail(0, "not a file path");
  return std::nullopt;
}

bool RefuseUnwritableFile(const std::filesystem::path& file, const std::string& role) {
  std::error_code error;
  if (!std::filesystem::exists(file, error) || access(file.c_str(), W_OK) == 0) return false;
  Fail(0, role + " \"" + file.string() + "\" cannot be written");
  return true;
}

std::string ToUtf8(std::u16string_view text) {
  // The qualified name reaches the outer namespace's function; unqualified, this would call itself
  // without end.
  return kvs::standin::ToUtf8(text);
}

std::u16string FromUtf8(std::string_view text) {
  return kvs::standin::FromUtf8(text);
}

}  // namespace kvs::standin::kvsbrowser
