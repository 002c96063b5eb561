// A private PostgreSQL server for tests: one per test process, on a Unix socket in its own folder,
// started on first use and stopped when the process ends (or dies).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvs::testing {

// The server runs as the "postgres" system user when the process is root (the server refuses root),
// else as the process's own user. It listens on no TCP port: only on the socket in Host(). Local
// logins need a scram-sha-256 password; the client side finds every role's password in the password
// file named by PGPASSFILE. Starting sets PGHOST, PGPORT, PGPASSFILE and PGUSER (the superuser) in
// the process environment, so libpq in this process and in programs it starts reaches the server with
// default parameters ("pgsql:<database>" paths); PGPASSWORD, PGSERVICE and PGDATABASE are removed.
class PgTestServer {
 public:
  // The process's server, started when it is not running; check Running() (Failure() says why not).
  // Each call also sets the client back to the superuser (PGUSER) and every role's password-file
  // entry back to its real password, so call it at the start of each test.
  static PgTestServer& Get();

  bool Running() const { return m_pid > 0; }
  const std::string& Failure() const { return m_failure; }
  pid_t Pid() const { return m_pid; }

  // Client parameters: the socket folder (libpq's host), the port, the superuser, the password file.
  const std::string& Host() const { return m_host; }
  int Port() const { return m_port; }
  const std::string& Superuser() const { return m_superuser; }
  const std::filesystem::path& PassFile() const { return m_passFile; }
  // The folder of the server's programs (pg_dump, pg_restore, ...).
  const std::string& Bin() const { return m_bin; }
  // The tool's path of a database on this server: "pgsql:<host>:<database>".
  std::string Path(const std::string& database) const;
  // The same with the port: "pgsql:<host>:<port>:<database>".
  std::string PathWithPort(const std::string& database) const;

  // A new empty database named stem + "_" + a number unique in this process, owned by owner (the
  // superuser when empty); its name, or "" when it could not be made (see Failure()).
  std::string FreshDatabase(const std::string& stem = "kvs", const std::string& owner = "");
  // Creates a database with exactly this name (any characters); false when it cannot be made.
  bool CreateDatabase(const std::string& name, const std::string& owner = "");
  bool DropDatabase(const std::string& name);
  bool DatabaseExists(const std::string& name);

  // Makes a login role with the password (or changes the password of an existing one), a member of
  // group when group is not empty (a NOLOGIN group role, made when missing); the password file gets
  // the role's entry. Passwords are hashed here before they reach the server.
  bool CreateRole(const std::string& name, const std::string& password, const std::string& group = "");
  // Changes only what the client will send for role (the password file's entry): a wrong password.
  bool SetClientPassword(const std::string& role, const std::string& password);
  // The client logs in as role (PGUSER) from now on.
  void UseRole(const std::string& role);

  // Runs one statement as the superuser in database with bound text parameters (no parameters: the
  // text may hold several statements). Rows come back as "a|b" lines joined by ";", NULL as "NULL";
  // "" when there are none; "<error> message" when it fails.
  std::string Sql(const std::string& database, const std::string& statement,
                  const std::vector<std::string>& parameters = {});

  // Stops the server (fast shutdown, then harder, each wait bounded); true when it has ended.
  bool Stop();
  // Starts it again on the same data; true when it answers.
  bool Start();

  PgTestServer(const PgTestServer&) = delete;
  PgTestServer& operator=(const PgTestServer&) = delete;

 private:
  PgTestServer() = default;
  bool Initialise();
  bool WritePassFile();
  void SetClientEnvironment();
  bool Fail(const std::string& what);
  static PgTestServer& Instance();
  static void StopAtExit();

  struct Login {
    std::string role;
    std::string password;  // the real one
    std::string client;    // what the password file gives
  };

  pid_t m_pid = -1;
  std::string m_failure;
  std::filesystem::path m_folder;  // socket, log, password file
  std::filesystem::path m_data;    // the cluster
  std::filesystem::path m_passFile;
  std::string m_bin;
  std::string m_host;
  int m_port = 5432;
  std::string m_superuser = "kvs_super";
  std::vector<Login> m_logins;
  uid_t m_uid = 0;
  gid_t m_gid = 0;
  bool m_switchUser = false;
  bool m_initialised = false;
  int m_databases = 0;
};

}  // namespace kvs::testing
