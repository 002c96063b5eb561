// Tests of the dimension style helpers: finding a style by name, making one current and refreshing a
// drawing's standard styles.
#include "KVSHostGate/KvDimStyles.h"

#include "DimStyleTestFixture.h"
#include "Styles/StyleTables.h"

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DimStyleTest;
using kvs::testing::gate::Show;
using ::testing::ElementsAre;

// The drawing holds "Standard" (current), "Plan" (text height 9), "Old" (erased) and "KvDim", the style
// manager's standard dimension style.
class KvDimStylesTest : public DimStyleTest {
 protected:
  void SetUp() override {
    DimStyleTest::SetUp();
    kvs::testing::kvxctl::styleManagerAnswers().standardDimStyle = u"KvDim";
    m_standard = m_db->dimstyle();
    m_plan = AddDimStyle(u"Plan", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(9.0); });
    m_old = AddDimStyle(u"Old");
    Erase(m_old);
    m_kvDim = AddDimStyle(u"KvDim");
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    DimStyleTest::TearDown();
  }

  AcDbObjectId m_standard, m_plan, m_old, m_kvDim;
};

TEST_F(KvDimStylesTest, StyleIdByNameWithItsHostStatus) {
  const AcDbObjectId marker = m_db->clayer();  // any id that is not a dimension style
  struct Row {
    const char* what;
    const char16_t* name;
    bool database;
    Acad::ErrorStatus status;
    AcDbObjectId id;
  } rows[] = {
      {"no database", u"Plan", false, Acad::eInvalidInput, marker},
      {"named", u"plan", true, Acad::eOk, m_plan},
      {"erased", u"Old", true, Acad::eOk, m_old},
      {"missing: the current style", u"Missing", true, Acad::eKeyNotFound, m_standard},
      {"empty: the style manager's", u"", true, Acad::eOk, m_kvDim},
      {"null: the style manager's", nullptr, true, Acad::eOk, m_kvDim},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AcDbObjectId id = marker;
    EXPECT_EQ(KvGetDimStyleId(id, row.name, row.database ? m_db : nullptr), row.status);
    EXPECT_EQ(id, row.id);
    AcDbObjectId byName = marker;
    EXPECT_EQ(KvGetDimStyleIdByName(byName, row.name, row.database ? m_db : nullptr),
              row.database ? row.id : AcDbObjectId())
        << "cleared first";
    EXPECT_EQ(byName, row.database ? row.id : AcDbObjectId());
  }
  kvs::testing::faults().failAlways("host.open", Acad::eWasOpenForWrite, kvs::testing::host::idName(m_db->dimStyleTableId()));
  AcDbObjectId id = marker;
  EXPECT_EQ(KvGetDimStyleId(id, u"Plan", m_db), Acad::eWasOpenForWrite) << "the table's open status";
  EXPECT_EQ(id, marker);
}

// The drawing's current DIMTXT.
double CurrentTextHeight(AcDbDatabase* database) {
  AcDbDimStyleTableRecord* values = nullptr;
  if (database->getDimstyleData(values) != Acad::eOk || !values) return -1.0;
  const double height = values->dimtxt();
  delete values;
  return height;
}

// Records, when DIMSTYLE changes, whether the document was locked and undo was recorded.
struct DimStyleWatch : AcDbDatabaseReactor {
  explicit DimStyleWatch(AcApDocument* d) : document(d) {}
  void headerSysVarChanged(const AcDbDatabase* database, const ACHAR* name, bool) override {
    if (std::u16string(name) == u"DIMSTYLE")
      changes.push_back(std::to_string(document->lockCount()) + " " + (database->undoRecording() ? "undo" : "no undo"));
  }
  AcApDocument* document;
  std::vector<std::string> changes;
};

