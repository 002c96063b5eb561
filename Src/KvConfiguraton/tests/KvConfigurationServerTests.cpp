// The configuration tool's database operations on server databases: the same runs on a file and on
// the private test server, across the two, and what only a server has (quoted names, logins, a
// server that is down, a restore that fails part of the way).
#include <PgTestServer.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>
#include <kvsbrowser/KvBrowser.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BrowserLibrary.h"
#include "FileSql.h"
#include "ToolRun.h"

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;
using kvs::testing::PgTestServer;

enum class Backend { File, Server };

const char* Name(Backend backend) {
  return backend == Backend::File ? "file" : "server";
}

void PrintTo(Backend backend, std::ostream* out) {
  *out << Name(backend);
}

// A database of either backend: the tool's path, and the server's name for it.
struct Db {
  Backend backend;
  std::string path;
  std::string name;  // server only
};

// The private server (running, the client back to the superuser) and sample databases of both kinds.
class ServerTool : public ::testing::Test {
 protected:
  void SetUp() override {
    m_server = &PgTestServer::Get();
    ASSERT_TRUE(m_server->Running()) << m_server->Failure();
    ASSERT_TRUE(m_library.Loaded());
  }
  void TearDown() override {
    if (!m_server->Running()) m_server->Start();
  }

  std::string File(const std::string& name) const { return (kvs::testing::scratch() / name).string(); }

  // A database that does not exist yet.
  Db Missing(Backend backend, const std::string& stem) {
    if (backend == Backend::File) return {backend, File(stem + ".kvs"), ""};
    const std::string name = stem + "_missing_" + std::to_string(++m_missing);
    return {backend, m_server->Path(name), name};
  }
  // A new sample database made by the library.
  Db Sample(Backend backend, const std::string& stem) {
    Db db = Missing(backend, stem);
    if (backend == Backend::Server) {
      db.name = m_server->FreshDatabase(stem);
      db.path = m_server->Path(db.name);
      EXPECT_NE(db.name, "") << m_server->Failure();
    }
    EXPECT_TRUE(m_library.Seed(db.path)) << db.path;
    return db;
  }
  std::string Describe(const Db& db) const { return m_library.Describe(db.path); }

  // Statements both dialects read alike; ids in decimal.
  std::string Sql(const Db& db, const std::string& statement) {
    return db.backend == Backend::File ? FileSql(db.path, statement) : m_server->Sql(db.name, statement);
  }
  std::string ElementIds(const Db& db) {
    if (db.backend == Backend::File) return FileElementIds(db.path);
    return m_server->Sql(db.name, "SELECT to_hex(id) FROM elements ORDER BY id");
  }
  std::string ElementData(const Db& db, int id) {
    return Sql(db, (db.backend == Backend::File ? "SELECT data" : "SELECT convert_from(data, 'UTF8')") +
                       std::string(" FROM elements WHERE id = ") + std::to_string(id));
  }

  // The login the tool uses gets the role: in a file the users table's entry of the current user; on
  // the server a login of the role's group with rights on the database's tables.
  void SetRole(const Db& db, int role) {
    if (db.backend == Backend::File) {
      ASSERT_TRUE(m_library.SetCurrentUserRole(db.path, role));
      return;
    }
    const std::string login = Login(role);
    ASSERT_EQ(m_server->Sql(db.name, "GRANT ALL ON SCHEMA public TO \"" + login +
                                         "\"; GRANT ALL ON ALL TABLES IN SCHEMA public TO \"" + login + "\""),
              "");
    m_server->UseRole(login);
  }
  // A login of the role (0 administrator group, 1 power group, 2 none) with a password.
  std::string Login(int role) {
    const char* names[] = {"kv_admin", "kv_power", "kv_user"};
    const char* groups[] = {KVB_PG_ADMIN_GROUP, KVB_PG_POWER_GROUP, ""};
    EXPECT_TRUE(m_server->CreateRole(names[role], Password(role), groups[role])) << m_server->Failure();
    return names[role];
  }
  static std::string Password(int role) { return "Secret-" + std::to_string(role) + "-x7q"; }

  PgTestServer* m_server = nullptr;
  BrowserLibrary m_library;
  int m_missing = 0;
};

