// The server backend against a private PostgreSQL server: the same operations as on files, across
// backends, roles from the login, backup and restore through local archives, and clear failures.
#include "BrowserFixture.h"

#include "PgConnection.h"

#include <PgTestServer.h>

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::kvsbrowser;
using kvs::testing::PgTestServer;

PgTestServer& Server() {
  PgTestServer& server = PgTestServer::Get();
  EXPECT_TRUE(server.Running()) << server.Failure();
  return server;
}

std::u16string ServerPath(const std::string& database) { return FromUtf8(PgTestServer::Get().Path(database)); }

// A fresh server database holding the sample; its path text.
std::u16string ServerSample(const std::string& name = "") {
  PgTestServer& server = Server();
  const bool named = !name.empty();
  const std::string database = named ? name : server.FreshDatabase();
  EXPECT_TRUE(!named || server.CreateDatabase(name)) << server.Failure();
  std::u16string path = ServerPath(database);
  EXPECT_EQ(KvBrowserSeedSample(path.c_str()), S_OK) << database;
  EXPECT_EQ(LineOf(Describe(path), "version"), "version 3");
  return path;
}

// Lets every login read and change the schema's tables (they belong to the superuser who seeded them).
void ShareTables(const std::string& database) {
  EXPECT_EQ(Server().Sql(database, "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO PUBLIC"), "");
}

std::string DatabaseOf(const std::u16string& path) { return ToUtf8(path.substr(path.rfind(u':') + 1)); }

// One element with a model of size bytes, so a dump takes several chunks.
void AddLargeElement(const std::u16string& path, std::size_t size) {
  Server().Sql(DatabaseOf(path),
               "INSERT INTO elements(id, folder, name, data, modified) VALUES (61441, 1, 'Large', "
               "convert_to(repeat('x', " + std::to_string(size) + "), 'UTF8'), 1)");
}

TEST(KvBrowserServer, TheSampleReadsAsItDoesInAFile) {
  std::u16string file = Sample("std.kvs"), server = ServerSample();
  const std::string text = Describe(file);
  EXPECT_EQ(Describe(server), text);
  EXPECT_EQ(Describe(FromUtf8(PgTestServer::Get().PathWithPort(DatabaseOf(server)))), text);
  EXPECT_EQ(KvBrowserSeedSample(server.c_str()), E_ACCESSDENIED) << "seeding never overwrites";
  // A database name is only a name: settings written into it are never read as connection settings.
  EXPECT_FALSE(Open(ServerPath("dbname=" + DatabaseOf(server)))->IsOpen());

  HRESULT hr = E_FAIL;
  Held<IDBBrowser> browser = Open(server, 0, &hr);
  EXPECT_EQ(hr, S_OK);
  ASSERT_TRUE(browser && browser->IsOpen());
  EXPECT_EQ(browser->GetVersion(), KVB_CURRENT_VERSION);
  EXPECT_EQ(browser->GetRole(), KVB_ROLE_ADMIN) << "the superuser";
  EXPECT_TRUE(Held<IDBFolder>(browser->GetFolder(u"\\Bolts\\M6\\", 0, 0)));
  EXPECT_FALSE(Held<IDBFolder>(browser->GetFolder(u"\\bolts", 0, 0)));
  const ULONGLONG present = 0x1001, absent = 0x1234;
  EXPECT_TRUE(Held<IDBElement>(browser->GetElement(0, &present, KVB_ELEMENT_BY_ID)));
  EXPECT_FALSE(Held<IDBElement>(browser->GetElement(0, &absent, KVB_ELEMENT_BY_ID)));

  // Translations travel through files as on a file database.
  std::u16string csv = ScratchPath("tr.csv");
  WriteFile(csv, "key,lang,text\nWashers,de,Scheiben\n");
  EXPECT_TRUE(browser->Translate(true, csv.c_str()));
  EXPECT_TRUE(browser->Translate(false, ScratchPath("out.csv").c_str()));
  EXPECT_NE(ReadFile(ScratchPath("out.csv")).find("Washers,de,Scheiben\n"), std::string::npos);
}

