// Gate test fixture: a database without a document as the working database, objects added to it, and
// the gate's switches back at their defaults around each test.
#pragma once

#include "IGate/GateFlags.h"

#include <KVSTypes.h>
#include <MonitorWindow.h>

#include <Host/AcDb.h>

#include <gtest/gtest.h>

namespace kvs::testing::gate {

// A new unique work id.
inline kvsWorkID NewWorkId() {
  kvsWorkID id;
  id.Generate();
  return id;
}

class GateHostTest : public ::testing::Test {
 public:
  static void ResetFlags() {
    gbPlatformCommandRuns = false;
    gbForcedDraw = false;
    gbDrawingEnabled = true;
    gbUseTransactionForOpen = false;
  }

 protected:
  void SetUp() override {
    ResetFlags();
    m_db = new AcDbDatabase(true, true);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
  }
  void TearDown() override {
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    delete m_db;
    ResetFlags();
  }

  // A new resident object of the working database, closed.
  template <class T = AcDbEntity>
  AcDbObjectId Add(AcDbDatabase* database = nullptr) {
    auto* object = new T;
    AcDbObjectId id;
    EXPECT_EQ((database ? database : m_db)->addAcDbObject(id, object), Acad::eOk);
    object->close();
    return id;
  }
  // The record, named name, added to the table of the working database that getTable opens; both closed.
  template <class Table, class Record>
  AcDbObjectId AddRecord(Acad::ErrorStatus (AcDbDatabase::*getTable)(Table*&, AcDb::OpenMode), Record* record,
                         const ACHAR* name) {
    Table* table = nullptr;
    EXPECT_EQ((m_db->*getTable)(table, AcDb::kForWrite), Acad::eOk);
    record->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    record->close();
    table->close();
    return id;
  }
  static void Erase(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->erase(), Acad::eOk);
    object->close();
  }

  kvs::testing::core::MonitorWindow m_monitor;
  AcDbDatabase* m_db = nullptr;
};

}  // namespace kvs::testing::gate
