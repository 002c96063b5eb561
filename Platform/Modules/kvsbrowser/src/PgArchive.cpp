// The local archive of a server database: dump through COPY ... TO STDOUT, load through COPY ... FROM STDIN.
#include "PgArchive.h"

#include "Schema.h"

#include <Windows/Testing/Faults.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace kvs::standin::kvsbrowser {
namespace {

constexpr char kMagic[8] = {'K', 'V', 'S', 'P', 'G', 'A', 'R', '1'};
constexpr char kTrailer[8] = {'K', 'V', 'S', 'P', 'G', 'E', 'N', 'D'};
constexpr std::size_t kChunkBytes = 1 << 20;  // the dump's chunks, the restore's reads
constexpr std::uint32_t kNameLimit = 63;      // the server's identifier length
constexpr const char* kFaultPoint = "modules.kvsbrowser.backup";
constexpr int kArchiveVersion = 3;

// The tables an archive holds, in dump and load order, with their columns; users is optional.
struct TableColumns {
  const char* name;
  const char* columns;  // as written in a COPY statement
  bool optional;
};
constexpr TableColumns kSchemaTables[] = {
    {"meta", "version", false},
    {"folders", "id, parent, name, path", false},
    {"elements", "id, folder, name, kind, data, model_vost, model_inv, modified", false},
    {"rates", "code, value, modified", false},
    {"translations", "key, lang, text", false},
    {"users", "id, name, role", true},
};

std::vector<std::string> SplitColumns(const char* list) {
  std::vector<std::string> columns;
  std::string text = list;
  for (std::size_t start = 0;;) {
    std::size_t comma = text.find(", ", start);
    columns.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return columns;
    start = comma + 2;
  }
}

std::string ColumnList(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
  return list;
}

bool WriteU32(std::FILE* file, std::uint32_t value) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return std::fwrite(bytes, 1, 4, file) == 4;
}

bool WriteText(std::FILE* file, const std::string& text) {
  return WriteU32(file, static_cast<std::uint32_t>(text.size())) &&
         std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// A chunk is written as a text; an empty one is left out, as a zero length ends the table.
bool WriteChunk(std::FILE* file, const std::string& bytes) {
  return bytes.empty() || WriteText(file, bytes);
}

std::uint32_t LittleEndian32(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Reads an archive, every length checked against the bytes left in the file.
class ArchiveReader {
 public:
  explicit ArchiveReader(std::FILE* file) : m_file(file) {
    if (std::fseek(file, 0, SEEK_END) == 0) m_size = ftello(file);
    std::fseek(file, 0, SEEK_SET);
  }
  long long Left() const { return m_size - m_at; }
  long long At() const { return m_at; }
  bool Bytes(void* out, std::size_t n) {
    if (static_cast<long long>(n) > Left() || std::fread(out, 1, n, m_file) != n) return false;
    m_at += static_cast<long long>(n);
    return true;
  }
  bool U32(std::uint32_t* value) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    *value = LittleEndian32(b);
    return true;
  }
  bool Text(std::string* text) {
    std::uint32_t n = 0;
    if (!U32(&n) || n == 0 || n > kNameLimit || n > Left()) return false;
    text->resize(n);
    return Bytes(text->data(), n);
  }
  bool Skip(std::uint32_t n) {
    if (n > Left() || fseeko(m_file, n, SEEK_CUR) != 0) return false;
    m_at += n;
    return true;
  }

 private:
  std::FILE* m_file;
  long long m_size = 0, m_at = 0;
};

// The schema's table an archive names, when its column list is exactly the schema's.
const TableColumns* KnownTable(const std::string& name, const std::vector<std::string>& columns) {
  for (const TableColumns& t : kSchemaTables)
    if (name == t.name) return columns == SplitColumns(t.columns) ? &t : nullptr;
  return nullptr;
}

bool ReadTable(ArchiveReader& in, ArchiveTable* table) {
  std::uint32_t count = 0;
  if (!in.Text(&table->name) || !in.U32(&count) || count == 0 || count > 64 || count > in.Left()) return false;
  table->columns.resize(count);
  for (std::string& column : table->columns)
    if (!in.Text(&column)) return false;
  table->dataOffset = in.At();
  for (;;) {
    std::uint32_t length = 0;
    if (!in.U32(&length)) return false;
    if (length == 0) return true;
    if (!in.Skip(length)) return false;
  }
}

// Starts a COPY statement; false, with the server's message kept, when the server is not in the copy
// state it should be in.
bool StartCopy(PgConnection& db, const std::string& sql, ExecStatusType state) {
  PGresult* start = PQexec(db.Handle(), sql.c_str());
  const bool copying = PQresultStatus(start) == state;
  if (!copying) db.SetError(PQresultErrorMessage(start));
  PQclear(start);
  return copying;
}

// Streams one table out of the server into the file in chunks; the fault point may stop it between them.
bool DumpTable(PgConnection& db, std::FILE* file, const TableColumns& table) {
  const std::vector<std::string> columns = SplitColumns(table.columns);
  if (!WriteText(file, table.name) || !WriteU32(file, static_cast<std::uint32_t>(columns.size()))) return false;
  for (const std::string& c : columns)
    if (!WriteText(file, c)) return false;
  const std::string sql = std::string("COPY ") + table.name + "(" + table.columns + ") TO STDOUT (FORMAT binary)";
  if (!StartCopy(db, sql, PGRES_COPY_OUT)) return false;
  PGconn* conn = db.Handle();
  std::string chunk;
  bool ok = true;
  for (;;) {
    char* row = nullptr;
    const int n = PQgetCopyData(conn, &row, 0);
    if (n < 0) break;  // -1 done, -2 failed: the result below tells
    if (ok) chunk.append(row, n);
    PQfreemem(row);
    if (ok && chunk.size() >= kChunkBytes) {
      ok = WriteChunk(file, chunk) && !kvs::testing::faults().check(kFaultPoint);
      chunk.clear();
    }
  }
  for (PGresult* end; (end = PQgetResult(conn)) != nullptr; PQclear(end))
    if (PQresultStatus(end) != PGRES_COMMAND_OK) ok = false;
  return ok && WriteChunk(file, chunk) && WriteU32(file, 0);
}

bool ReadU32(std::FILE* file, std::uint32_t* value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, file) != 4) return false;
  *value = LittleEndian32(b);
  return true;
}