// The server the tests use listens on no TCP port and takes only scram password logins.
TEST_F(ServerTool, TheServerListensOnlyOnItsSocket) {
  EXPECT_EQ(m_server->Sql("postgres", "SHOW listen_addresses"), "");
  EXPECT_EQ(m_server->Sql("postgres", "SHOW unix_socket_directories"), m_server->Host());
  EXPECT_EQ(m_server->Sql("postgres", "SELECT DISTINCT auth_method FROM pg_hba_file_rules"), "scram-sha-256");
}

// The runs of the file tests, once per backend.
class ToolOnBackend : public ServerTool, public ::testing::WithParamInterface<Backend> {};

INSTANTIATE_TEST_SUITE_P(Backends, ToolOnBackend, ::testing::Values(Backend::File, Backend::Server),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST_P(ToolOnBackend, BackupAndRestoreRoundTrip) {
  const Db database = Sample(GetParam(), "std");
  const std::string original = Describe(database);
  const std::string db = database.path, bkp = File("std.bkp");
  ExpectRun({"/src:" + db, "/dest:" + bkp, "-backup"},
            {"Backup\tDest:" + bkp + "\tSrc:" + db + "\nBackup Complete", 0});
  EXPECT_TRUE(fs::exists(bkp));

  EXPECT_EQ(Sql(database, "DELETE FROM elements WHERE id = 4097"), "");
  ASSERT_NE(Describe(database), original);
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + db}, {"Restore\tDest:" + db + "\tSrc:" + bkp + "\n", 0});
  EXPECT_EQ(Describe(database), original);

  // A missing database is made by the restore.
  const Db fresh = Missing(GetParam(), "fresh");
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + fresh.path},
            {"Restore\tDest:" + fresh.path + "\tSrc:" + bkp + "\n", 0});
  EXPECT_EQ(Describe(fresh), original);

  const std::string missing = File("missing.bkp");
  ExpectRun({"-restore", "/src:" + missing, "/dest:" + db},
            {"Restore\tDest:" + db + "\tSrc:" + missing + "\nRestore Failed", 1});
  EXPECT_EQ(Describe(database), original);
  const Db none = Missing(GetParam(), "none");
  ExpectRun({"-backup", "/src:" + none.path, "/dest:" + bkp + "2"},
            {"Backup\tDest:" + bkp + "2\tSrc:" + none.path + "\nBackup Failed", 1});
  EXPECT_FALSE(fs::exists(bkp + "2"));
  if (GetParam() == Backend::Server) {
    EXPECT_FALSE(m_server->DatabaseExists(none.name));
  }
}

