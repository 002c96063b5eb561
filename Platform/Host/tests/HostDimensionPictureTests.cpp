// A picture for a person: one dimension of each host class, regenerated from its block, painted into the
// build tree's pictures folder (dimensions.png). Nothing reads it back.
#include <Host/AcDb.h>
#include <Host/AcDbDimensions.h>
#include <Host/Testing/GiPicture.h>
#include <Host/Testing/GiRecorder.h>
#include <Windows/Testing/BuildFolders.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendClosed;

// Each dimension in its own cell of a row, 30 units apart.
AcGePoint3d At(int cell, double x, double y) { return AcGePoint3d(cell * 30.0 + x, y, 0); }

// The eight dimensions go through AppendClosed one after another, so each is closed, and its block
// built, before the regen at the end draws them. The test holds no expectation: it shows that
// building and drawing run through, and the result is judged by eye.
TEST(DimensionPicture, OneDimensionOfEachClass) {
  AcDbDatabase db(true, true);
  int cell = 0;

  auto* rotated = new AcDbRotatedDimension;
  rotated->setXLine1Point(At(cell, 0, 0));
  rotated->setXLine2Point(At(cell, 20, 5));
  rotated->setDimLinePoint(At(cell, 0, 12));
  AppendClosed(db, rotated);

  ++cell;
  auto* aligned = new AcDbAlignedDimension;
  aligned->setXLine1Point(At(cell, 0, 0));
  aligned->setXLine2Point(At(cell, 16, 12));
  aligned->setDimLinePoint(At(cell, 0, 6));
  AppendClosed(db, aligned);

  ++cell;
  auto* radial = new AcDbRadialDimension;
  radial->setCenter(At(cell, 10, 5));
  // A point on a circle of radius 8 around the centre, 0.6 radians up from the x axis: about
  // (16.60, 9.52) in the cell, which is x 76.60 in the drawing because this is cell 2.
  radial->setChordPoint(At(cell, 10 + 8 * std::cos(0.6), 5 + 8 * std::sin(0.6)));
  AppendClosed(db, radial);

  ++cell;
  auto* diametric = new AcDbDiametricDimension;
  diametric->setChordPoint(At(cell, 2, 0));
  // The two chord points are 16 and 12 apart, so the measured diameter is a whole 20.
  diametric->setFarChordPoint(At(cell, 18, 12));
  AppendClosed(db, diametric);

  ++cell;
  auto* threePoint = new AcDb3PointAngularDimension;
  threePoint->setCenterPoint(At(cell, 0, 0));
  threePoint->setXLine1Point(At(cell, 15, 0));
  threePoint->setXLine2Point(At(cell, 10, 10));
  threePoint->setArcPoint(At(cell, 14, 6));
  AppendClosed(db, threePoint);

  ++cell;
  auto* twoLine = new AcDb2LineAngularDimension;
  twoLine->setXLine1Start(At(cell, 0, 0));
  twoLine->setXLine1End(At(cell, 15, 0));
  twoLine->setXLine2Start(At(cell, 0, 0));
  twoLine->setXLine2End(At(cell, 0, 15));
  // Both lines leave the cell's origin along its axes, so they span 90 degrees, and (8, 8) lies
  // inside that angle.
  twoLine->setArcPoint(At(cell, 8, 8));
  AppendClosed(db, twoLine);

  ++cell;
  auto* ordinate = new AcDbOrdinateDimension;
  ordinate->setOrigin(At(cell, 0, 0));
  ordinate->setDefiningPoint(At(cell, 12, 4));
  ordinate->setLeaderEndPoint(At(cell, 12, 14));
  ordinate->useXAxis();
  AppendClosed(db, ordinate);

  ++cell;
  auto* arc = new AcDbArcDimension;
  arc->setCenterPoint(At(cell, 0, 0));
  arc->setXLine1Point(At(cell, 15, 0));
  arc->setXLine2Point(At(cell, 0, 15));
  arc->setArcPoint(At(cell, 12, 12));
  AppendClosed(db, arc);

  kvs::testing::host::GiRecorder recorder;
  kvs::testing::host::regen(db.modelSpaceId(), recorder);
  const auto written =
      kvs::testing::host::writePicture(recorder, kvs::testing::picturesFolder() / "dimensions.png", 1600, 300);
  // A picture that cannot be written is reported on the console and does not fail the test.
  if (!written.written) std::printf("dimensions.png not written: %s\n", written.error.c_str());
}

}  // namespace KVS_UNITY_ID
}  // namespace
