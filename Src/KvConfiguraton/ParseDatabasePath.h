// The database selection dialog's reading of a database path: server, database and whether the path
// names a PostgreSQL database.
#pragma once

#include <KT/KT.h>
#include <Windows/Types.h>

#include <cstdint>

// The parts of a database path, as the selection dialog splits it.
struct DatabasePathParts {
  KvsStringW server;          // "host", "host:port" or an SQL Server name; empty for the default server
  KvsStringW database;
  std::uint8_t postgres = 0;  // 1: a "pgsql:" path
};

// Splits path at every ':' (empty parts count; null is the empty text).
// - The PostgreSQL flag is set for at least 7 characters starting with "pgsql:" in any case, unless the
//   text has more than 5 characters and starts with "SQL" in capitals (an SQL Server path).
// - PostgreSQL: 2 parts give an empty server and part 1; 3 parts server part 1, database part 2; 4
//   parts server "part 1:part 2", database part 3; any other count sets neither. S_OK.
// - Any other text (SQL Server and file paths alike): fewer than 3 parts answer E_FAIL with server and database unchanged; else server part 1,
//   database part 2 (later parts ignored), S_OK.
HRESULT ParseDatabasePath(const WCHAR* path, DatabasePathParts& parts);
