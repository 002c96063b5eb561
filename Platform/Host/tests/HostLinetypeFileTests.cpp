// Linetype files: the ".lin" reader, loadLineTypeFile into the linetype table, and the support path.
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcSupportPath.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "linetype/LinetypeFile.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::host::FindLinetype;
using kvs::standin::host::LinetypeDefinition;

// Most entries carry a quirk of their own: a byte order mark before the first comment, CRLF line
// ends, spaces around a name, a comment inside a definition, a header followed by another header,
// a dash that is no number. The escape \x89 ends at the T because T is no hex digit; a letter from
// A to F there would be read as part of it.
constexpr const char* kLinFile =
    "\xEF\xBB\xBF;; test linetypes\n"
    "*BROKEN,no pattern line\n"
    "*DASHED,Dashed __ __ __\r\n"
    "A,0.5,-0.25\r\n"
    "\n"
    "*Center2 , Centre line\n"
    "; a comment between header and pattern\n"
    "A, 1.25, -0.25, 0, -0.25\n"
    "*BADNUM,bad number\n"
    "A,0.5,x\n"
    "*BADNUM,second definition\n"
    "A,2,-1\n"
    "*\xC3\x89TAGE,floor line\n"  // "ÉTAGE"
    "A,1,-0.5\n"
    "*STRASSE,road\n"
    "A,3,-1\n";

// FindLinetype gets the text of the file, not its path. The sharp s must match "SS", so names of
// different length (6 and 7 characters) can be equal, and folding case one character at a time
// would not do.
TEST(HostLinetypeFile, FindsDefinitionsIgnoringCaseCommentsAndBadLines) {
  struct Case {
    const char16_t* name;
    bool found;
    const char16_t* spelling;
    const char16_t* description;
    std::vector<double> dashes;
    // The sum of the dashes without their signs: 1.25 + 0.25 + 0 + 0.25 = 1.75 for Center2.
    double length;
  } cases[] = {
      {u"dashed", true, u"DASHED", u"Dashed __ __ __", {0.5, -0.25}, 0.75},
      {u"CENTER2", true, u"Center2", u"Centre line", {1.25, -0.25, 0.0, -0.25}, 1.75},
      {u"BadNum", true, u"BADNUM", u"second definition", {2.0, -1.0}, 3.0},  // the bad one is skipped
      {u"\u00e9tage", true, u"\u00c9TAGE", u"floor line", {1.0, -0.5}, 1.5},
      {u"stra\u00dfe", true, u"STRASSE", u"road", {3.0, -1.0}, 4.0},
      {u"BROKEN", false, u"", u"", {}, 0.0},
      {u"MISSING", false, u"", u"", {}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.name));
    LinetypeDefinition definition;
    ASSERT_EQ(FindLinetype(kLinFile, c.name, definition), c.found);
    // The empty values in the rows not found are fillers and are not compared.
    if (!c.found) continue;
    // The name comes back as the file spells it, not as the caller asked for it.
    EXPECT_EQ(definition.name, c.spelling);
    EXPECT_EQ(definition.description, c.description);
    EXPECT_EQ(definition.dashes, c.dashes);
    EXPECT_DOUBLE_EQ(definition.patternLength, c.length);
  }
}

// Gives each test an open document with a write lock and a linetype file on disk. The lock is
// needed because a load without one ends in eLockViolation, as the refusal test shows.
class HostLoadLineTypeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    document = kvs::testing::host::openDocument();
    ASSERT_NE(document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(document, 1);
    database = acdbHostApplicationServices()->workingDatabase();
    file = kvs::testing::scratch() / "test.lin";
    // Binary mode keeps the mixed line ends as they stand; text mode on Windows would turn each \n
    // into \r\n. The temporary stream closes at the end of the statement, so the file is complete
    // before a test loads it.
    std::ofstream(file, std::ios::binary) << kLinFile;
  }

  // Takes the path as a string, so the test of a null path has to call the database itself.
  Acad::ErrorStatus Load(const char16_t* name, const std::u16string& path) {
    return database->loadLineTypeFile(name, path.c_str());
  }
  std::u16string FileName() const { return kvs::standin::FromUtf8(file.string()); }

  AcApDocument* document = nullptr;
  AcDbDatabase* database = nullptr;
  std::filesystem::path file;
};