// Sends the chunks that start at offset into the copy in progress, in reads of at most a chunk's
// size; the fault point may stop it between chunks.
bool SendChunks(PGconn* conn, std::FILE* file, long long offset) {
  if (fseeko(file, offset, SEEK_SET) != 0) return false;
  std::string buffer(kChunkBytes, '\0');
  for (;;) {
    std::uint32_t length = 0;
    if (!ReadU32(file, &length)) return false;
    if (length == 0) return true;
    while (length > 0) {
      const std::size_t step = std::min<std::size_t>(length, buffer.size());
      if (std::fread(buffer.data(), 1, step, file) != step ||
          PQputCopyData(conn, buffer.data(), static_cast<int>(step)) != 1)
        return false;
      length -= static_cast<std::uint32_t>(step);
    }
    if (kvs::testing::faults().check(kFaultPoint)) return false;
  }
}

// Sends one table's rows from the file to the server; abandons the copy when anything fails.
bool LoadTable(PgConnection& db, std::FILE* file, const ArchiveTable& table) {
  const std::string sql = "COPY " + table.name + "(" + ColumnList(table.columns) + ") FROM STDIN (FORMAT binary)";
  if (!StartCopy(db, sql, PGRES_COPY_IN)) return false;
  PGconn* conn = db.Handle();
  const bool ok = SendChunks(conn, file, table.dataOffset);
  // A copy ended with an error text is refused by the server, so nothing of a broken table stays.
  bool done = PQputCopyEnd(conn, ok ? nullptr : "the archive could not be read whole") == 1 && ok;
  for (PGresult* end; (end = PQgetResult(conn)) != nullptr; PQclear(end)) {
    if (PQresultStatus(end) == PGRES_COMMAND_OK) continue;
    if (done) db.SetError(PQresultErrorMessage(end));
    done = false;
  }
  return done;
}

}  // namespace

bool ArchiveIndex::HasTable(const std::string& name) const {
  for (const ArchiveTable& t : tables)
    if (t.name == name) return true;
  return false;
}

std::int32_t DumpDatabase(PgConnection& db, std::FILE* file) {
  if (!db.RunScript("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) return E_FAIL;
  bool ok = ReadVersion(db) == kArchiveVersion;
  std::vector<const TableColumns*> tables;
  for (const TableColumns& t : kSchemaTables)
    if (!t.optional || db.HasTable(t.name)) tables.push_back(&t);
  ok = ok && std::fwrite(kMagic, 1, sizeof kMagic, file) == sizeof kMagic && WriteU32(file, kArchiveVersion) &&
       WriteU32(file, static_cast<std::uint32_t>(tables.size()));
  for (const TableColumns* t : tables) ok = ok && DumpTable(db, file, *t);
  ok = ok && std::fwrite(kTrailer, 1, sizeof kTrailer, file) == sizeof kTrailer;
  db.RunScript("ROLLBACK");
  return ok ? S_OK : E_FAIL;
}

std::optional<ArchiveIndex> ReadArchiveIndex(std::FILE* file) {
  ArchiveReader in(file);
  char magic[8], trailer[8];
  std::uint32_t version = 0, count = 0;
  if (!in.Bytes(magic, 8) || std::memcmp(magic, kMagic, 8) != 0 || !in.U32(&version) || !in.U32(&count) ||
      version != kArchiveVersion || count > std::size(kSchemaTables))
    return std::nullopt;
  ArchiveIndex index;
  index.version = static_cast<int>(version);
  for (std::uint32_t i = 0; i < count; ++i) {
    ArchiveTable table;
    if (!ReadTable(in, &table) || !KnownTable(table.name, table.columns) || index.HasTable(table.name))
      return std::nullopt;
    index.tables.push_back(std::move(table));
  }
  if (!in.Bytes(trailer, 8) || std::memcmp(trailer, kTrailer, 8) != 0 || in.Left() != 0) return std::nullopt;
  for (const TableColumns& t : kSchemaTables)
    if (!t.optional && !index.HasTable(t.name)) return std::nullopt;
  return index;
}

bool LoadTables(PgConnection& db, std::FILE* file, const ArchiveIndex& index) {
  for (const ArchiveTable& table : index.tables)
    if (!LoadTable(db, file, table)) return false;
  return true;
}

}  // namespace kvs::standin::kvsbrowser
