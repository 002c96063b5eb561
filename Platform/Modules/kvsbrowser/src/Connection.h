// The storage backend behind the browser: a connection that runs SQL with bound values, and the
// whole-database maintenance a backend offers (backup, restore, repair).
//
// Implementation notes: the browser's logic speaks only this interface, so a server backend slots in
// beside the file backend. SQL text is always a constant of the library with "?N" placeholders; every
// value that comes from a caller is bound (Bind), never written into the text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

class IConnection {
 public:
  virtual ~IConnection() = default;
  // Runs one statement with its values; rows (when given) receives every result row. False on any
  // error (LastError tells which).
  virtual bool Run(std::string_view sql, const Row& values = {}, Rows* rows = nullptr) = 0;
  // Runs several statements without values (schema creation, pragmas).
  virtual bool RunScript(std::string_view sql) = 0;
  // True when the database can only be read (opened read-only or not writable).
  virtual bool IsReadOnly() = 0;
  // True when the named table exists.
  virtual bool HasTable(std::string_view table) = 0;
  virtual std::string LastError() = 0;
};

// How a file database is opened.
enum class OpenMode { ReadWrite, ReadOnly };

// Opens an existing database file (never creates one); null when it cannot be opened or is not a
// database. uri: the name is a "file:" URI.
std::unique_ptr<IConnection> OpenFileDatabase(const std::string& name, OpenMode mode, bool uri);
// Creates a new empty database file at path; null when the file exists or cannot be made.
std::unique_ptr<IConnection> CreateFileDatabase(const std::filesystem::path& path);

// Whole-file maintenance of the file backend; each answers 0 or an HRESULT failure code.
// Copies the database into a new file written beside backupFile and renamed onto it when complete.
std::int32_t BackupFileDatabase(const std::string& database, bool uri, const std::filesystem::path& backupFile);
// Replaces (or creates) the database file with the content of backupFile, the same way.
std::int32_t RestoreFileDatabase(const std::filesystem::path& database, const std::filesystem::path& backupFile);
// Integrity check, REINDEX and VACUUM; E_ACCESSDENIED when not writable, a failure when damaged.
std::int32_t RepairFileDatabase(const std::string& database, bool uri);

}  // namespace kvs::standin::kvsbrowser