TEST_P(ToolOnBackend, ExportFolderOrElement) {
  const Db source = Sample(GetParam(), "src");
  SetRole(source, 2);
  const struct {
    std::string folder;
    bool done;
    std::string ids;  // of the export file
  } cases[] = {
      {"\\Bolts", true, "1001;1002;1003"},
      {"\\", true, "1001;1002;1003;2001;2002;3001"},
      {"0x1003", true, "1003"},
      {"2001", true, "2001"},
      {"FFFF", false, ""},
      {"\\NoSuch", false, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string out = File("export" + std::to_string(++n) + ".kve");
    ExpectRun({"-export", "/src:" + source.path, "/dest:" + out, "/folder:" + c.folder},
              {"Export Dest:" + out + " Folder:" + c.folder + " Src:" + source.path + " Wait:0\n" +
                   (c.done ? "Export Complete" : "Export Failed"),
               c.done ? 0 : 1});
    EXPECT_EQ(fs::exists(out), c.done);
    if (c.done) {
      EXPECT_EQ(FileElementIds(out), c.ids);
    }
  }
}

// Import into a database of the backend from a file; rates follow (wkprates) an allowed import.
TEST_P(ToolOnBackend, ImportByRole) {
  const std::string src = Sample(Backend::File, "src").path;
  const struct {
    const char* name;
    int role;
    std::vector<std::string> switches;
    std::string result;
    std::string ids;
    std::string rates;
  } cases[] = {
      {"administrator", 0, {"-wkprates"}, "Import Complete", "1001;1002;1003;2001;2002;3001", "labour;steel"},
      {"power user", 1, {}, "Import Failed", "1001;1002;1003;2001;2002", ""},
      {"power user with wait", 1, {"-wait"}, "Import Complete", "1001;1002;1003;2001;2002;3001", ""},
      {"user", 2, {}, "Import Failed", "1001;1002;1003;2001;2002", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Db destination = Sample(GetParam(), "dest" + std::to_string(++n));
    EXPECT_EQ(Sql(destination, "DELETE FROM elements WHERE id = 12289; DELETE FROM rates"), "");
    SetRole(destination, c.role);
    std::vector<std::string> arguments = {"-import", "/dest:" + destination.path, "/src:" + src,
                                          "/folder:\\"};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    const bool wait = !c.switches.empty() && c.switches[0] == "-wait";
    ExpectRun(arguments, {"Import Dest:" + destination.path + " Folder:\\ Src:" + src +
                              " Wait:" + (wait ? "1" : "0") + "\n" + c.result,
                          c.result == "Import Complete" ? 0 : 1});
    m_server->UseRole(m_server->Superuser());
    EXPECT_EQ(ElementIds(destination), c.ids);
    EXPECT_EQ(Sql(destination, "SELECT code FROM rates ORDER BY code"), c.rates);
  }
}

TEST_P(ToolOnBackend, TranslateByRole) {
  const std::string csv = File("translate.csv");
  std::ofstream(csv) << "Washers,de,Scheiben\n";
  const struct {
    const char* name;
    int role;
    std::string lines;
    std::string rows;
  } cases[] = {
      {"administrator", 0, "Translate Complete", "Washers|de|Scheiben"},
      {"power user", 1, "Failed. User must have AdminRoleTranslate Failed", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Db destination = Sample(GetParam(), "dest" + std::to_string(++n));
    SetRole(destination, c.role);
    ExpectRun({"/dest:" + destination.path, "/translate:" + csv},
              {"Translate Dest:" + destination.path + " Src:" + csv + " Export:0\n" + c.lines,
               c.lines == "Translate Complete" ? 0 : 1});
    m_server->UseRole(m_server->Superuser());
    EXPECT_EQ(Sql(destination, "SELECT key, lang, text FROM translations WHERE lang = 'de'"), c.rows);
  }
}

constexpr const char* kNotStandards = "not a standards database";

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What is no standards database is refused as a source before anything is written: a good earlier
// backup, and the would-be source itself, stay as they were.
TEST_P(ToolOnBackend, SourcesThatAreNoStandardsDatabaseAreRefused) {
  const Db database = Sample(GetParam(), "std");
  const std::string bkp = File("std.bkp"), out = File("out.kve");
  ExpectRun({"-backup", "/src:" + database.path, "/dest:" + bkp},
            {"Backup\tDest:" + bkp + "\tSrc:" + database.path + "\nBackup Complete", 0});
  const std::string good = Bytes(bkp);
  std::vector<Db> sources;
  if (GetParam() == Backend::File) {
    sources.push_back({Backend::File, File("empty.kvs"), ""});
    std::ofstream(sources.back().path).flush();
    sources.push_back({Backend::File, File("foreign.db"), ""});
    std::ofstream(sources.back().path).flush();
    EXPECT_EQ(FileSql(sources.back().path, "CREATE TABLE users(name TEXT); INSERT INTO users VALUES ('x')"), "");
    sources.push_back({Backend::File, ":memory:", ""});
  } else {
    const std::string foreign = m_server->FreshDatabase("foreign");
    EXPECT_EQ(m_server->Sql(foreign, "CREATE TABLE users(name text); INSERT INTO users VALUES ('x')"), "");
    sources.push_back({Backend::Server, m_server->Path(foreign), foreign});
    const std::string empty = m_server->FreshDatabase("empty");
    sources.push_back({Backend::Server, m_server->Path(empty), empty});
  }
  for (const Db& source : sources) {
    SCOPED_TRACE(source.path);
    const std::string before = source.backend == Backend::File && source.path[0] != ':' ? Bytes(source.path) : "";
    // ":memory:" is a file name like any other, and no such file exists.
    const std::string reason = source.path == ":memory:" ? "the database does not exist" : kNotStandards;
    ExpectRun({"-backup", "/src:" + source.path, "/dest:" + bkp},
              {"Backup\tDest:" + bkp + "\tSrc:" + source.path + "\nBackup Failed", 1,
               "cannot back up \"" + source.path + "\": " + reason + "\n"});
    EXPECT_EQ(Bytes(bkp), good);
    ExpectRun({"-export", "/src:" + source.path, "/dest:" + out, "/folder:\\"},
              {"Export Dest:" + out + " Folder:\\ Src:" + source.path + " Wait:0\nExport Failed", 1, reason});
    EXPECT_FALSE(fs::exists(out));
    ExpectRun({"-SyncAll", "/src:" + source.path, "/dest:" + database.path},
              {"SyncAll\tDest:" + database.path + "\tSrc:" + source.path + "\nSyncAll Failed", 1,
               "cannot synchronise from \"" + source.path + "\": " + reason});
    if (!before.empty() || fs::exists(source.path)) {
      EXPECT_EQ(Bytes(source.path), before);
    }
  }
  if (GetParam() == Backend::Server) {
    EXPECT_EQ(m_server->Sql(sources[0].name, "SELECT name FROM users"), "x");
  }
}

// An operation whose destination is its source (the same file, also through a link, or the same
// server database) is refused and changes nothing.
TEST_P(ToolOnBackend, DestinationThatIsTheSourceIsRefused) {
  const Db database = Sample(GetParam(), "std");
  const std::string original = Describe(database);
  std::string other = database.path;
  if (GetParam() == Backend::File) {
    other = File("link.kvs");
    fs::create_symlink(database.path, other);
  } else {
    other = m_server->PathWithPort(database.name);
  }
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    std::string reason = "the destination is the source";
  };
  std::vector<Case> cases = {
      {{"-SyncAll", "/src:" + database.path, "/dest:" + other},
       "SyncAll\tDest:" + other + "\tSrc:" + database.path + "\nSyncAll Failed"},
      {{"-Clone", "/src:" + other, "/dest:" + database.path},
       "Clone \"" + other + "\" to \"" + database.path + "\".\nClone failed."},
  };
  if (GetParam() == Backend::File) {
    for (const std::string& dest : {database.path, other})
      // A database is no export file: refused before the export is tried.
      cases.push_back(
          {{"-export", "/src:" + database.path, "/dest:" + dest, "/folder:\\Bolts"},
           "Export Dest:" + dest + " Folder:\\Bolts Src:" + database.path + " Wait:0\nExport Failed",
           "\"" + dest + "\" exists and is not an export file"});
    cases.push_back({{"-backup", "/src:" + database.path, "/dest:" + other},
                     "Backup\tDest:" + other + "\tSrc:" + database.path + "\nBackup Failed"});
    cases.push_back({{"-restore", "/src:" + other, "/dest:" + database.path},
                     "Restore\tDest:" + database.path + "\tSrc:" + other + "\nRestore Failed"});
    cases.push_back({{"-translate:" + other, "/dest:" + database.path},
                     "Translate Dest:" + database.path + " Src:" + other + " Export:0\nTranslate Failed"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    ExpectRun(c.arguments, {c.output, 1, c.reason});
    EXPECT_EQ(Describe(database), original);
  }
}

// A replaced file keeps its mode; a new one gets the rights the umask gives. Names up to 255 bytes
// work.
TEST_P(ToolOnBackend, WrittenFilesKeepTheirRightsAndMayHaveLongNames) {
  const Db database = Sample(GetParam(), "std");
  const mode_t mask = umask(0);
  umask(mask);
  const std::string fresh = File("fresh.bkp"), kept = File("kept.bkp"), exported = File("kept.kve");
  for (const std::string& file : {kept, exported}) {
    std::ofstream(file) << "older";
    fs::permissions(file, fs::perms(0600));
  }
  ExpectRun({"-backup", "/src:" + database.path, "/dest:" + fresh},
            {"Backup\tDest:" + fresh + "\tSrc:" + database.path + "\nBackup Complete", 0});
  EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0666 & ~mask));
  // The older file holds no backup: only -rewrite replaces it.
  ExpectRun({"-backup", "-rewrite", "/src:" + database.path, "/dest:" + kept},
            {"Backup\tDest:" + kept + "\tSrc:" + database.path + "\nBackup Complete", 0});
  ExpectRun(
      {"-export", "-rewrite", "/src:" + database.path, "/dest:" + exported, "/folder:\\Bolts"},
      {"Export Dest:" + exported + " Folder:\\Bolts Src:" + database.path + " Wait:0\nExport Complete", 0});
  for (const std::string& file : {kept, exported}) {
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600)) << file;
  }
  if (GetParam() == Backend::File) {
    fs::permissions(database.path, fs::perms(0600));
    ExpectRun({"-restore", "/src:" + kept, "/dest:" + database.path},
              {"Restore\tDest:" + database.path + "\tSrc:" + kept + "\n", 0});
    EXPECT_EQ(fs::status(database.path).permissions(), fs::perms(0600));
  }
  const std::string longName = File(std::string(246, 'b') + ".bkp");
  ASSERT_EQ(fs::path(longName).filename().string().size(), 250u);
  ExpectRun({"-backup", "/src:" + database.path, "/dest:" + longName},
            {"Backup\tDest:" + longName + "\tSrc:" + database.path + "\nBackup Complete", 0});
  // An export replaces the backup only with -rewrite.
  ExpectRun(
      {"-export", "-rewrite", "/src:" + database.path, "/dest:" + longName, "/folder:\\Bolts"},
      {"Export Dest:" + longName + " Folder:\\Bolts Src:" + database.path + " Wait:0\nExport Complete", 0});
  EXPECT_EQ(FileElementIds(longName), "1001;1002;1003");
}

