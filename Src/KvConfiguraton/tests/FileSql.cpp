// Direct statements on a database file.
#include "FileSql.h"

#include <sqlite3.h>

std::string FileSql(const std::string& database, const std::string& statement) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "<cannot open>";
  }
  char* error = nullptr;
  auto collect = [](void* out, int count, char** values, char**) {
    auto* text = static_cast<std::string*>(out);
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
