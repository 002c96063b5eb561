// The private test server: initdb and postgres spawned by absolute path with argument vectors (as
// the postgres user under root), a socket-only listener, and superuser statements through libpq.
#include "PgTestServer.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace kvs::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#ifndef KVS_PG_CONFIG
// A build may define another path. It must be a full one, because Capture hands it to execve,
// which does not search PATH.
#define KVS_PG_CONFIG "/usr/bin/pg_config"
#endif
// Taken without a check of its own: if the programs are not there either, the exec fails and
// Initialise reports initdb's status as 127.
constexpr const char* kFallbackBin = "/usr/lib/postgresql/15/bin";

// libpq wants PQfinish even for a connection that failed, so callers can return early on a bad
// PQstatus and leave the release to this.
struct ConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Argument and environment vectors prepared before fork (the child only calls async-signal-safe
// functions).
struct Command {
  std::vector<std::string> arguments;
  // This is the child's whole environment. Nothing is inherited, so the PG variables that
  // SetClientEnvironment puts into the test process do not reach the server.
  std::vector<std::string> environment = {"LC_ALL=C", "LANG=C"};

  // The pointers lead into texts, so the caller must keep that vector alive and unchanged until
  // the exec. The null at the end is what execve takes as the end of the list.
  std::vector<char*> Pointers(std::vector<std::string>& texts) const {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }
};

// uid and gid are read only when switchUser is set; otherwise the child keeps the user of the test
// process.
struct Identity {
  bool switchUser;
  uid_t uid;
  gid_t gid;
};

// fork + exec of command, its output appended to log; the child changes to the identity, and dies
// with deathSignal when this process ends. The child's pid, or -1.
pid_t Spawn(const Command& command, const Identity& identity, const fs::path& log, const fs::path& folder,
            int deathSignal) {
  std::vector<std::string> argv = command.arguments, envp = command.environment;
  std::vector<char*> argPointers = command.Pointers(argv), envPointers = command.Pointers(envp);
  // Appending matters because initdb and the later postgres share one log. The descriptors close
  // on exec, while the dup2 copies at 0 to 2 stay open.
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (logFd < 0 || nullFd < 0) {
    if (logFd >= 0) close(logFd);
    if (nullFd >= 0) close(nullFd);
    return -1;
  }
  if (identity.switchUser && fchown(logFd, identity.uid, identity.gid) != 0) {
    close(logFd);
    close(nullFd);
    return -1;
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    // A session of its own keeps a Ctrl-C at the terminal from reaching the server, so that Stop
    // decides how it ends.
    setsid();
    // Each failing step has its own exit status, from 123 to 127, which the waiting parent can
    // report. _exit skips the exit handlers copied from the parent; StopAtExit run here would act
    // on the parent's server and folder.
    if (dup2(nullFd, 0) < 0 || dup2(logFd, 1) < 0 || dup2(logFd, 2) < 0) _exit(126);
    // Has to follow the dup2 calls, since logFd and nullFd are normally among the descriptors it
    // closes.
    close_range(3, ~0U, 0);
    // The groups go first and the user last: once setuid has given up root, the process may no
    // longer change its groups.
    if (identity.switchUser &&
        (setgroups(1, &identity.gid) != 0 || setgid(identity.gid) != 0 || setuid(identity.uid) != 0))
      _exit(125);
    // Set after the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, deathSignal);
    // A parent that died before the prctl call sends no signal any more. The child then has a new
    // parent, which this comparison with the pid taken before the fork reveals.
    if (getppid() != parent) _exit(124);
    if (chdir(folder.c_str()) != 0) _exit(123);
    execve(argPointers[0], argPointers.data(), envPointers.data());
    _exit(127);
  }
  close(logFd);
  close(nullFd);
  return child;
}

// Waits for pid until the deadline; its exit status, or -1 when it is still running.
int WaitUntil(pid_t pid, Clock::time_point deadline) {
  // Polls every 20 ms, looking at the process before the clock, so a deadline already past still
  // gets one look. Death by a signal gives 128 plus its number, so SIGKILL (9) gives 137; a
  // failing waitpid gives 255. Except for -1, a result means there is nothing left to reap.
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) return 255;
    if (Clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Runs a program to its end (at most a minute), collecting its standard output; false when it could
// not run or did not end.
bool Capture(const std::vector<std::string>& arguments, std::string& output) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> argv = arguments;
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (dup2(pipeFds[1], 1) < 0) _exit(126);
    char* empty[] = {nullptr};
    execve(pointers[0], pointers.data(), empty);
    _exit(127);
  }
  // The parent's copy of the write end must go, or read would never see the end of the output and
  // the loop would run to its deadline.
  close(pipeFds[1]);
  if (child < 0) {
    close(pipeFds[0]);
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  char buffer[512];
  for (;;) {
    pollfd fd = {pipeFds[0], POLLIN, 0};
    // poll waits at most a second, so the deadline is looked at again even when the program stays
    // silent. A closed pipe also sets revents; read then returns 0 and ends the loop.
    if (Clock::now() > deadline || poll(&fd, 1, 1000) < 0) break;
    if (!fd.revents) continue;
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  // The end of the output can come slightly before the end of the process, hence five more seconds
  // before it is killed and reaped.
  if (WaitUntil(child, Clock::now() + std::chrono::seconds(5)) == -1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
  }
  return true;
}

// The server programs' folder: pg_config's answer when the server is there, else Debian's.
std::string ServerBin() {
  std::string output;
  if (Capture({KVS_PG_CONFIG, "--bindir"}, output)) {
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    // The exit status is not part of Capture's answer, so the folder counts only when both
    // programs in it can be executed. Empty output, as after a failed exec, leads to the fallback.
    if (!output.empty() && access((output + "/postgres").c_str(), X_OK) == 0 &&
        access((output + "/initdb").c_str(), X_OK) == 0)
      return output;
  }
  return kFallbackBin;
}

// Two digits per byte, high half first: 0xa7 becomes "a7", and 16 bytes give 32 characters.
std::string RandomHex(std::size_t bytes) {
  std::ifstream random("/dev/urandom", std::ios::binary);
  std::string text;
  static const char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes; ++i) {
    const int c = random.get();
    text += digits[(c >> 4) & 15];
    text += digits[c & 15];
  }
  return text;
}

// A password-file field: ':' and '\' escaped.
std::string PassField(const std::string& text) {
  // The text a:b\c becomes a\:b\\c; an unescaped colon would end the field early and shift the
  // rest.
  std::string field;
  for (char c : text) {
    if (c == ':' || c == '\\') field += '\\';
    field += c;
  }
  return field;
}

// Keeps the last 2000 bytes, where the reason for a failure usually stands. A log that cannot be
// opened gives "".
std::string LogTail(const fs::path& log) {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// Every folder above path must let other users pass, or the server cannot reach its folder.
std::string UnpassableAncestor(const fs::path& path) {
  // Starts at the parent, so path itself is not tested: for /tmp/x it looks at /tmp and then /.
  // The result is the nearest folder that blocks or cannot be read by stat, or "" when none does.
  for (fs::path p = path.parent_path(); !p.empty(); p = p.parent_path()) {
    struct stat info;
    if (stat(p.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH)) return p.string();
    if (p == p.root_path()) break;
  }
  return "";
}

}  // namespace

// Hands out the object without starting anything. StopAtExit relies on that, since Get would start
// a stopped server again.
PgTestServer& PgTestServer::Instance() {
  // Never destroyed: the server is stopped by the exit handler.
  static PgTestServer* server = [] {
    auto* s = new PgTestServer;
    std::atexit(StopAtExit);
    return s;
  }();
  return *server;
}

// Starts the server on first use and again after a Stop, then undoes what an earlier test did to
// the client's side: the passwords in the password file and the user in PGUSER. The object is
// returned even when the start failed, so the caller has to look at Running.
PgTestServer& PgTestServer::Get() {
  PgTestServer* server = &Instance();
  if (!server->Running()) {
    if (!server->m_initialised) server->m_initialised = server->Initialise();
    if (server->m_initialised) server->Start();
  }
  for (Login& login : server->m_logins) login.client = login.password;
  if (server->Running()) {
    server->WritePassFile();
    server->UseRole(server->m_superuser);
  }
  return *server;
}

// The server must end before its data folder is removed under it. The error_code form of
// remove_all reports through its argument, as an exception leaving an exit handler would terminate
// the process.
void PgTestServer::StopAtExit() {
  PgTestServer& server = Instance();
  server.Stop();
  std::error_code error;
  if (!server.m_folder.empty()) fs::remove_all(server.m_folder, error);
}

// Returns false so that a caller can give the reason and leave in one statement. Only the latest
// reason is kept.
bool PgTestServer::Fail(const std::string& what) {
  m_failure = what;
  return false;
}

bool PgTestServer::Initialise() {
  m_bin = ServerBin();
  // initdb and postgres refuse to run as root, so a root test process has to hand them to another
  // user.
  m_switchUser = geteuid() == 0;
  if (m_switchUser) {
    const passwd* user = getpwnam("postgres");
    if (!user) return Fail("no postgres system user to run the server as");
    m_uid = user->pw_uid;
    m_gid = user->pw_gid;
  }
  // A short folder (the socket's path must fit in 107 bytes) that the server's user can reach.
  const char* tmp = std::getenv("TMPDIR");
  // A base of at most 59 characters, 14 for the folder's name and up to 15 for the socket's file
  // name make 88, within the limit.
  std::string base = tmp && *tmp && std::string(tmp).size() < 60 ? tmp : "/tmp";
  // The "x" stands for a folder inside base, so that base itself is among the folders tested.
  if (m_switchUser && !UnpassableAncestor(fs::path(base) / "x").empty()) base = "/tmp";
  std::string pattern = base + "/kvs-pg-XXXXXX";
  // mkdtemp writes the final name over the X's in pattern and makes the folder with mode 0700,
  // which is why its ownership has to be handed over below.
  if (!mkdtemp(pattern.data())) return Fail("cannot make the server folder under " + base);
  m_folder = pattern;
  m_host = m_folder.string();
  m_data = m_folder / "data";
  m_passFile = m_folder / "client.pgpass";
  if (const std::string blocked = UnpassableAncestor(m_folder); m_switchUser && !blocked.empty())
    return Fail("the server's user cannot pass " + blocked);
  if (m_switchUser && chown(m_folder.c_str(), m_uid, m_gid) != 0)
    return Fail("cannot hand " + m_host + " to the postgres user");
  const std::string superPassword = RandomHex(16);
  // The superuser must stay the first login: the fixture's own connections take their password
  // from m_logins.front().
  m_logins.push_back({m_superuser, superPassword, superPassword});
  const fs::path pwFile = m_folder / "initdb.pw";
  {
    // The inner block closes the stream, so the password is on file before initdb reads it.
    std::ofstream out(pwFile);
    out << superPassword << "\n";
  }
  chmod(pwFile.c_str(), 0600);
  if (m_switchUser && chown(pwFile.c_str(), m_uid, m_gid) != 0)
    return Fail("cannot hand the password file over");
  Command initdb;
  // With SCRAM for local connections too, even a client on the socket has to prove its password.
  // Skipping the sync is acceptable because the cluster is deleted at exit.
  initdb.arguments = {m_bin + "/initdb",
                      "-D",
                      m_data.string(),
                      "-U",
                      m_superuser,
                      "--auth-local=scram-sha-256",
                      "--auth-host=scram-sha-256",
                      "--pwfile=" + pwFile.string(),
                      "--no-sync",
                      "--no-locale",
                      "-E",
                      "UTF8",
                      "--no-instructions"};
  const fs::path log = m_folder / "server.log";
  const pid_t child = Spawn(initdb, {m_switchUser, m_uid, m_gid}, log, m_folder, SIGKILL);
  if (child < 0) return Fail("cannot start " + initdb.arguments[0]);
  const int status = WaitUntil(child, Clock::now() + std::chrono::seconds(120));
  // The status stays -1 after the kill, so a run past two minutes is reported below as a failure
  // with that number.
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  fs::remove(pwFile);
  if (status != 0) return Fail("initdb failed (" + std::to_string(status) + "): " + LogTail(log));
  return WritePassFile();
}

bool PgTestServer::Start() {
  if (Running()) return true;
  if (!m_initialised) return false;
  Command postgres;
  // An empty listen_addresses leaves only the socket in the -k folder, which is also the clients'
  // host. The settings that give up crash protection for speed suit data that no run keeps.
  postgres.arguments = {m_bin + "/postgres",
                        "-D",
                        m_data.string(),
                        "-k",
                        m_host,
                        "-p",
                        std::to_string(m_port),
                        "-c",
                        "listen_addresses=",
                        "-c",
                        "fsync=off",
                        "-c",
                        "full_page_writes=off",
                        "-c",
                        "synchronous_commit=off",
                        "-c",
                        "shared_buffers=16MB",
                        "-c",
                        "max_connections=30",
                        "-c",
                        "log_min_messages=warning"};
  const fs::path log = m_folder / "server.log";
  // SIGQUIT is the server's immediate shutdown: it ends its own processes too.
  const pid_t child = Spawn(postgres, {m_switchUser, m_uid, m_gid}, log, m_folder, SIGQUIT);
  if (child < 0) return Fail("cannot start " + postgres.arguments[0]);
  // Recorded before the server answers, so that Stop can end it if the wait below runs out.
  m_pid = child;
  const std::string port = std::to_string(m_port);
  const char* keys[] = {"host", "port", "dbname", "connect_timeout", nullptr};
  const char* values[] = {m_host.c_str(), port.c_str(), "postgres", "2", nullptr};
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    int status = 0;
    // Looked at before each ping, so a server that dies at once is reported with its log and not
    // after a full minute. This call also reaps it, so m_pid is cleared to keep Stop from
    // signalling a pid that may be reused.
    if (waitpid(child, &status, WNOHANG) == child) {
      m_pid = -1;
      return Fail("the server ended at start: " + LogTail(log));
    }
    // The ping needs no login: it succeeds once the server accepts connections, although no user
    // or password is given.
    if (PQpingParams(keys, values, 0) == PQPING_OK) {
      SetClientEnvironment();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Stop();
  return Fail("the server did not answer within a minute: " + LogTail(log));
}

bool PgTestServer::Stop() {
  if (!Running()) return true;
  const pid_t pid = m_pid;
  // Fast shutdown, then immediate, then kill; each wait bounded.
  const struct {
    // The waits add up to about 50 seconds at worst. If even SIGKILL brings no end in time, m_pid
    // is kept and the result is false.
    int signal;
    int seconds;
  } steps[] = {{SIGINT, 30}, {SIGQUIT, 10}, {SIGKILL, 10}};
  for (const auto& step : steps) {
    kill(pid, step.signal);
    if (WaitUntil(pid, Clock::now() + std::chrono::seconds(step.seconds)) != -1) {
      m_pid = -1;
      return true;
    }
  }
  return false;
}

void PgTestServer::SetClientEnvironment() {
  setenv("PGHOST", m_host.c_str(), 1);
  setenv("PGPORT", std::to_string(m_port).c_str(), 1);
  setenv("PGPASSFILE", m_passFile.c_str(), 1);
  setenv("PGUSER", m_superuser.c_str(), 1);
  // These would overrule or bypass the values above: PGPASSWORD goes before the password file, and
  // PGHOSTADDR would lead to a network address in place of the socket.
  for (const char* name : {"PGPASSWORD", "PGSERVICE", "PGSERVICEFILE", "PGDATABASE", "PGHOSTADDR"})
    unsetenv(name);
}

// Writes a new file and renames it over the old one, so a client reads either the old list or the
// new one, complete. The mode is set before the rename for the same reason. Each line matches any
// host, port and database, so the role alone picks the password.
bool PgTestServer::WritePassFile() {
  const fs::path temporary = m_passFile.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const Login& login : m_logins)
      out << "*:*:*:" << PassField(login.role) << ":" << PassField(login.client) << "\n";
    if (!out) return false;
  }
  // libpq ignores a password file that others can read.
  if (chmod(temporary.c_str(), 0600) != 0) return false;
  std::error_code error;
  fs::rename(temporary, m_passFile, error);
  return !error;
}

