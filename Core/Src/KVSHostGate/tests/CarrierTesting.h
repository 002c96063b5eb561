// Test support for the custom entity: a kvsDbObject carrying a platform object appended to a drawing's
// model space, and a scoped open of an object.
#pragma once

#include "kvsBaseObject/kvsDbObject.h"

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>

#include <gtest/gtest.h>

namespace kvs::testing::gate {

// The carrier given (a new kvsDbObject when null), carrying platform when given, appended to db's model
// space and closed; its id.
inline AcDbObjectId AppendCarrier(AcDbDatabase* db, IKvDbObject* platform, kvsDbObject* carrier = nullptr) {
  if (!carrier) carrier = new kvsDbObject;
  if (platform) carrier->setDbObject(platform);
  AcDbObject* space = nullptr;
  EXPECT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, carrier), Acad::eOk);
  space->close();
  carrier->close();
  return id;
}

// Opens the object of id in mode (erased ones too when asked), hands it to use as a T and closes it.
template <class T = kvsDbObject, class F>
void WithObject(const AcDbObjectId& id, AcDb::OpenMode mode, F&& use, bool openErased = false) {
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, mode, openErased), Acad::eOk);
  use(static_cast<T*>(object));
  object->close();
}

}  // namespace kvs::testing::gate
