// A test's read of one host object: opened for read as the class, read, closed.
#pragma once

#include <Host/AcDb.h>

#include <gtest/gtest.h>

namespace kvs::testing::gate {

// What read gives of the host object of the id, opened for read as T; a failure and a default value
// when it does not open or is not a T.
template <class T, class F>
auto ReadHostObject(const AcDbObjectId& id, F read) -> decltype(read(static_cast<T*>(nullptr))) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) {
    ADD_FAILURE() << "the host object does not open";
    return {};
  }
  T* typed = T::cast(object);
  EXPECT_NE(typed, nullptr);
  auto value = typed ? read(typed) : decltype(read(typed)){};
  object->close();
  return value;
}

}  // namespace kvs::testing::gate