TEST_F(HostLoadLineTypeFile, AddsTheRecordOnceWithItsPattern) {
  ASSERT_EQ(Load(u"center2", FileName()), Acad::eOk);
  EXPECT_EQ(Load(u"CENTER2", FileName()), Acad::eDuplicateRecordName);

  AcDbLinetypeTable* table = nullptr;
  ASSERT_EQ(database->getLinetypeTable(table, AcDb::kForRead), Acad::eOk);
  AcDbLinetypeTableRecord* record = nullptr;
  ASSERT_EQ(table->getAt(u"Center2", record, AcDb::kForRead), Acad::eOk);
  // The record is open in its own right, so the table can be closed first; the record needs its
  // own close below.
  table->close();
  const ACHAR* comments = nullptr;
  record->comments(comments);
  EXPECT_EQ(std::u16string(comments), u"Centre line");
  // Must stop the test on a mismatch, since the indexes below rely on four dashes.
  ASSERT_EQ(record->numDashes(), 4);
  EXPECT_DOUBLE_EQ(record->dashLengthAt(0), 1.25);
  // The zero, a dot in the pattern, keeps its place as a dash and is not dropped.
  EXPECT_DOUBLE_EQ(record->dashLengthAt(2), 0.0);
  EXPECT_DOUBLE_EQ(record->patternLength(), 1.75);
  record->close();
}

// The file and the table compare names by one rule: a name found in the file is found in the table.
TEST_F(HostLoadLineTypeFile, NamesMatchInTheTableAsInTheFile) {
  struct Case {
    const char16_t* asked;
    const char16_t* spelling;
    const char16_t* again;
  } cases[] = {
      {u"center2", u"Center2", u"CENTER2"},
      {u"\u00e9tage", u"\u00c9TAGE", u"\u00c9tage"},
      {u"stra\u00dfe", u"STRASSE", u"Strasse"},
  };
  // All cases load into the same database, so each needs a name of its own: a repeated one would
  // fail its first load as a duplicate.
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.asked));
    ASSERT_EQ(Load(c.asked, FileName()), Acad::eOk);
    EXPECT_EQ(Load(c.again, FileName()), Acad::eDuplicateRecordName);
    AcDbLinetypeTable* table = nullptr;
    ASSERT_EQ(database->getLinetypeTable(table, AcDb::kForRead), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(table->getAt(c.asked, id), Acad::eOk);
    EXPECT_TRUE(table->has(c.again));
    table->close();
    AcDbObject* record = nullptr;
    // Opened as a plain object, so the cast below relies on the id having come from the linetype
    // table.
    ASSERT_EQ(acdbOpenObject(record, id, AcDb::kForRead), Acad::eOk);
    const ACHAR* name = nullptr;
    static_cast<AcDbLinetypeTableRecord*>(record)->getName(name);
    EXPECT_EQ(std::u16string(name), c.spelling);
    record->close();
  }
}

TEST_F(HostLoadLineTypeFile, RefusesMissingNamesFilesAndArguments) {
  EXPECT_EQ(Load(u"MISSING", FileName()), Acad::eKeyNotFound);
  // A header without a pattern line counts as no definition and gives the same error as an unknown
  // name, while a file that is not there gives eInvalidInput.
  EXPECT_EQ(Load(u"BROKEN", FileName()), Acad::eKeyNotFound);
  EXPECT_EQ(Load(u"DASHED", FileName() + u".none"), Acad::eInvalidInput);
  EXPECT_EQ(Load(u"", FileName()), Acad::eInvalidInput);
  EXPECT_EQ(database->loadLineTypeFile(u"DASHED", nullptr), Acad::eInvalidInput);
  // Comes last because the cases above need the lock to reach their own errors. DASHED is valid
  // and not yet loaded, so the missing lock is the only reason left to refuse it.
  kvs::testing::host::setDocumentWriteLocks(document, 0);
  EXPECT_EQ(Load(u"DASHED", FileName()), Acad::eLockViolation);
}

TEST(HostSupportPath, AnswersTheTestsPathOrTheFailedStep) {
  using kvs::standin::host::SupportPathStep;
  // The old content shows that the path is overwritten even when no support path is set, which
  // counts as success with an empty result.
  std::u16string path = u"stale";
  EXPECT_EQ(kvs::standin::host::readSupportPath(path), SupportPathStep::kNone);
  EXPECT_EQ(path, u"");
  kvs::testing::host::setSupportPath(u"/a/Support;/b");
  EXPECT_EQ(kvs::standin::host::readSupportPath(path), SupportPathStep::kNone);
  EXPECT_EQ(path, u"/a/Support;/b");
  // The next read fails although a path is still set: the step that failed is returned and the
  // earlier path is cleared, not kept.
  kvs::testing::faults().failNth("host.automation.Files", 1);
  EXPECT_EQ(kvs::standin::host::readSupportPath(path), SupportPathStep::kFiles);
  EXPECT_EQ(path, u"");
}

}  // namespace KVS_UNITY_ID
}  // namespace