std::string PgTestServer::Path(const std::string& database) const {
  return "pgsql:" + m_host + ":" + database;
}

std::string PgTestServer::PathWithPort(const std::string& database) const {
  return "pgsql:" + m_host + ":" + std::to_string(m_port) + ":" + database;
}

// Reaches only connections that name no user; the fixture's own go through Connect, which names
// one. The next Get sets the superuser again.
void PgTestServer::UseRole(const std::string& role) {
  setenv("PGUSER", role.c_str(), 1);
}

namespace {

// A connection to database; the fixture's own superuser logins name their password, so a test that
// changes the password file does not lock the fixture out.
Conn Connect(const std::string& host, int port, const std::string& user, const std::string& password,
             const std::string& database) {
  const std::string portText = std::to_string(port);
  // Every wait bounded: the connection and each statement.
  const char* keys[] = {"host",    "port", "dbname", "user", "password", "connect_timeout", "client_encoding",
                        "options", nullptr};
  // Paired with keys by position, so both lists must change together. The last argument, 0, makes
  // libpq take the database name literally, even if it looks like a connection string.
  const char* values[] = {host.c_str(), portText.c_str(),           database.c_str(),
                          user.c_str(), password.c_str(),           "10",
                          "UTF8",       "-c statement_timeout=60s", nullptr};
  Conn conn(PQconnectdbParams(keys, values, 0));
  PQsetNoticeProcessor(
      conn.get(), [](void*, const char*) {}, nullptr);
  return conn;
}

// Two rows (1, a) and (2, null) give "1|a;2|NULL"; no rows give "". Separators inside values are
// not escaped.
std::string Rows(PGresult* result) {
  std::string rows;
  for (int r = 0; r < PQntuples(result); ++r) {
    if (r) rows += ";";
    for (int c = 0; c < PQnfields(result); ++c) {
      if (c) rows += "|";
      rows += PQgetisnull(result, r, c) ? "NULL" : PQgetvalue(result, r, c);
    }
  }
  return rows;
}

}  // namespace

