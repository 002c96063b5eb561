// The library's reading of database path texts, from the path table it shares with the tool.
#include <sstream>

#include "BrowserFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::kvsbrowser::DatabasePath;
using kvs::standin::kvsbrowser::ParseDatabasePath;
using namespace kvs::testing::kvsbrowser;

// Checks how database path texts are parsed and that the library's exports refuse paths they
// cannot serve. ReadPathCases turns the tab-separated table into PathCase rows; the first test
// parses the text of a row and compares the result with its columns, with KindName giving the
// table's word for the kind. The second test passes its own paths to the exports, compares the
// result codes and then looks for files left in scratch.
struct PathCase {
  std::string text, kind, server, database, note;
};

std::vector<PathCase> ReadPathCases() {
  std::ifstream in(KVS_DATABASE_PATH_CASES);
  std::vector<PathCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    // A blank line is not skipped: it becomes a case with an empty kind, a word KindName does not
    // return, so the test fails on it.
    if (line.starts_with("#")) continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    // Pads a short row with empty strings so that fields[8], the note, can be read.
    fields.resize(9);
    cases.push_back({fields[0], fields[1], fields[2], fields[3], fields[8]});
  }
  return cases;
}

std::string KindName(DatabasePath::Kind kind) {
  switch (kind) {
    case DatabasePath::Kind::File:
      return "file";
    case DatabasePath::Kind::PgSql:
      return "pgsql";
    case DatabasePath::Kind::SqlServer:
      return "sqlserver";
    default:
      return "invalid";
  }
}

TEST(KvBrowserPaths, ReadsEveryTextOfThePathTable) {
  std::vector<PathCase> cases = ReadPathCases();
  // A table that cannot be opened gives no cases, and the loop would then pass without checking
  // anything.
  ASSERT_GE(cases.size(), 20u);
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.text + (c.note.empty() ? "" : " (" + c.note + ")"));
    std::u16string text = FromUtf8(c.text);
    DatabasePath path = ParseDatabasePath(text.c_str());
    EXPECT_EQ(KindName(path.kind), c.kind);
    // The table has one server column for both kinds, with the port joined on when it is not zero:
    // host "h" and port 5433 compare as "h:5433".
    std::string server = path.kind == DatabasePath::Kind::SqlServer ? path.server : path.host;
    if (path.port) {
      server += ':';
      server += std::to_string(path.port);
    }
    if (path.kind == DatabasePath::Kind::PgSql || path.kind == DatabasePath::Kind::SqlServer) {
      EXPECT_EQ(server, c.server);
      EXPECT_EQ(path.database, c.database);
    }
    if (path.kind == DatabasePath::Kind::File) {
      EXPECT_FALSE(path.file.empty());
    }
  }
}

TEST(KvBrowserPaths, ServerPathsAreRefusedByEveryOperation) {
  struct Case {
    const char16_t* path;
    HRESULT expected;
  } cases[] = {{u"SQL:SRV:db", E_NOTIMPL},
               {u"pgsql:host:0:db", E_INVALIDARG},
               {u"pgsql:host:", E_INVALIDARG},
               {u"", E_INVALIDARG}};
  std::u16string file = ScratchPath("backup.kvb");
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    HRESULT hr = S_OK;
    kvs::testing::kvsbrowser::Held<IDBBrowser> browser = Open(c.path, 0, &hr);
    EXPECT_EQ(hr, c.expected);
    EXPECT_FALSE(browser);
    EXPECT_EQ(KvBrowserBackup(c.path, file.c_str()), c.expected);
    EXPECT_EQ(KvBrowserRestore(c.path, file.c_str()), c.expected);
    EXPECT_EQ(KvBrowserRepair(c.path), c.expected);
    EXPECT_EQ(KVD2KVDI(c.path, ScratchPath("new.kvs").c_str()), c.expected);
  }
  EXPECT_EQ(KvCreateBrowser(nullptr, u"std.kvs", 0), E_INVALIDARG);
  EXPECT_TRUE(ScratchNames().empty()) << "nothing is written for a refused path";
}

}  // namespace KVS_UNITY_ID
}  // namespace
