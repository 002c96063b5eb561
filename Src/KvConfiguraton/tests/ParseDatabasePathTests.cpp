// The selection dialog's database path reading over the path table shared with the browser library.
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ParseDatabasePath.h"

namespace {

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

}  // namespace