// Opens a new connection for each call, so no session setting or open transaction carries over.
// Failures come back as text starting with "<error> ", which a test can compare like a result.
std::string PgTestServer::Sql(const std::string& database, const std::string& statement,
                              const std::vector<std::string>& parameters) {
  if (!Running()) return "<error> the server is not running";
  Conn conn = Connect(m_host, m_port, m_superuser, m_logins.front().password, database);
  if (PQstatus(conn.get()) != CONNECTION_OK) return "<error> " + std::string(PQerrorMessage(conn.get()));
  Result result;
  // Without parameters the text may hold several statements, and the last one's result is
  // returned; PQexecParams accepts just one.
  if (parameters.empty()) {
    result.reset(PQexec(conn.get(), statement.c_str()));
  } else {
    std::vector<const char*> values;
    for (const std::string& p : parameters) values.push_back(p.c_str());
    result.reset(PQexecParams(conn.get(), statement.c_str(), static_cast<int>(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0));
  }
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    std::string message = PQresultErrorMessage(result.get());
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return "<error> " + message;
  }
  return Rows(result.get());
}

namespace {

// A text libpq allocated, copied and freed; "" when there is none.
std::string Taken(char* text) {
  if (!text) return "";
  std::string copy = text;
  PQfreemem(text);
  return copy;
}

// Quotes the name for use inside a statement: a"b becomes "a""b". A failed escape gives "".
std::string Identifier(PGconn* conn, const std::string& name) {
  return Taken(PQescapeIdentifier(conn, name.data(), name.size()));
}

std::string Literal(PGconn* conn, const std::string& value) {
  return Taken(PQescapeLiteral(conn, value.data(), value.size()));
}

// Runs utility statements (which take no parameters) on an open connection; "" or the error.
std::string Run(PGconn* conn, const std::string& statement) {
  Result result(PQexec(conn, statement.c_str()));
  if (PQresultStatus(result.get()) == PGRES_COMMAND_OK || PQresultStatus(result.get()) == PGRES_TUPLES_OK)
    return "";
  return PQresultErrorMessage(result.get());
}

}  // namespace

