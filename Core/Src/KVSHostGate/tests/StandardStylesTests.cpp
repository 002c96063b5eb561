// Tests of the standard text style and the standard linetypes put into a drawing.
#include "GateHostFixture.h"
#include "StyleManagerScope.h"

#include "Styles/StandardStyles.h"

#include <KvTyp/Testing/KvTypFramesTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <Host/AcDbSymbolTables.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::StyleManagerScope;
namespace fs = std::filesystem;

// Runs each test with a scripted style manager and with the linetype file paths forgotten. The
// paths are worked out on first use and then kept outside the fixture, so they are reset on both
// sides of a test. Tests that need linetypes write their own files into a temporary folder, and
// the helpers read the results back from whatever database m_db points to at that moment.
class StandardStylesTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_scope.emplace(u"GOST 2.304");
    ResetStandardLinetypeFiles();
  }
  void TearDown() override {
    ResetStandardLinetypeFiles();
    m_scope.reset();
    // The folder stays empty in a test that wrote no files, and then there is nothing to remove.
    if (!m_folder.empty()) fs::remove_all(m_folder);
    GateHostTest::TearDown();
  }

  // The text style record of the name, open for read (the caller closes it); null when missing.
  AcDbTextStyleTableRecord* Style(const ACHAR* name) {
    AcDbTextStyleTable* table = nullptr;
    EXPECT_EQ(m_db->getTextStyleTable(table, AcDb::kForRead), Acad::eOk);
    // Stays null when the table has no such name, which is how a test sees that no style was made.
    // The table can be closed while the record stays open.
    AcDbTextStyleTableRecord* record = nullptr;
    table->getAt(name, record, AcDb::kForRead);
    table->close();
    return record;
  }

  // A platform folder holding the three linetype files, each defining the names given.
  void WriteLinetypeFiles(const std::vector<std::string>& gost, const std::vector<std::string>& morvelt,
                          const std::vector<std::string>& second) {
    // The process id keeps test processes running at the same time out of each other's folder.
    m_folder = fs::temp_directory_path() / ("kvs-lin-" + std::to_string(::getpid()));
    fs::create_directories(m_folder);
    auto write = [this](const char* file, const std::vector<std::string>& names) {
      std::ofstream out(m_folder / file);
      // Each linetype takes two lines: a header with the name and description, then the pattern,
      // here a dash of 1 and a gap of 1.
      for (const std::string& name : names) out << "*" << name << ",line\nA,1,-1\n";
    };
    write("GOST 2.303-68.lin", gost);
    write("Morvelt.lin", morvelt);
    write("kvwkp.lin", second);
    kvs::testing::kvtyp::context().setName(7, KvsStringW(kvs::standin::FromUtf8(m_folder.string() + "/").c_str()));
  }
  // The linetype names of the drawing after its three standard ones.
  std::vector<std::string> LoadedLinetypes() {
    AcDbLinetypeTable* table = nullptr;
    EXPECT_EQ(m_db->getLinetypeTable(table, AcDb::kForRead), Acad::eOk);
    std::vector<std::string> names;
    for (const AcDbObjectId& id : table->kvsRecordIds()) {
      AcDbObject* object = nullptr;
      if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) continue;
      const ACHAR* name = nullptr;
      AcDbLinetypeTableRecord::cast(object)->getName(name);
      // The name is copied before the record closes, because the pointer belongs to the record.
      names.push_back(kvs::standin::ToUtf8(name));
      object->close();
    }
    table->close();
    // Relies on a database made with its default records, which come first in the table. What
    // remains is in the order of loading, and the tests compare that order too.
    names.erase(names.begin(), names.begin() + 3);  // ByBlock, ByLayer, Continuous
    return names;
  }

  std::optional<StyleManagerScope> m_scope;
  fs::path m_folder;
};

TEST_F(StandardStylesTest, TheStandardTextStyleIsMadeKeptOrRefilled) {
  auto& context = kvs::testing::kvtyp::context();
  // With a drawing scale of 2.0, the expected prior size and TEXTSIZE are 5 × 2.0 = 10.0.
  kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(2.0, true);
  AcDbObjectId id;

  // Under this flag the call asks for a refill and for the style to be made current, yet no record
  // appears. The flag must be cleared before the next steps, which expect one.
  context.setFlags(KVS_CONTEXT_FLAG_26);
  EnsureStandardTextStyle(m_db, true, id, true);
  EXPECT_EQ(id, m_db->textstyle()) << "the flag gives only the current style";
  EXPECT_EQ(Style(u"GOST 2.304"), nullptr);
  context.setFlags(0);

  context.setProductCode(2);
  EnsureStandardTextStyle(m_db, false, id, false);
  AcDbTextStyleTableRecord* made = Style(u"GOST 2.304");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->objectId(), id);
  EXPECT_EQ(made->obliquingAngle(), 0.0);
  EXPECT_EQ(made->priorSize(), 10.0);
  EXPECT_EQ(made->textSize(), 0.0);
  const ACHAR* file = nullptr;
  made->fileName(file);
  EXPECT_EQ(std::u16string(file), u"QX_Gost2304.shx");
  made->close();
  EXPECT_EQ(m_db->textsize(), 10.0) << "5 times the drawing scale";
  EXPECT_NE(m_db->textstyle(), id) << "not made current unless asked";
  EXPECT_THAT(kvs::testing::journal("kvxctl.style").lines(), ElementsAre("KvTKVLLikeScale null 32768"));

  // Kept as it is without a refill, made current when asked.
  context.setProductCode(1);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
  // The size 7.0 marks the record: it survives a call that keeps the style and goes back to 0.0 on
  // a refill. The record is closed again before the function under test needs it.
  AcDbTextStyleTableRecord::cast(object)->setTextSize(7.0);
  object->close();
  AcDbObjectId kept;
  EnsureStandardTextStyle(m_db, false, kept, true);
  EXPECT_EQ(kept, id);
  EXPECT_EQ(m_db->textstyle(), id);
  AcDbTextStyleTableRecord* record = Style(u"GOST 2.304");
  EXPECT_EQ(record->textSize(), 7.0);
  // The product is now 1, but the angle made under product 2 stays: without a refill the product
  // has no effect on an existing style.
  EXPECT_EQ(record->obliquingAngle(), 0.0);
  record->close();

  // Refilled when asked, with the obliquing of another product.
  EnsureStandardTextStyle(m_db, true, kept, false);
  // The refill works on the same record, so its id, and whatever refers to it, stays valid.
  EXPECT_EQ(kept, id);
  record = Style(u"GOST 2.304");
  EXPECT_EQ(record->textSize(), 0.0);
  // About 15 degrees in radians. The comparison is exact, and π/12 computed in double precision
  // differs from this constant in the eleventh decimal, so it would not pass.
  EXPECT_EQ(record->obliquingAngle(), 0.26179938783333334);
  record->close();
}