// A restore replaces a server database only when it holds no table or is a standards database:
// another application's database is left as it was.
TEST_F(ServerTool, RestoreLeavesAnotherApplicationsDatabase) {
  const Db database = Sample(Backend::Server, "std");
  const std::string bkp = File("std.bkp");
  ExpectRun({"-backup", "/src:" + database.path, "/dest:" + bkp},
            {"Backup\tDest:" + bkp + "\tSrc:" + database.path + "\nBackup Complete", 0});
  const std::string foreign = m_server->FreshDatabase("shared");
  EXPECT_EQ(m_server->Sql(foreign, "CREATE TABLE users(name text); INSERT INTO users VALUES ('x')"), "");
  const std::string path = m_server->Path(foreign);
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + path},
            {"Restore\tDest:" + path + "\tSrc:" + bkp + "\nRestore Failed", 1,
             "cannot restore \"" + path + "\": the database holds tables of another application\n"});
  EXPECT_EQ(m_server->Sql(foreign, "SELECT name FROM users"), "x");
  EXPECT_EQ(m_server->Sql(foreign, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "1");
  // An empty database takes the restore.
  const std::string empty = m_server->FreshDatabase("empty");
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + m_server->Path(empty)},
            {"Restore\tDest:" + m_server->Path(empty) + "\tSrc:" + bkp + "\n", 0});
  EXPECT_EQ(Describe({Backend::Server, m_server->Path(empty), empty}), Describe(database));
}

