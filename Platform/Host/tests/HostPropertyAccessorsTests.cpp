// Accessors the standard property getters read: the hatch's area, the leader's dimension variables and
// flags, and the write checks of the new setters.
#include <Host/AcDb.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbViewport.h>
#include <Host/AcGe.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace KVS_UNITY_ID {

AcGePoint2dArray AccessorSquare(double x0, double y0, double size) {
  AcGePoint2dArray points;
  for (const AcGePoint2d& p :
       {AcGePoint2d(x0, y0), AcGePoint2d(x0 + size, y0), AcGePoint2d(x0 + size, y0 + size), AcGePoint2d(x0, y0 + size)})
    points.append(p);
  return points;
}

TEST(HostPropertyAccessors, HatchAreaOfLoopsIslandsAndBulges) {
  AcDbHatch hatch;
  double area = -1.0;
  EXPECT_EQ(hatch.getArea(area), Acad::eInvalidInput);
  EXPECT_EQ(area, -1.0) << "untouched";

  ASSERT_EQ(hatch.appendLoop(AcDbHatch::kExternal, AccessorSquare(0, 0, 4), AcGeDoubleArray()), Acad::eOk);
  ASSERT_EQ(hatch.getArea(area), Acad::eOk);
  EXPECT_DOUBLE_EQ(area, 16.0);

  // An island takes its area away.
  ASSERT_EQ(hatch.appendLoop(AcDbHatch::kDefault, AccessorSquare(1, 1, 1), AcGeDoubleArray()), Acad::eOk);
  ASSERT_EQ(hatch.getArea(area), Acad::eOk);
  EXPECT_DOUBLE_EQ(area, 15.0);

  // A half disc: the chord from (2, 0) to (-2, 0) and back with bulge 1, a semicircle of radius 2.
  AcDbHatch disc;
  AcGePoint2dArray ends;
  ends.append(AcGePoint2d(2, 0));
  ends.append(AcGePoint2d(-2, 0));
  AcGeDoubleArray bulges;
  bulges.append(1.0);
  bulges.append(0.0);
  ASSERT_EQ(disc.appendLoop(AcDbHatch::kExternal | AcDbHatch::kPolyline, ends, bulges), Acad::eOk);
  ASSERT_EQ(disc.getArea(area), Acad::eOk);
  EXPECT_NEAR(area, 2.0 * M_PI, 1e-12);
}

TEST(HostPropertyAccessors, LeaderVariablesTakeTheTableTypesAndChecks) {
  AcDbLeader leader;
  EXPECT_EQ(leader.dimasz(), 2.5) << "the table's default";
  EXPECT_EQ(leader.dimlwd(), AcDb::kLnWtByBlock);
  EXPECT_FALSE(leader.isSplined());
  EXPECT_EQ(leader.setDimasz(std::numeric_limits<double>::infinity()), Acad::eInvalidInput);
  EXPECT_EQ(leader.setDimlwd(static_cast<AcDb::LineWeight>(7)), Acad::eInvalidInput);
  EXPECT_EQ(leader.setDimscale(-0.5), Acad::eInvalidInput);
  EXPECT_EQ(leader.setDimasz(0.18), Acad::eOk);
  EXPECT_EQ(leader.setDimtad(3), Acad::eOk);
  EXPECT_EQ(leader.setToSplineLeader(), Acad::eOk);
  EXPECT_EQ(leader.dimasz(), 0.18);
  EXPECT_EQ(leader.dimtad(), 3);
  EXPECT_TRUE(leader.isSplined());
}

// A resident object's new setters need a write open.
TEST(HostPropertyAccessors, NewSettersNeedWriteAccess) {
  AcDbDatabase db(true, true);
  auto* leader = new AcDbLeader;
  auto* shape = new AcDbShape;
  AcDbObjectId leaderId, shapeId;
  ASSERT_EQ(db.addAcDbObject(leaderId, leader), Acad::eOk);
  ASSERT_EQ(db.addAcDbObject(shapeId, shape), Acad::eOk);
  leader->close();
  shape->close();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, leaderId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(static_cast<AcDbLeader*>(object)->setDimgap(1.0), Acad::eNotOpenForWrite);
  EXPECT_EQ(static_cast<AcDbLeader*>(object)->setToSplineLeader(), Acad::eNotOpenForWrite);
  object->close();
  ASSERT_EQ(acdbOpenObject(object, shapeId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(static_cast<AcDbShape*>(object)->setSize(2.0), Acad::eNotOpenForWrite);
  object->close();
  ASSERT_EQ(acdbOpenObject(object, shapeId, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(static_cast<AcDbShape*>(object)->setSize(2.0), Acad::eOk);
  EXPECT_EQ(static_cast<AcDbShape*>(object)->setRotation(std::nan("")), Acad::eInvalidInput);
  object->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
