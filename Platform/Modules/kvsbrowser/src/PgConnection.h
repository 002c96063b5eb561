// The server backend's connection: one libpq session on a PostgreSQL database.
//
// Implementation notes: a session is opened with keyword arrays only (never a connection string built
// from text), so nothing in a database or host name is read as a further setting; the login's user and
// password come from libpq's environment, password file or service file. Statements are the library's
// constants with "?N" rewritten as "$N" and every value bound with its type (bytea in binary form);
// one statement per call. Results are read in text form and turned back into values by column type.
#pragma once

#include "Connection.h"

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace kvs::standin::kvsbrowser {

class PgConnection final : public IConnection {
 public:
  // Opens a session on database (the path's server and port); null when the server cannot be
  // reached, the login is refused or the database is missing. The reason goes to the journal and, when
  // error is given, into it (libpq's text, which never holds a password).
  static std::unique_ptr<PgConnection> Connect(const DatabasePath& path, const std::string& database, OpenMode mode,
                                               std::string* error = nullptr);
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  bool Run(std::string_view sql, const Row& values, Rows* rows) override;
  bool RunScript(std::string_view sql) override;
  bool BeginWrite() override { return RunScript("BEGIN"); }
  Dialect SqlDialect() const override { return Dialect::Postgres; }
  bool IsReadOnly() override;
  bool HasTable(std::string_view table) override;
  std::string LastError() override;
  // "pgsql:" with the host, port and database the session reached.
  std::string Identity() override;

  PGconn* Handle() { return m_conn; }
  // name as a quoted identifier (PQescapeIdentifier); "" when it cannot be escaped.
  std::string Identifier(const std::string& name);
  // Notes a failure of a caller that works on the handle directly.
  void SetError(std::string error) { m_error = std::move(error); }

 private:
  explicit PgConnection(PGconn* conn);
  bool Check(PGresult* result, Rows* rows);

  PGconn* m_conn;
  std::string m_error;
};

// The library's "?N" placeholders as the server's "$N" (quoted text and identifiers are left alone).
std::string ServerPlaceholders(std::string_view sql);

}  // namespace kvs::standin::kvsbrowser