TEST(KvBrowserServer, AFileSynchronisesIntoTheServerAndBack) {
  // Names that would end a statement or a quoted name are stored and found as data.
  const std::string odd = "x'; DROP TABLE elements; --\"y";
  std::u16string file = Sample("std.kvs");
  ASSERT_TRUE(Connect(file)->Run("INSERT INTO folders(id, parent, name, path) VALUES (9, 1, ?1, ?2)",
                                 {kvs::standin::kvsbrowser::Value::Txt(odd),
                                  kvs::standin::kvsbrowser::Value::Txt("\\" + odd)}));
  ASSERT_TRUE(Connect(file)->Run("INSERT INTO elements(id, folder, name, data, modified) VALUES (36865, 9, ?1, x'00ff', 5)",
                                 {kvs::standin::kvsbrowser::Value::Txt(odd)}));
  std::u16string server = ServerSample("kvs'; DROP DATABASE postgres; --\"q");
  {
    Held<IDBBrowser> target = Open(server), source = Open(file);
    ASSERT_TRUE(target && target->IsOpen());
    EXPECT_TRUE(target->Synchronize(source.p, KVB_SYNC_ALL | KVB_SYNC_RATES));
    EXPECT_TRUE(Held<IDBFolder>(target->GetFolder(FromUtf8("\\" + odd).c_str(), 0, 0)));
  }
  EXPECT_EQ(Describe(server), Describe(file));
  EXPECT_TRUE(PgTestServer::Get().DatabaseExists("postgres"));

  // Back into a new file: the clone holds the same content.
  std::u16string copy = Sample("copy.kvs");
  ASSERT_TRUE(Connect(copy)->Run("DELETE FROM elements"));
  EXPECT_TRUE(Open(copy)->Synchronize(Open(server).p, KVB_SYNC_CLONE | KVB_SYNC_RATES));
  EXPECT_EQ(Describe(copy), Describe(file));

  // Export files made from the server read back into a file database.
  std::u16string exported = ScratchPath("odd.kvx"), imported = Sample("imported.kvs");
  EXPECT_TRUE(Held<IDBFolder>(Open(server)->GetFolder(FromUtf8("\\" + odd).c_str(), 0, 0))->ExportTo(exported.c_str()));
  EXPECT_TRUE(Held<IDBFolder>(Open(imported)->GetFolder(u"\\", 0, 0))->ImportFrom(exported.c_str()));
  EXPECT_EQ(LineOf(Describe(imported), "element 9001"), LineOf(Describe(file), "element 9001"));
}