TEST_F(KvDimStylesTest, SettingTheCurrentStyleCopiesItsValuesUnderTheLock) {
  AcApDocument* document = kvs::testing::host::openDocument(u"Dims.dwg");
  ASSERT_NE(document, nullptr);
  AcDbDatabase* drawing = document->database();
  ASSERT_EQ(acdbHostApplicationServices()->workingDatabase(), drawing);
  AcDbObjectId plan, old;
  {
    AcAxDocLock lock(drawing);
    AcDbDimStyleTable* table = nullptr;
    ASSERT_EQ(drawing->getDimStyleTable(table, AcDb::kForWrite), Acad::eOk);
    for (const char16_t* name : {u"Plan", u"Old"}) {
      auto* record = new AcDbDimStyleTableRecord;
      record->setName(name);
      record->setDimtxt(9.0);
      AcDbObjectId& id = name == std::u16string(u"Plan") ? plan : old;
      ASSERT_EQ(table->add(id, record), Acad::eOk);
      if (id == old) record->erase();
      record->close();
    }
    table->close();
  }
  const AcDbObjectId standard = drawing->dimstyle();
  const double height = CurrentTextHeight(drawing);
  ASSERT_NE(height, 9.0);
  DimStyleWatch watch(document);
  drawing->addReactor(&watch);

  for (const char16_t* name : {u"", static_cast<const char16_t*>(nullptr), u"Missing", u"Old"}) {
    KvSetCurrentDimStyle(name);
    EXPECT_EQ(drawing->dimstyle(), standard) << "nothing for an empty, missing or erased style";
  }
  EXPECT_EQ(CurrentTextHeight(drawing), height);
  KvSetCurrentDimStyle(u"Plan");
  drawing->removeReactor(&watch);
  EXPECT_EQ(drawing->dimstyle(), plan);
  EXPECT_EQ(CurrentTextHeight(drawing), 9.0) << "the style's values are the current ones";
  EXPECT_THAT(watch.changes, ElementsAre("1 no undo"));
  EXPECT_EQ(document->lockCount(), 0);
  EXPECT_TRUE(drawing->undoRecording());

  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  KvSetCurrentDimStyle(u"Plan");  // without a working drawing: nothing, no crash
  kvs::testing::host::closeDocument(document);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
}

// Records the order of the refresh's steps by what they append: linetypes, the text style, dimension
// styles; and whether the document was locked then.
struct RefreshWatch : AcDbDatabaseReactor {
  explicit RefreshWatch(AcApDocument* d) : document(d) {}
  void objectAppended(const AcDbDatabase*, const AcDbObject* object) override {
    std::string kind = kvs::standin::ToUtf8(object->isA()->name());
    if (AcDbLinetypeTableRecord::cast(object)) kind = "linetype";
    if (AcDbTextStyleTableRecord::cast(object)) kind = "text style";
    if (AcDbDimStyleTableRecord::cast(object)) kind = "dimension style";
    if (steps.empty() || steps.back() != kind) steps.push_back(kind);
    if (document->lockCount() == 0) unlocked = true;
  }
  AcApDocument* document;
  std::vector<std::string> steps;
  bool unlocked = false;
};

TEST_F(KvDimStylesTest, RefreshMakesTheStandardStylesInOrderUnderTheLock) {
  kvs::testing::kvxctl::styleManagerAnswers().standardDimStyle = u"KvNew";
  AcApDocument* document = kvs::testing::host::openDocument(u"Refresh.dwg");
  ASSERT_NE(document, nullptr);
  AcDbDatabase* drawing = document->database();
  RefreshWatch watch(document);
  drawing->addReactor(&watch);
  EXPECT_EQ(RefreshDrawingStyles(nullptr, false, true), S_OK);
  drawing->removeReactor(&watch);
  // Linetypes (none without linetype files), then the text style, then the dimension styles.
  const std::vector<std::string> order = {"linetype", "text style", "dimension style"};
  std::vector<std::string> steps = watch.steps;
  steps.erase(std::remove_if(steps.begin(), steps.end(),
                             [&](const std::string& s) { return std::find(order.begin(), order.end(), s) == order.end(); }),
              steps.end());
  ASSERT_GE(steps.size(), 2u);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end(), [&](const std::string& a, const std::string& b) {
    return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
  }));
  EXPECT_EQ(steps[steps.size() - 2], "text style");
  EXPECT_EQ(steps.back(), "dimension style");
  EXPECT_FALSE(watch.unlocked);
  EXPECT_EQ(document->lockCount(), 0);
  // The flags reach the steps: both styles made current; the dimension style uses the text style.
  EXPECT_EQ(Show(kvs::gate::SymbolRecordName(drawing->textstyle())), "KvText");
  EXPECT_EQ(Show(kvs::gate::SymbolRecordName(drawing->dimstyle())), "KvNew");
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, drawing->dimstyle(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(AcDbDimStyleTableRecord::cast(object)->dimtxsty(), drawing->textstyle());
  object->close();
  kvs::testing::host::closeDocument(document);

  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(RefreshDrawingStyles(nullptr, true, true), 124) << "no database at all";
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
}

}  // namespace KVS_UNITY_ID
}  // namespace
