// The local archive of a server database: every table of the schema as the server's binary COPY
// stream, written by a client-side dump and streamed back by a restore.
//
// Implementation notes: the layout (integers unsigned 32-bit little-endian):
//   "KVSPGAR1", schema version, table count, then per table: name length and name, column count and per
//   column its length and name, then the table's COPY data as chunks (length, bytes) ended by a zero
//   length; last the trailer "KVSPGEND" at the very end of the file.
// Only the schema's own tables with their exact column lists are read back, so nothing in an archive
// names a table or column of its own. An archive is walked whole (every length checked against what
// remains of the file) before anything is sent to a server.
#pragma once

#include "PgConnection.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvs::standin::kvsbrowser {

// One table of an archive and where its COPY data starts in the file.
struct ArchiveTable {
  std::string name;
  std::vector<std::string> columns;
  long long dataOffset = 0;
};

struct ArchiveIndex {
  int version = 0;
  std::vector<ArchiveTable> tables;
  bool HasTable(const std::string& name) const;
};

// Writes the database's tables into file (already open for writing) from one consistent snapshot.
// 0 or a failure code; the connection is left outside any transaction.
std::int32_t DumpDatabase(PgConnection& db, std::FILE* file);

// Reads and checks an archive's structure; nullopt when the file is not a whole archive of the current
// schema (a length beyond the end, an unknown table or column list, a missing trailer).
std::optional<ArchiveIndex> ReadArchiveIndex(std::FILE* file);

// Streams every table's rows of the archive into the database (inside the caller's transaction,
// with the tables already made). False when the server refuses a row or the copy is interrupted.
bool LoadTables(PgConnection& db, std::FILE* file, const ArchiveIndex& index);

}  // namespace kvs::standin::kvsbrowser