TEST(KvBrowserServer, TheRoleIsTheLogins) {
  PgTestServer& server = Server();
  ASSERT_TRUE(server.CreateRole("kvs_owner_login", "owner-pw"));
  const std::string owned = server.FreshDatabase("kvs", "kvs_owner_login");
  ASSERT_FALSE(owned.empty()) << server.Failure();
  std::u16string path = ServerPath(owned);
  ASSERT_EQ(KvBrowserSeedSample(path.c_str()), S_OK);
  ShareTables(owned);
  struct Case {
    const char* login;
    const char* group;
    int role;
  } cases[] = {
      {"kvs_owner_login", "", KVB_ROLE_ADMIN},
      {"kvs_admin_login", KVB_PG_ADMIN_GROUP, KVB_ROLE_ADMIN},
      {"kvs_power_login", KVB_PG_POWER_GROUP, KVB_ROLE_POWER_USER},
      {"kvs_plain_login", "", KVB_ROLE_USER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    ASSERT_TRUE(server.CreateRole(c.login, std::string(c.login) + "-pw", c.group));
    server.UseRole(c.login);
    Held<IDBBrowser> browser = Open(path);
    ASSERT_TRUE(browser && browser->IsOpen());
    EXPECT_EQ(browser->GetRole(), c.role);
  }
  // A login's role changes by its group roles; names are quoted identifiers on the server.
  const std::string odd = "kvs \"odd\"; login";
  ASSERT_TRUE(server.CreateRole(odd, "odd-pw"));
  for (int role : {KVB_ROLE_POWER_USER, KVB_ROLE_ADMIN, KVB_ROLE_USER}) {
    SCOPED_TRACE(role);
    server.UseRole(server.Superuser());
    ASSERT_EQ(KvBrowserSetUser(path.c_str(), FromUtf8(odd).c_str(), role), S_OK);
    server.UseRole(odd);
    EXPECT_EQ(Open(path)->GetRole(), role);
  }
  EXPECT_NE(KvBrowserSetUser(path.c_str(), nullptr, KVB_ROLE_ADMIN), S_OK) << "a login may not manage roles";
  server.UseRole(server.Superuser());
  EXPECT_NE(KvBrowserSetUser(path.c_str(), u"kvs_no_such_login", KVB_ROLE_ADMIN), S_OK);

  // Rebuilding the indexes is the owner's.
  server.UseRole("kvs_plain_login");
  EXPECT_EQ(KvBrowserRepair(path.c_str()), E_ACCESSDENIED);
  server.UseRole("kvs_power_login");
  EXPECT_EQ(KvBrowserRepair(path.c_str()), E_ACCESSDENIED);
  server.UseRole("kvs_owner_login");
  const std::string before = Describe(path);
  EXPECT_EQ(KvBrowserRepair(path.c_str()), S_OK);
  EXPECT_EQ(Describe(path), before);
}

TEST(KvBrowserServer, AWrongPasswordOrAStoppedServerIsAClearFailure) {
  PgTestServer& server = Server();
  std::u16string path = ServerSample(), backup = ScratchPath("std.pgar");
  ASSERT_TRUE(server.CreateRole("kvs_someone", "the-right-secret"));
  ASSERT_TRUE(server.SetClientPassword("kvs_someone", "a-wrong-secret"));
  server.UseRole("kvs_someone");
  HRESULT hr = E_FAIL;
  Held<IDBBrowser> refused = Open(path, 0, &hr);
  EXPECT_EQ(hr, S_OK);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->IsOpen());
  EXPECT_EQ(refused->GetVersion(), 0);
  EXPECT_NE(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(KvBrowserDescribe(path.c_str(), nullptr, 0), -1);
  bool reported = false;
  for (const kvs::testing::JournalEntry& e : kvs::testing::merged()) {
    EXPECT_EQ(e.text.find("secret"), std::string::npos) << e.kind << " " << e.text;
    reported = reported || (e.kind == "ServerConnect" && e.text.find("password authentication failed") != std::string::npos);
  }
  EXPECT_TRUE(reported);

  PgTestServer::Get();  // the real passwords again
  ASSERT_TRUE(server.Stop());
  EXPECT_FALSE(Open(path)->IsOpen());
  EXPECT_NE(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  EXPECT_NE(KvBrowserRepair(path.c_str()), S_OK);
  EXPECT_TRUE(ScratchNames().empty());
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(Open(path)->IsOpen());
}

TEST(KvBrowserServer, RestoreReplacesTheContentOrCreatesTheDatabase) {
  PgTestServer& server = Server();
  std::u16string path = ServerSample(), backup = ScratchPath("std.pgar");
  server.Sql(DatabaseOf(path), "CREATE TABLE users(id BIGINT PRIMARY KEY, name TEXT COLLATE \"C\" NOT NULL UNIQUE, "
                               "role BIGINT NOT NULL); INSERT INTO users VALUES (1, 'someone', 1)");
  ASSERT_EQ(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(ScratchNames(), std::vector<std::string>{"std.pgar"}) << "no temporary file is left";
  const std::string saved = Describe(path);
  ASSERT_EQ(LineOf(saved, "user"), "user someone 1");
  server.Sql(DatabaseOf(path), "DELETE FROM elements; DROP TABLE users; UPDATE rates SET value = 99");

  EXPECT_EQ(KvBrowserRestore(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(Describe(path), saved);
  const std::string missing = "kvs_restored; \"new\"";
  ASSERT_FALSE(server.DatabaseExists(missing));
  EXPECT_EQ(KvBrowserRestore(ServerPath(missing).c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(Describe(ServerPath(missing)), saved);

  // A file database's backup is not a server archive, nor the other way round.
  std::u16string file = Sample("std.kvs"), fileBackup = ScratchPath("std.bak");
  ASSERT_EQ(KvBrowserBackup(file.c_str(), fileBackup.c_str()), S_OK);
  EXPECT_EQ(KvBrowserRestore(path.c_str(), fileBackup.c_str()), E_FAIL);
  EXPECT_EQ(KvBrowserRestore(file.c_str(), backup.c_str()), E_FAIL);
  EXPECT_EQ(Describe(path), saved);
}

TEST(KvBrowserServer, AFailedRestoreLeavesThePreviousContent) {
  PgTestServer& server = Server();
  std::u16string path = ServerSample(), backup = ScratchPath("std.pgar");
  AddLargeElement(path, 3 << 20);
  ASSERT_EQ(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  server.Sql(DatabaseOf(path), "DELETE FROM elements WHERE id = 4097");
  const std::string before = Describe(path);
  ASSERT_EQ(LineOf(before, "element 1001"), "");
  ASSERT_NE(LineOf(before, "element F001"), "");
  const std::string archive = ReadFile(backup);

  // Interrupted between chunks, after the first tables' rows went in.
  kvs::testing::faults().failNth("modules.kvsbrowser.backup", 2);
  EXPECT_NE(KvBrowserRestore(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(Describe(path), before);

  // A row the server refuses half-way (the folders' first row claims more fields than it has), and a cut archive.
  std::string refused = archive;
  std::size_t folders = refused.find("PGCOPY\n\xff\r\n", refused.find("PGCOPY\n\xff\r\n") + 1);
  ASSERT_NE(folders, std::string::npos);
  refused[folders + 19] = '\x7f';
  std::u16string broken = ScratchPath("refused.pgar"), cut = ScratchPath("cut.pgar");
  WriteFile(broken, refused);
  WriteFile(cut, archive.substr(0, archive.size() / 2));
  for (const std::u16string& bad : {broken, cut}) {
    SCOPED_TRACE(ToUtf8(bad));
    EXPECT_NE(KvBrowserRestore(path.c_str(), bad.c_str()), S_OK);
    EXPECT_EQ(Describe(path), before);
    EXPECT_NE(KvBrowserRestore(ServerPath("kvs_never_made").c_str(), bad.c_str()), S_OK);
    EXPECT_FALSE(server.DatabaseExists("kvs_never_made")) << "a database made for a failed restore is dropped";
  }

  // An interrupted backup leaves the previous archive.
  kvs::testing::faults().failNth("modules.kvsbrowser.backup", 1);
  EXPECT_NE(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(ReadFile(backup), archive);
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"cut.pgar", "refused.pgar", "std.pgar"}));
}

TEST(KvBrowserServer, ReadOnlyRefusesEveryChange) {
  std::u16string path = ServerSample(), file = Sample("std.kvs"), exported = ScratchPath("bolts.kvx");
  const std::string before = Describe(path);
  ASSERT_TRUE(Held<IDBFolder>(Open(file)->GetFolder(u"\\Bolts", 0, 0))->ExportTo(exported.c_str()));
  Held<IDBBrowser> browser = Open(path, KVB_OPEN_READ_ONLY);
  ASSERT_TRUE(browser && browser->IsOpen());
  EXPECT_FALSE(browser->Synchronize(Open(file).p, KVB_SYNC_REWRITE | KVB_SYNC_ALL));
  EXPECT_FALSE(Held<IDBFolder>(browser->GetFolder(u"\\", 0, 0))->ImportFrom(exported.c_str()));
  EXPECT_EQ(Describe(path), before);
}

TEST(KvBrowserServer, PlaceholdersBecomeServerParameters) {
  struct Case {
    const char* sql;
    const char* server;
  } cases[] = {
      {"SELECT ?1, ?12", "SELECT $1, $12"},
      {"SELECT '?1', \"a?b\", ?2", "SELECT '?1', \"a?b\", $2"},
      {"SELECT 'it''s ?', ?1", "SELECT 'it''s ?', $1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(kvs::standin::kvsbrowser::ServerPlaceholders(c.sql), c.server);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