// A file database's backup is no server backup: the reason says what it is and how its content reaches
// a server, and the server database keeps its content.
TEST_F(ServerTool, AFileBackupIsNotRestoredIntoAServer) {
  const Db file = Sample(Backend::File, "std");
  const Db server = Sample(Backend::Server, "srv");
  const std::string bkp = File("std.bkp");
  ExpectRun({"-backup", "/src:" + file.path, "/dest:" + bkp},
            {"Backup\tDest:" + bkp + "\tSrc:" + file.path + "\nBackup Complete", 0});
  const std::string before = Describe(server);
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + server.path},
            {"Restore\tDest:" + server.path + "\tSrc:" + bkp + "\nRestore Failed", 1,
             "cannot restore \"" + server.path + "\": the backup file \"" + bkp +
                 "\" is a file database's backup: a server database is restored only from a server backup; "
                 "copy a file database to a server with a synchronisation (SyncAll or Clone)\n"});
  EXPECT_EQ(Describe(server), before);
}

// Synchronisation between the backends, each way and server to server. The source has a newer
// 0x1001 and a new 0x4001; the destination alone has 0x5001.
TEST_F(ServerTool, SynchronisationAcrossBackends) {
  const struct {
    Backend from, to;
  } pairs[] = {
      {Backend::File, Backend::Server}, {Backend::Server, Backend::File}, {Backend::Server, Backend::Server}};
  const struct {
    const char* operation;
    const char* line;  // the line's head; Clone writes its own form
    std::string ids;
  } operations[] = {
      {"-SyncEx", "SyncExist", "1001;1002;1003;2001;2002;3001;5001"},
      {"-SyncAll", "SyncAll", "1001;1002;1003;2001;2002;3001;4001;5001"},
      {"-Clone", nullptr, "1001;1002;1003;2001;2002;3001;4001"},
  };
  int n = 0;
  for (const auto& pair : pairs) {
    const Db source = Sample(pair.from, "src" + std::to_string(++n));
    EXPECT_EQ(Sql(source,
                  "UPDATE elements SET data = 'new', modified = modified + 1 WHERE id = 4097;"
                  "INSERT INTO elements(id, folder, name, kind, data, modified) VALUES (16385, 2, 'B', "
                  "'bolt', 'x', 1)"),
              "");
    for (const auto& op : operations) {
      SCOPED_TRACE(std::string(Name(pair.from)) + " to " + Name(pair.to) + " " + op.operation);
      const Db destination = Sample(pair.to, std::string(op.operation + 1) + std::to_string(n));
      EXPECT_EQ(Sql(destination,
                    "INSERT INTO elements(id, folder, name, kind, data, modified) VALUES (20481, 5, 'N', "
                    "'nut', 'y', 1)"),
                "");
      const std::string src = source.path, dest = destination.path;
      const std::string expected =
          op.line ? std::string(op.line) + "\tDest:" + dest + "\tSrc:" + src + "\n" + op.line + " Complete"
                  : "Clone \"" + src + "\" to \"" + dest + "\".\nClone complete.";
      ExpectRun({op.operation, "/src:" + src, "/dest:" + dest}, {expected, 0});
      EXPECT_EQ(ElementIds(destination), op.ids);
      EXPECT_EQ(ElementData(destination, 4097), "new");
    }
  }
}

