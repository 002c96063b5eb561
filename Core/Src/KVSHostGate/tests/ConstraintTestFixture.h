// Constraint test fixture: the documents fixture with lines to work on, the holders' open counts, and a
// check that no holder outlives the test.
#pragma once

#include "Constraints2d/OpenedObjPtr.h"
#include "DocumentTestFixture.h"

#include <Host/AcDbCurves.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace kvs::testing::gate {

class ConstraintTest : public DocumentTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(gOpenedObjCounts.IsEmpty()) << "a holder leaked";
    EXPECT_EQ(kvs::gate::constraints::NewObjectHolderEntries(), 0) << "a holder of a new object leaked";
    DocumentTest::TearDown();
  }
  // A line in model space, closed.
  AcDbObjectId AddLine() { return Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))); }
  // The number of holders of the id (0 without an entry).
  static std::int32_t Count(const AcDbObjectId& id) {
    std::int32_t count = 0;
    return gOpenedObjCounts.Lookup(id, count) ? count : 0;
  }
  // The status of a write open of the id (closed again at once): 82 while someone reads it.
  static Acad::ErrorStatus WriteStatus(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    const Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForWrite);
    if (object) object->close();
    return status;
  }
};

}  // namespace kvs::testing::gate
