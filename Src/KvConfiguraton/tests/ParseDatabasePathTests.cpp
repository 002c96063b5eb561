// The selection dialog's database path reading over the path table shared with the browser library.
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ParseDatabasePath.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::FromUtf8;
using kvs::standin::ToUtf8;

// One row of the table: the text and the dialog's columns ("-": the part is left unchanged).
struct DialogCase {
  std::string text, result, postgres, server, database, note;
};

std::vector<DialogCase> ReadDialogCases() {
  std::ifstream in(KVS_DATABASE_PATH_CASES);
  std::vector<DialogCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("#")) continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    fields.resize(9);
    cases.push_back({fields[0], fields[4], fields[5], fields[6], fields[7], fields[8]});
  }
  return cases;
}

std::string Utf8(const KvsStringW& s) { return ToUtf8({s.GetString(), static_cast<std::size_t>(s.GetLength())}); }

TEST(ParseDatabasePath, ReadsEveryTextOfThePathTableAsTheDialogDoes) {
  const std::vector<DialogCase> cases = ReadDialogCases();
  ASSERT_GE(cases.size(), 20u);
  int differing = 0;
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.text + (c.note.empty() ? "" : " (" + c.note + ")"));
    differing += c.note.starts_with("differs") ? 1 : 0;
    DatabasePathParts parts{KvsStringW(u"old server"), KvsStringW(u"old db"), 7};
    const std::u16string text = FromUtf8(c.text);
    EXPECT_EQ(ParseDatabasePath(text.c_str(), parts), c.result == "S_OK" ? S_OK : E_FAIL);
    EXPECT_EQ(parts.postgres, c.postgres == "1" ? 1 : 0);
    EXPECT_EQ(Utf8(parts.server), c.server == "-" ? "old server" : c.server);
    EXPECT_EQ(Utf8(parts.database), c.database == "-" ? "old db" : c.database);
  }
  EXPECT_GE(differing, 5) << "the rows where the dialog and the library read a text apart";
}

TEST(ParseDatabasePath, ANullPathIsTheEmptyText) {
  DatabasePathParts parts{KvsStringW(u"s"), KvsStringW(u"d"), 1};
  EXPECT_EQ(ParseDatabasePath(nullptr, parts), E_FAIL);
  EXPECT_EQ(parts.postgres, 0);
  EXPECT_EQ(Utf8(parts.server) + "|" + Utf8(parts.database), "s|d");
}

// Every cut and every character replaced (by a separator, a letter, a space or a character outside
// ASCII) of two valid paths: a refusal leaves server and database as they were; an answer's parts are
// pieces of the text.
TEST(ParseDatabasePath, DamagedPathsAreReadOrRefusedCleanly) {
  for (const std::u16string& sample : {std::u16string(u"pgsql:host:5432:db"), std::u16string(u"SQL:srv:base")}) {
    std::vector<std::u16string> variants;
    for (std::size_t cut = 0; cut <= sample.size(); ++cut) variants.push_back(sample.substr(0, cut));
    for (std::size_t at = 0; at < sample.size(); ++at)
      for (char16_t c : {u':', u'x', u' ', u'\u0416'}) {
        std::u16string changed = sample;
        changed[at] = c;
        variants.push_back(changed);
      }
    for (const std::u16string& text : variants) {
      SCOPED_TRACE(ToUtf8(text));
      DatabasePathParts parts{KvsStringW(u"old server"), KvsStringW(u"old db"), 7};
      const HRESULT hr = ParseDatabasePath(text.c_str(), parts);
      ASSERT_TRUE(hr == S_OK || hr == E_FAIL);
      const std::u16string server(parts.server.GetString(), static_cast<std::size_t>(parts.server.GetLength()));
      const std::u16string database(parts.database.GetString(), static_cast<std::size_t>(parts.database.GetLength()));
      if (hr == E_FAIL) {
        EXPECT_EQ(server, u"old server");
        EXPECT_EQ(database, u"old db");
        continue;
      }
      EXPECT_TRUE(server == u"old server" || text.find(server) != std::u16string::npos);
      EXPECT_TRUE(database == u"old db" || text.find(database) != std::u16string::npos);
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