bool PgTestServer::CreateDatabase(const std::string& name, const std::string& owner) {
  if (!Running()) return false;
  Conn conn = Connect(m_host, m_port, m_superuser, m_logins.front().password, "postgres");
  if (PQstatus(conn.get()) != CONNECTION_OK) return Fail(PQerrorMessage(conn.get()));
  // Names cannot be passed as parameters in a utility statement, so they are quoted into the text.
  // The owner has to exist already.
  const std::string error = Run(conn.get(), "CREATE DATABASE " + Identifier(conn.get(), name) + " OWNER " +
                                                Identifier(conn.get(), owner.empty() ? m_superuser : owner));
  if (!error.empty()) Fail("CREATE DATABASE: " + error);
  return error.empty();
}

std::string PgTestServer::FreshDatabase(const std::string& stem, const std::string& owner) {
  // The counter rises even when the creation fails, so a name is not tried twice by this fixture.
  const std::string name = stem + "_" + std::to_string(++m_databases);
  return CreateDatabase(name, owner) ? name : "";
}

bool PgTestServer::DropDatabase(const std::string& name) {
  if (!Running()) return false;
  Conn conn = Connect(m_host, m_port, m_superuser, m_logins.front().password, "postgres");
  if (PQstatus(conn.get()) != CONNECTION_OK) return false;
  // FORCE ends sessions still open on the database, which would otherwise block the drop. A
  // database that does not exist counts as dropped.
  return Run(conn.get(), "DROP DATABASE IF EXISTS " + Identifier(conn.get(), name) + " WITH (FORCE)").empty();
}

