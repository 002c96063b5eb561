// Checks shared by the dimensions that leave grips to the host's point and index forms.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbGripData.h>

#include <gtest/gtest.h>

namespace kvs::testing::gate {

// The grip-data forms answer eNotImplementedYet, hand out no grip and move nothing through the given
// application data, so the host takes the point and index forms.
inline void ExpectGripDataFormsRefused(AcDbEntity& entity, void* appDataItem) {
  AcDbGripDataPtrArray grips;
  EXPECT_EQ(entity.getGripPoints(grips, 1.0, 5, AcGeVector3d::kZAxis, 0), Acad::eNotImplementedYet);
  EXPECT_EQ(grips.length(), 0);
  AcDbVoidPtrArray appData;
  appData.append(appDataItem);
  EXPECT_EQ(entity.moveGripPointsAt(appData, AcGeVector3d(1, 1, 0), 0), Acad::eNotImplementedYet);
}

}  // namespace kvs::testing::gate
