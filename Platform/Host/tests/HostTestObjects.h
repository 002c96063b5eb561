// Small database objects for the host tests: a value that transactions can roll back.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>

#include <gtest/gtest.h>

#include <functional>

namespace kvs::testing::host {

class ValueObject : public AcDbObject {
 public:
  int value() const {
    assertReadEnabled();
    return m_value;
  }
  void setValue(int value) {
    assertWriteEnabled();
    m_value = value;
  }
  std::function<void()> kvsSnapshot() override {
    return [this, saved = m_value] { m_value = saved; };
  }

 private:
  int m_value = 0;
};

class PlainEntity : public AcDbEntity {};

// Adds the object to the database and closes it; the new id.
inline AcDbObjectId AddClosed(AcDbDatabase* database, AcDbObject* object) {
  AcDbObjectId id;
  if (database->addAcDbObject(id, object) == Acad::eOk) object->close();
  return id;
}

// Appends the entity to the database's model space; the entity stays open for write.
inline AcDbObjectId AppendOpen(AcDbDatabase& db, AcDbEntity* entity) {
  AcDbObject* space = nullptr;
  AcDbObjectId id;
  EXPECT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, entity), Acad::eOk);
  space->close();
  return id;
}

// Appends the entity to the database's model space and closes it.
inline AcDbObjectId AppendClosed(AcDbDatabase& db, AcDbEntity* entity) {
  const AcDbObjectId id = AppendOpen(db, entity);
  entity->close();
  return id;
}

// Adds the record, named name, to the database's table that getTable opens for write; both closed
// again. The record's id.
template <class Table, class Record>
AcDbObjectId AddRecord(AcDbDatabase& db, Acad::ErrorStatus (AcDbDatabase::*getTable)(Table*&, AcDb::OpenMode),
                       Record* record, const ACHAR* name) {
  Table* table = nullptr;
  EXPECT_EQ((db.*getTable)(table, AcDb::kForWrite), Acad::eOk);
  record->setName(name);
  AcDbObjectId id;
  EXPECT_EQ(table->add(id, record), Acad::eOk);
  record->close();
  table->close();
  return id;
}

}  // namespace kvs::testing::host
