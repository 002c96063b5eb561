// Host solids the capture and image tests draw: a box and a cylinder standing on the origin.
#pragma once

#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbRegion.h>
#include <gtest/gtest.h>

#include <memory>

namespace kvs::testing::gate {

// A box from the origin to the corner.
inline std::unique_ptr<AcDb3dSolid> SampleBox(const AcGePoint3d& corner) {
  auto solid = std::make_unique<AcDb3dSolid>();
  EXPECT_EQ(solid->kvsSetBox(AcGePoint3d::kOrigin, corner), Acad::eOk);
  return solid;
}

// A cylinder standing on the origin, extruded from a circle along Z.
inline std::unique_ptr<AcDb3dSolid> SampleCylinder(double radius, double height) {
  AcDbVoidPtrArray curves, regions;
  AcDbCircle circle(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, radius);
  curves.append(&circle);
  EXPECT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
  auto solid = std::make_unique<AcDb3dSolid>();
  if (regions.length() == 1) {
    std::unique_ptr<AcDbRegion> disc(static_cast<AcDbRegion*>(regions[0]));
    EXPECT_EQ(solid->extrude(disc.get(), height), Acad::eOk);
  }
  return solid;
}

}  // namespace kvs::testing::gate
