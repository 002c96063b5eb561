// A drawing file inserted as a block of the working drawing (the native gate's slot 2).
#include "IGate/CKvNativeGate.h"
#include "NativeGateFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <KvTyp/KvTyp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;

// Counts the databases made and deleted.
struct DatabaseCounter : AcEditorReactor {
  void databaseConstructed(AcDbDatabase*) override { ++made; }
  void databaseToBeDestroyed(AcDbDatabase*) override { ++deleted; }
  int made = 0, deleted = 0;
};

// The object manager's mode word each time an object is appended to the watched drawing.
struct ModeAtAppend : AcDbDatabaseReactor {
  void objectAppended(const AcDbDatabase*, const AcDbObject*) override {
    modes.push_back(gpKvObjManager->GetMode());
  }
  std::vector<DWORD> modes;
};

class InsertFileTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    m_file = Path("part.dwg");
    auto* source = new AcDbDatabase(true, true);
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, source->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    for (double x : {1.0, 2.0}) {
      auto* line = new AcDbLine(AcGePoint3d(x, 0, 0), AcGePoint3d(x, 5, 0));
      EXPECT_EQ(AcDbBlockTableRecord::cast(object)->appendAcDbEntity(line), Acad::eOk);
      line->close();
    }
    object->close();
    ASSERT_EQ(source->saveAs(m_file.c_str()), Acad::eOk);
    delete source;
    acedEditor->addReactor(&m_databases);
  }
  void TearDown() override {
    acedEditor->removeReactor(&m_databases);
    NativeGateTest::TearDown();
  }

  // The number of entities of the block of that name in the working drawing; -1 when it has none.
  int BlockEntities(const ACHAR* name) const {
    AcDbBlockTable* table = nullptr;
    if (m_db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return -1;
    AcDbBlockTableRecord* record = nullptr;
    const Acad::ErrorStatus es = table->getAt(name, record, AcDb::kForRead);
    table->close();
    if (es != Acad::eOk) return -1;
    AcDbBlockTableRecordIterator* iterator = nullptr;
    record->newIterator(iterator);
    int count = 0;
    for (iterator->start(); !iterator->done(); iterator->step()) ++count;
    delete iterator;
    record->close();
    return count;
  }

  // True when a monitor line after the first `from` contains the text.
  bool LoggedAfter(std::size_t from, const std::string& text) const {
    const std::vector<std::string> lines = MonitorLines();
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return true;
    return false;
  }

  std::u16string m_file;
  DatabaseCounter m_databases;
};

TEST_F(InsertFileTest, GoodFileBecomesABlockUnderMode64) {
  ModeAtAppend watcher;
  m_db->addReactor(&watcher);
  gpKvObjManager->SetMode(5);
  EXPECT_EQ(m_gate.InsertFile(m_file.c_str(), u"PART"), S_OK);
  m_db->removeReactor(&watcher);
  EXPECT_EQ(BlockEntities(u"PART"), 2);
  ASSERT_FALSE(watcher.modes.empty());
  for (DWORD mode : watcher.modes) EXPECT_EQ(mode, 64u);
  EXPECT_EQ(gpKvObjManager->GetMode(), 5u) << "restored";
  EXPECT_EQ(m_databases.made, 1);
  EXPECT_EQ(m_databases.deleted, 1) << "the read drawing is deleted";
}

TEST_F(InsertFileTest, Refusals) {
  const std::u16string missing = Path("missing.dwg");
  AddBlock(u"TAKEN");
  struct Row {
    const char* name;
    const WCHAR* file;
    const WCHAR* block;
    HRESULT hr;
    const char* logged;
  } rows[] = {
      {"no file name", nullptr, u"A", E_INVALIDARG,
       "RETERRIF marco, expr: !stFileName || !*stFileName || !stBlockName || !*stBlockName "},
      {"empty file name", u"", u"A", E_INVALIDARG, "!*stFileName || !stBlockName"},
      {"no block name", m_file.c_str(), nullptr, E_INVALIDARG, "!*stFileName || !stBlockName"},
      {"empty block name", m_file.c_str(), u"", E_INVALIDARG, "!*stFileName || !stBlockName"},
      {"unreadable file", missing.c_str(), u"A", E_FAIL, "RETERRIF marco, expr: Acad::eOk != es "},
      {"the insert fails", m_file.c_str(), u"TAKEN", E_FAIL,
       "RETERRIF marco, expr: Acad::eOk != es || idBlock.isNull() "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t from = MonitorLines().size();
    m_databases.made = m_databases.deleted = 0;
    EXPECT_EQ(m_gate.InsertFile(row.file, row.block), row.hr);
    EXPECT_TRUE(LoggedAfter(from, row.logged));
    EXPECT_EQ(m_databases.made, m_databases.deleted) << "the read drawing is deleted";
    EXPECT_EQ(gpKvObjManager->GetMode(), 0u);
  }
  EXPECT_EQ(BlockEntities(u"A"), -1);
  EXPECT_EQ(BlockEntities(u"TAKEN"), 0);

  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  const std::size_t from = MonitorLines().size();
  EXPECT_EQ(m_gate.InsertFile(m_file.c_str(), u"B"), E_FAIL);
  EXPECT_TRUE(LoggedAfter(from, "RETERRIF marco, expr: !pWorkDb "));
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
}

}  // namespace KVS_UNITY_ID
}  // namespace
