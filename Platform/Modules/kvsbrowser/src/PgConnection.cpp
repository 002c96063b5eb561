// The server backend's connection: a libpq session that runs the library's statements with bound values.
#include "PgConnection.h"

#include "Failure.h"

#include <Windows/Testing/Journal.h>

#include <charconv>
#include <cmath>
#include <vector>

namespace kvs::standin::kvsbrowser {
namespace {

// Type ids of the server's built-in types (fixed by the server).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26;
constexpr Oid kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

constexpr const char* kConnectTimeoutSeconds = "10";

// Notices (such as "table does not exist, skipping") are expected and never printed.
void IgnoreNotice(void*, const char*) {}

// The first line of a libpq message.
std::string FirstLine(const char* message) {
  // libpq ends its messages with a newline and may spread them over several lines. When there is
  // no newline, find gives npos and substr keeps the whole text.
  std::string text = message ? message : "";
  return text.substr(0, text.find('\n'));
}

std::string RealText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

// Relies on the results being in text form, which Run requests; the column's type id then picks
// the Value type.
Value Decode(const PGresult* result, int row, int column) {
  // A null has to be tested for first, because PQgetvalue returns an empty string for it, just as
  // for an empty text.
  if (PQgetisnull(result, row, column)) return Value();
  const char* text = PQgetvalue(result, row, column);
  const int length = PQgetlength(result, row, column);
  switch (PQftype(result, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
      std::int64_t v = 0;
      std::from_chars(text, text + length, v);
      return Value::Int(v);
    }
    case kBool: return Value::Int(text[0] == 't' ? 1 : 0);
    case kFloat4:
    case kFloat8:
    case kNumeric: {
      double v = 0;
      // from_chars does not accept a leading plus sign, so it is stepped over.
      const char* start = text + (length > 0 && text[0] == '+' ? 1 : 0);
      std::from_chars(start, text + length, v);
      return Value::Dbl(v);
    }
    case kBytea: {
      std::size_t size = 0;
      // Turns the escaped text back into bytes, for example "\x6869" into the two bytes "hi". The
      // length comes back in size, so zero bytes inside the data survive. The buffer belongs to
      // libpq and is released with PQfreemem once the Value has its copy.
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
      if (!bytes) return Value();
      Value blob = Value::Blb(std::string(reinterpret_cast<const char*>(bytes), size));
      PQfreemem(bytes);
      return blob;
    }
    default: return Value::Txt(std::string(text, length));
  }
}

// The bound form of a statement's values: types, texts (or bytes) and formats, kept alive together.
struct Bound {
  std::vector<Oid> types;
  std::vector<std::string> texts;
  // Points into texts, so texts must not be resized or moved while the statement runs. Fill sizes
  // the vectors before it takes the first pointer.
  std::vector<const char*> pointers;
  std::vector<int> lengths, formats;

  // False when a value cannot be sent (a text holding a NUL character).
  bool Fill(const Row& values) {
    const std::size_t n = values.size();
    types.assign(n, 0);
    texts.assign(n, {});
    pointers.assign(n, nullptr);
    lengths.assign(n, 0);
    formats.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const Value& v = values[i];
      switch (v.type) {
        // The pointer stays null, which libpq sends as SQL NULL, and type 0 leaves the server to
        // infer the parameter's type.
        case Value::Type::Null: continue;
        case Value::Type::Integer: types[i] = kInt8; texts[i] = std::to_string(v.integer); break;
        case Value::Type::Real: types[i] = kFloat8; texts[i] = RealText(v.real); break;
        case Value::Type::Text:
          // A parameter in text form is passed as a NUL-terminated string, so the rest of the text
          // would be cut off silently.
          if (v.bytes.find('\0') != std::string::npos) return false;
          types[i] = kText;
          texts[i] = v.bytes;
          break;
        case Value::Type::Blob: types[i] = kBytea; texts[i] = v.bytes; formats[i] = 1; break;
      }
      // An empty text still gets a non-null pointer here, which keeps it distinct from NULL.
      pointers[i] = texts[i].data();
      // libpq reads the length for binary parameters (the blobs) and ignores it for those in text
      // form.
      lengths[i] = static_cast<int>(texts[i].size());
    }
    return true;
  }
};

}  // namespace

// Just the question mark changes and the digits after it are copied, so "tablename = ?1" becomes
// "tablename = $1". A doubled quote inside a literal closes and reopens it at once, so the scan
// stays right: in 'it''s ?' the question mark is kept.
std::string ServerPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  char quote = 0;
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?') {
      c = '$';
    }
    out += c;
  }
  return out;
}