TEST_F(StandardStylesTest, StandardLinetypesByProductAndIndex) {
  auto& styles = kvs::testing::kvxctl::styleManagerAnswers().styles;
  // The name ends in the code's last digit, so code 14 first gets "L4", the same as code 4. The
  // next line gives it a name of its own.
  for (int code : {3, 4, 5, 6, 8, 9, 14}) styles.setStandardLinetype(code, u"L" + std::u16string(1, u'0' + code % 10));
  styles.setStandardLinetype(14, u"WKP");
  // L3 is in the second list as well because product 8 takes its main file from "Morvelt.lin",
  // where the row with index 3 must find it.
  WriteLinetypeFiles({"L3", "L4", "L5", "L6", "L8", "L9", "WKP"}, {"MV_WINDOW", "MV_WINDOW_WALL", "MV_CUTCONTOUR",
                                                                   "MV_PROPERTY_DASH", "L3"},
                     {"WKP", "L5"});
  // The two rows for product 1 and index 0 differ only in query15, which adds WKP from the second
  // file. Products 8 and 32 have it on too and get no WKP.
  struct Row {
    const char* what;
    std::int32_t product;
    std::int32_t index;
    bool query15;
    std::vector<std::string> loaded;
  } rows[] = {
      {"product 8", 8, 0, true, {"MV_WINDOW", "MV_WINDOW_WALL", "MV_CUTCONTOUR", "MV_PROPERTY_DASH"}},
      {"product 32", 32, 0, true, {}},
      {"the product's set", 1, 0, false, {"L4", "L3", "L5", "L6", "L8", "L9"}},
      {"with the second file", 1, 0, true, {"L4", "L3", "L5", "L6", "L8", "L9", "WKP"}},
      {"one index from the main file", 8, 3, false, {"L3"}},
      {"index 14 from the second file", 1, 14, false, {"WKP"}},
      {"an index that names none", 1, 7, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new database for each row keeps linetypes loaded by earlier rows out of the count. It dies
    // at the end of the loop body, so m_db and the working database must both be put back before
    // then.
    AcDbDatabase database(true, true);
    acdbHostApplicationServices()->setWorkingDatabase(&database);
    AcDbDatabase* const saved = m_db;
    m_db = &database;
    // Without this the paths worked out for the first row's product would serve all later rows.
    ResetStandardLinetypeFiles();
    kvs::testing::kvtyp::context().setProductCode(row.product);
    kvs::testing::kvtyp::frmManager().setSlot15(row.query15);
    EXPECT_EQ(LoadStandardLinetypes(m_db, row.index), S_OK);
    EXPECT_EQ(LoadedLinetypes(), row.loaded);
    // Linetypes already in the drawing are no error and are not added twice.
    EXPECT_EQ(LoadStandardLinetypes(m_db, row.index), S_OK) << "a second run";
    EXPECT_EQ(LoadedLinetypes(), row.loaded);
    m_db = saved;
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
  }

  // The reset makes the paths be worked out anew for product 1, now with no files behind them. The
  // fixture's own database has had nothing loaded, so its list must stay empty.
  fs::remove_all(m_folder);
  ResetStandardLinetypeFiles();
  kvs::testing::kvtyp::context().setProductCode(1);
  EXPECT_EQ(LoadStandardLinetypes(m_db, 0), S_OK) << "missing files are ignored";
  EXPECT_TRUE(LoadedLinetypes().empty());
}

TEST_F(StandardStylesTest, TheFilePathsAreWorkedOutOnce) {
  auto& styles = kvs::testing::kvxctl::styleManagerAnswers().styles;
  styles.setStandardLinetype(3, u"L3");
  // Only the first file defines L3, so whether it gets loaded tells which file was read.
  WriteLinetypeFiles({"L3"}, {}, {});
  kvs::testing::kvtyp::context().setProductCode(8);  // first use: the product file is "Morvelt.lin"
  EXPECT_EQ(LoadStandardLinetypes(m_db, 3), S_OK);
  kvs::testing::kvtyp::context().setProductCode(1);
  EXPECT_EQ(LoadStandardLinetypes(m_db, 3), S_OK);
  // Product 1 alone would find L3 in its own file. The list is empty because the path from the
  // first call, made under product 8, is still in use until the reset below.
  EXPECT_TRUE(LoadedLinetypes().empty()) << "still the first product's file";
  ResetStandardLinetypeFiles();
  EXPECT_EQ(LoadStandardLinetypes(m_db, 3), S_OK);
  EXPECT_THAT(LoadedLinetypes(), ElementsAre("L3"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