bool PgTestServer::DatabaseExists(const std::string& name) {
  // An error text is not "1" either, so a stopped server also reads as no such database.
  return Sql("postgres", "SELECT 1 FROM pg_database WHERE datname = $1", {name}) == "1";
}

bool PgTestServer::CreateRole(const std::string& name, const std::string& password,
                              const std::string& group) {
  if (!Running()) return false;
  Conn conn = Connect(m_host, m_port, m_superuser, m_logins.front().password, "postgres");
  if (PQstatus(conn.get()) != CONNECTION_OK) return false;
  // The password is hashed on this side, so its clear text appears neither in the statement nor in
  // the server's log.
  const std::string hashed =
      Taken(PQencryptPasswordConn(conn.get(), password.c_str(), name.c_str(), "scram-sha-256"));
  if (hashed.empty()) return false;
  const std::string secret = Literal(conn.get(), hashed);
  const std::string role = Identifier(conn.get(), name);
  // An existing role gets the new password instead of an error, so a test may call this again to
  // change it.
  const bool exists = Sql("postgres", "SELECT 1 FROM pg_roles WHERE rolname = $1", {name}) == "1";
  std::string error =
      Run(conn.get(), (exists ? "ALTER ROLE " : "CREATE ROLE ") + role + " LOGIN PASSWORD " + secret);
  if (error.empty() && !group.empty()) {
    const bool groupExists = Sql("postgres", "SELECT 1 FROM pg_roles WHERE rolname = $1", {group}) == "1";
    const std::string groupId = Identifier(conn.get(), group);
    if (!groupExists) error = Run(conn.get(), "CREATE ROLE " + groupId + " NOLOGIN");
    if (error.empty()) error = Run(conn.get(), "GRANT " + groupId + " TO " + role);
  }
  if (!error.empty()) {
    Fail("role " + name + ": " + error);
    return false;
  }
  // Reached only after the server accepted the change, so the stored logins do not run ahead of
  // it. An existing entry is updated in place because libpq uses the first matching line of the
  // password file.
  for (Login& login : m_logins)
    if (login.role == name) {
      login.password = login.client = password;
      return WritePassFile();
    }
  m_logins.push_back({name, password, password});
  return WritePassFile();
}

// Changes only what clients present, not the role's password on the server, so a test can provoke
// a failed login. Get puts the stored password back.
bool PgTestServer::SetClientPassword(const std::string& role, const std::string& password) {
  for (Login& login : m_logins)
    if (login.role == role) {
      login.client = password;
      return WritePassFile();
    }
  m_logins.push_back({role, "", password});
  return WritePassFile();
}

}  // namespace kvs::testing