// Damaged data never reaches a server database: a file source whose rows cannot be read gives its own
// reason, and an archive whose table data the server refuses is not restored; the database stays as it
// was.
TEST_F(ServerTool, DamagedDataChangesNothing) {
  const Db database = Sample(Backend::Server, "std");
  const std::string damaged = File("damaged.kvs");
  ASSERT_TRUE(m_library.Seed(damaged));
  ASSERT_TRUE(DamageTable(damaged, "elements"));
  const std::string original = Describe(database);
  ExpectRun({"-SyncAll", "/src:" + damaged, "/dest:" + database.path},
            {"SyncAll\tDest:" + database.path + "\tSrc:" + damaged + "\nSyncAll Failed", 1,
             "cannot synchronise \"" + database.path + "\": the source \"" + damaged +
                 "\": database disk image is malformed"});
  EXPECT_EQ(Describe(database), original);

  const std::string bkp = File("std.bkp");
  ASSERT_EQ(RunTool({"-backup", "/src:" + database.path, "/dest:" + bkp}).exitCode, 0);
  EXPECT_EQ(Sql(database, "DELETE FROM elements WHERE id = 4097"), "");
  const std::string before = Describe(database);
  // The first element row of the elements table's COPY data claims 99 fields.
  std::string archive = Bytes(bkp);
  const std::size_t table = archive.find(std::string("\x08\0\0\0elements", 12));
  ASSERT_NE(table, std::string::npos);
  const std::size_t copy = archive.find(std::string("PGCOPY\n\xff\r\n\0", 11), table);
  ASSERT_NE(copy, std::string::npos);
  archive[copy + 19] = 0;
  archive[copy + 20] = 99;
  const std::string bad = File("bad.bkp");
  std::ofstream(bad, std::ios::binary) << archive;
  ExpectRun({"-restore", "/src:" + bad, "/dest:" + database.path},
            {"Restore\tDest:" + database.path + "\tSrc:" + bad + "\nRestore Failed", 1,
             "cannot restore \"" + database.path + "\": "});
  EXPECT_EQ(Describe(database), before);
}

