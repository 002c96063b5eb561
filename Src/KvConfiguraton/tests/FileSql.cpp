// Direct statements on a database file.
#include "FileSql.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

// Opens without the create flag, so a missing database gives "<cannot open>" instead of leaving a
// new empty file that later existence checks would find.
std::string FileSql(const std::string& database, const std::string& statement) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and it still has to be closed.
    sqlite3_close(db);
    return "<cannot open>";
  }
  char* error = nullptr;
  auto collect = [](void* out, int count, char** values, char**) {
    auto* text = static_cast<std::string*>(out);
    // The separator goes in only once there is text, so rows (1,2) and (3,4) become "1|2;3|4".
    if (!text->empty()) *text += ";";
    for (int i = 0; i < count; ++i) {
      if (i) *text += '|';
      *text += values[i] ? values[i] : "NULL";
    }
    return 0;
  };
  if (sqlite3_exec(db, statement.c_str(), collect, &rows, &error) != SQLITE_OK)
    rows = "<error> " + std::string(error);
  sqlite3_free(error);
  sqlite3_close(db);
  return rows;
}

std::string FileElementIds(const std::string& database) {
  return FileSql(database, "SELECT printf('%x', id) FROM elements ORDER BY id");
}

bool DamageTable(const std::string& database, const std::string& table) {
  const std::string root =
      FileSql(database, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'");
  const std::string size = FileSql(database, "PRAGMA page_size");
  // An empty answer means no such table; a leading '<' marks one of FileSql's failure texts.
  if (root.empty() || root[0] == '<' || size.empty() || size[0] == '<') return false;
  const long page = std::stol(root), bytes = std::stol(size);
  std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
  // SQLite numbers pages from 1: root page 3 with 4096-byte pages starts at byte 8192.
  file.seekp((page - 1) * bytes);
  file << std::string(static_cast<std::size_t>(bytes), '\x5A');
  return static_cast<bool>(file.flush());
}

std::string FileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