std::unique_ptr<PgConnection> PgConnection::Connect(const DatabasePath& path, const std::string& database,
                                                    OpenMode mode, std::string* error) {
  const std::string port = path.port ? std::to_string(path.port) : std::string();
  std::vector<const char*> keys, values;
  // Leaves out empty settings, so libpq falls back to its environment or defaults; port 0 becomes
  // an empty text above and is dropped the same way. The arrays hold bare pointers, so each string
  // passed in must outlive the connect call and cannot be a temporary.
  auto add = [&](const char* key, const std::string& value) {
    if (value.empty()) return;
    keys.push_back(key);
    values.push_back(value.c_str());
  };
  add("host", path.host);
  add("port", port);
  add("dbname", database);
  const std::string timeout = kConnectTimeoutSeconds, encoding = "UTF8", application = "kvsbrowser";
  // Makes transactions of this session start read-only on the server, which IsReadOnly later sees
  // in transaction_read_only.
  const std::string readOnly = "-c default_transaction_read_only=on";
  add("connect_timeout", timeout);
  add("client_encoding", encoding);
  add("application_name", application);
  if (mode == OpenMode::ReadOnly) add("options", readOnly);
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // expand_dbname 0: the database name is only a name, never read as connection settings.
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
  // A failed attempt normally still returns a connection object, holding the reason; null means
  // that it could not be allocated.
  if (conn && PQstatus(conn) == CONNECTION_OK) {
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    return std::unique_ptr<PgConnection>(new PgConnection(conn));
  }
  // Copied out now because PQfinish below frees the message together with the connection.
  std::string reason = conn ? FirstLine(PQerrorMessage(conn)) : "out of memory";
  kvs::testing::record("modules.kvsbrowser", "ServerConnect", database + " refused: " + reason);
  Fail(0, reason);
  if (error) *error = reason;
  PQfinish(conn);
  return nullptr;
}

PgConnection::PgConnection(PGconn* conn) : m_conn(conn) {}

PgConnection::~PgConnection() { PQfinish(m_conn); }

// Takes over result and clears it on all paths, so callers must not touch it afterwards. Rows are
// appended to what the caller's vector already holds. A success does not reset m_error, so
// LastError is meaningful right after a failure.
bool PgConnection::Check(PGresult* result, Rows* rows) {
  ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  // Any other status counts as a failure, including the one that starts a COPY; such statements
  // have to be run on the handle directly.
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok) m_error = FirstLine(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
  if (ok && rows && status == PGRES_TUPLES_OK) {
    const int columns = PQnfields(result);
    for (int r = 0; r < PQntuples(result); ++r) {
      Row row;
      row.reserve(columns);
      for (int c = 0; c < columns; ++c) row.push_back(Decode(result, r, c));
      rows->push_back(std::move(row));
    }
  }
  PQclear(result);
  return ok;
}

bool PgConnection::Run(std::string_view sql, const Row& values, Rows* rows) {
  Bound bound;
  // Refused before anything is sent, so a transaction that is open on the server is not aborted by
  // it.
  if (!bound.Fill(values)) {
    m_error = "a text value holds a NUL character";
    return false;
  }
  const std::string text = ServerPlaceholders(sql);
  PGresult* result = PQexecParams(m_conn, text.c_str(), static_cast<int>(values.size()), bound.types.data(),
                                  bound.pointers.data(), bound.lengths.data(), bound.formats.data(), 0);
  return Check(result, rows);
}

// PQexec accepts several statements in one text, as the table definitions need, but takes no bound
// values. Outside an explicit transaction the server runs them as one, so an error undoes the
// earlier ones too.
bool PgConnection::RunScript(std::string_view sql) {
  const std::string text(sql);
  PGresult* result = PQexec(m_conn, text.c_str());
  // A commit of a transaction that already failed ends it as a rollback without an error.
  const bool rolledBack = result && std::string_view(PQcmdStatus(result)) == "ROLLBACK" && !text.starts_with("ROLLBACK");
  // Check frees the result, which is why the command status is read before this call.
  if (!Check(result, nullptr)) return false;
  if (rolledBack) m_error = "the transaction failed and was rolled back";
  return !rolledBack;
}

// A database without the elements table yet counts as writable: to_regclass gives NULL, so the
// second half of the condition is false. The boolean arrives as the integer 1 or 0 from Decode.
bool PgConnection::IsReadOnly() {
  Rows rows;
  const bool ok = Run("SELECT current_setting('transaction_read_only') = 'on' OR "
                      "(to_regclass('elements') IS NOT NULL AND NOT has_table_privilege(to_regclass('elements'), 'UPDATE'))",
                      {}, &rows);
  // When the question itself fails, the answer is read-only, the cautious choice.
  return !ok || rows.empty() || rows[0][0].integer != 0;
}

bool PgConnection::HasTable(std::string_view table) {
  Rows rows;
  return Run("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?1",
             {Value::Txt(std::string(table))}, &rows) &&
         !rows.empty();
}

std::string PgConnection::Identity() {
  return std::string("pgsql:") + PQhost(m_conn) + ":" + PQport(m_conn) + ":" + PQdb(m_conn);
}

std::string PgConnection::LastError() { return m_error.empty() ? FirstLine(PQerrorMessage(m_conn)) : m_error; }

// Names cannot be bound as values, so statements that need one splice in this quoted form; a"b
// becomes "a""b".
std::string PgConnection::Identifier(const std::string& name) {
  char* quoted = PQescapeIdentifier(m_conn, name.c_str(), name.size());
  if (!quoted) return {};
  std::string text = quoted;
  PQfreemem(quoted);
  return text;
}

std::unique_ptr<IConnection> OpenServerDatabase(const DatabasePath& path, OpenMode mode) {
  if (path.kind != DatabasePath::Kind::PgSql || path.database.empty()) return nullptr;
  return PgConnection::Connect(path, path.database, mode);
}

}  // namespace kvs::standin::kvsbrowser