// Database and folder names are data: quotes and semicolons reach the server only as bound values
// or quoted identifiers.
TEST_F(ServerTool, NamesWithQuotesAndSemicolons) {
  const std::string name = "kv\"std'; DROP DATABASE postgres; --";
  ASSERT_TRUE(m_server->CreateDatabase(name)) << m_server->Failure();
  const Db database = {Backend::Server, m_server->Path(name), name};
  ASSERT_TRUE(m_library.Seed(database.path));
  const std::string folder = "\\Wash'ers\"; DELETE FROM elements; --";
  EXPECT_EQ(
      m_server->Sql(name, "UPDATE folders SET name = $1, path = $2 WHERE id = 6", {folder.substr(1), folder}),
      "");
  const std::string original = Describe(database);

  const std::string out = File("washers.kve");
  ExpectRun(
      {"-export", "/src:" + database.path, "/dest:" + out, "/folder:" + folder},
      {"Export Dest:" + out + " Folder:" + folder + " Src:" + database.path + " Wait:0\nExport Complete", 0});
  EXPECT_EQ(FileElementIds(out), "3001");

  const std::string bkp = File("quoted.bkp");
  ExpectRun({"-backup", "/src:" + database.path, "/dest:" + bkp},
            {"Backup\tDest:" + bkp + "\tSrc:" + database.path + "\nBackup Complete", 0});
  const std::string copyName = "copy'; DROP TABLE elements; --\"";
  const Db copy = {Backend::Server, m_server->Path(copyName), copyName};
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + copy.path},
            {"Restore\tDest:" + copy.path + "\tSrc:" + bkp + "\n", 0});
  EXPECT_TRUE(m_server->DatabaseExists(copyName));
  EXPECT_EQ(Describe(copy), original);

  EXPECT_EQ(Describe(database), original);
  EXPECT_TRUE(m_server->DatabaseExists("postgres"));
  EXPECT_EQ(m_server->Sql(name, "SELECT path FROM folders WHERE id = 6"), folder);
}

// A refused login is a failure like any other; the password shows nowhere in what the tool writes.
TEST_F(ServerTool, WrongPasswordFailsWithoutShowingIt) {
  const Db database = Sample(Backend::Server, "std");
  const std::string bkp = File("std.bkp"), out = File("out.kve"), file = Sample(Backend::File, "file").path;
  SetRole(database, 0);
  const std::string good = File("good.bkp");
  ExpectRun({"-backup", "/src:" + database.path, "/dest:" + good},
            {"Backup\tDest:" + good + "\tSrc:" + database.path + "\nBackup Complete", 0});
  const std::string wrong = "Wr0ng-Pa55-zq";
  ASSERT_TRUE(m_server->SetClientPassword(Login(0), wrong));
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"-backup", "/src:" + database.path, "/dest:" + bkp},
       "Backup\tDest:" + bkp + "\tSrc:" + database.path + "\nBackup Failed"},
      {{"-export", "/src:" + database.path, "/dest:" + out, "/folder:\\"},
       "Export Dest:" + out + " Folder:\\ Src:" + database.path + " Wait:0\nExport Failed"},
      {{"-SyncAll", "/src:" + file, "/dest:" + database.path},
       "SyncAll\tDest:" + database.path + "\tSrc:" + file + "\nSyncAll Failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exitCode, 1);
    for (const std::string& secret : {wrong, Password(0)}) {
      EXPECT_EQ(run.output.find(secret), std::string::npos);
      EXPECT_EQ(run.errors.find(secret), std::string::npos);
    }
  }
  EXPECT_FALSE(fs::exists(bkp));
  EXPECT_FALSE(fs::exists(out));
}

// A server that is down: every operation writes its failure line and the run ends with 1; nothing
// changes.
TEST_F(ServerTool, ServerDown) {
  const Db database = Sample(Backend::Server, "std");
  const std::string original = Describe(database);
  const std::string bkp = File("std.bkp"), out = File("out.kve"), file = Sample(Backend::File, "file").path;
  ExpectRun({"-backup", "/src:" + database.path, "/dest:" + bkp},
            {"Backup\tDest:" + bkp + "\tSrc:" + database.path + "\nBackup Complete", 0});
  ASSERT_TRUE(m_server->Stop());
  const std::string defaultPath = "pgsql:" + database.name;  // libpq's default server: the environment's
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"-backup", "/src:" + database.path, "/dest:" + out},
       "Backup\tDest:" + out + "\tSrc:" + database.path + "\nBackup Failed"},
      {{"-restore", "/src:" + bkp, "/dest:" + database.path},
       "Restore\tDest:" + database.path + "\tSrc:" + bkp + "\nRestore Failed"},
      {{"-restore", "/src:" + bkp, "/dest:" + defaultPath},
       "Restore\tDest:" + defaultPath + "\tSrc:" + bkp + "\nRestore Failed"},
      {{"-SyncEx", "/src:" + file, "/dest:" + database.path},
       "SyncExist\tDest:" + database.path + "\tSrc:" + file + "\nSyncExist Failed"},
      {{"-Clone", "/src:" + database.path, "/dest:" + file},
       "Clone \"" + database.path + "\" to \"" + file + "\".\nClone failed."},
      {{"-export", "/src:" + database.path, "/dest:" + out, "/folder:\\"},
       "Export Dest:" + out + " Folder:\\ Src:" + database.path + " Wait:0\nExport Failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[2]);
    ExpectRun(c.arguments, {c.output, 1});
    EXPECT_FALSE(fs::exists(out));
  }
  ASSERT_TRUE(m_server->Start()) << m_server->Failure();
  EXPECT_EQ(Describe(database), original);
}

// A restore that fails part of the way leaves the content the database had before it: an archive cut
// short, and rows the server refuses in the middle of a table.
TEST_F(ServerTool, RestoreFailingHalfwayKeepsContent) {
  const Db database = Sample(Backend::Server, "std");
  const std::string bkp = File("std.bkp");
  ExpectRun({"-backup", "/src:" + database.path, "/dest:" + bkp},
            {"Backup\tDest:" + bkp + "\tSrc:" + database.path + "\nBackup Complete", 0});
  const std::string original = Describe(database);
  EXPECT_EQ(
      Sql(database, "DELETE FROM elements WHERE id = 4097; UPDATE rates SET value = 2 WHERE code = 'steel'"),
      "");
  const std::string before = Describe(database);

  const std::string cut = File("cut.bkp");
  fs::copy_file(bkp, cut);
  fs::resize_file(cut, fs::file_size(bkp) / 2);
  ExpectRun({"-restore", "/src:" + cut, "/dest:" + database.path},
            {"Restore\tDest:" + database.path + "\tSrc:" + cut + "\nRestore Failed", 1});
  EXPECT_EQ(Describe(database), before);

  // The server refuses the element 0x3001 after the rows before it went in, whether the restore keeps
  // the table or makes it again.
  EXPECT_EQ(m_server->Sql(database.name, R"(
    CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$
      BEGIN IF NEW.id = 12289 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$;
    CREATE FUNCTION arm() RETURNS event_trigger LANGUAGE plpgsql AS $$
      BEGIN
        IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() WHERE object_identity = 'public.elements') THEN
          CREATE TRIGGER refuse BEFORE INSERT ON public.elements FOR EACH ROW EXECUTE FUNCTION refuse();
        END IF;
      END $$;
    CREATE EVENT TRIGGER arm ON ddl_command_end WHEN TAG IN ('CREATE TABLE') EXECUTE FUNCTION arm();
    CREATE TRIGGER refuse BEFORE INSERT ON elements FOR EACH ROW EXECUTE FUNCTION refuse();)"),
            "");
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + database.path},
            {"Restore\tDest:" + database.path + "\tSrc:" + bkp + "\nRestore Failed", 1});
  EXPECT_EQ(Describe(database), before);
  // Without the refusal the same restore goes through.
  EXPECT_EQ(m_server->Sql(database.name, "DROP EVENT TRIGGER arm; DROP TRIGGER IF EXISTS refuse ON elements"),
            "");
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + database.path},
            {"Restore\tDest:" + database.path + "\tSrc:" + bkp + "\n", 0});
  EXPECT_EQ(Describe(database), original);

  // A database the failed restore made is not left behind.
  const Db fresh = Missing(Backend::Server, "fresh");
  ExpectRun({"-restore", "/src:" + cut, "/dest:" + fresh.path},
            {"Restore\tDest:" + fresh.path + "\tSrc:" + cut + "\nRestore Failed", 1});
  EXPECT_FALSE(m_server->DatabaseExists(fresh.name));
}

}  // namespace KVS_UNITY_ID
}  // namespace
