// Points and vectors: normalisation, the perpendicular, angles and equality within a tolerance.
#include <GeoCore/Ge.h>

#include <gtest/gtest.h>

#include <numbers>

namespace {
namespace KVS_UNITY_ID {

using Tag = kvs::standin::AcGeTag;
using Point = kvs::standin::GePoint3d<Tag>;
using Vector = kvs::standin::GeVector3d<Tag>;
using Point2 = kvs::standin::GePoint2d<Tag>;
using Vector2 = kvs::standin::GeVector2d<Tag>;
using Tol = kvs::standin::GeTol<Tag>;
using Context = kvs::standin::GeContext<Tag>;

// Lengths far above 1e154 (whose squares overflow) and far below 1e-154 (whose squares underflow).
TEST(GeVector, LengthsOfVeryLongAndVeryShortVectors) {
  // The 3-4-5 triangle gives a known length at each scale. At 1e160 the squares are already
  // infinite and at 1e-200 they are zero, so a plain root of their sum would fail at both ends.
  for (const double scale : {1e-200, 1.0, 1e160, 1e300}) {
    SCOPED_TRACE(scale);
    EXPECT_DOUBLE_EQ(Vector(3 * scale, 0, 4 * scale).length(), 5 * scale);
    EXPECT_DOUBLE_EQ(Vector2(3 * scale, 4 * scale).length(), 5 * scale);
    if (scale < 1) continue;  // shorter than the tolerance: not normalised
    const Vector unit = Vector(0, 3 * scale, 4 * scale).normal();
    EXPECT_DOUBLE_EQ(unit.y, 0.6);
    EXPECT_DOUBLE_EQ(unit.z, 0.8);
  }
}

TEST(GeVector, NormalizeLeavesShortVectorsAlone) {
  Vector v(3, 0, 4);
  v.normalize();
  EXPECT_NEAR(v.x, 0.6, 1e-15);
  EXPECT_NEAR(v.z, 0.8, 1e-15);
  // This length lies between the default vector tolerance and the finer one below: by default it
  // stays exactly as it was, while with 1e-12 it becomes a unit vector.
  Vector tiny(1e-11, 0, 0);
  tiny.normalize();
  EXPECT_EQ(tiny.x, 1e-11);
  Tol fine;
  fine.setEqualVector(1e-12);
  EXPECT_NEAR(tiny.normal(fine).x, 1.0, 1e-15);
  Vector2 v2(0, -2);
  EXPECT_EQ(v2.normal().y, -1.0);
}

TEST(GeVector, PerpendicularVector) {
  const Vector cases[] = {{1, 0, 0}, {3, -4, 0}, {0, 0, 2}, {1, 2, 3}, {-5, 0.1, 0.2}};
  for (const Vector& v : cases) {
    SCOPED_TRACE(testing::Message() << v.x << ", " << v.y << ", " << v.z);
    const Vector perp = v.perpVector();
    EXPECT_NEAR(perp.dotProduct(v), 0.0, 1e-12);
    // A zero vector would pass the dot product check above, so the length is checked too. It need
    // not be 1: (3, -4, 0) gives (4, 3, 0), of length 5.
    EXPECT_GT(perp.length(), 0.0);
  }
  // In the XY plane: the counter-clockwise quarter turn, so the result stays in the plane.
  const Vector inPlane = Vector(3, -4, 0).perpVector();
  EXPECT_EQ(inPlane.x, 4.0);
  EXPECT_EQ(inPlane.y, 3.0);
  EXPECT_EQ(inPlane.z, 0.0);
  EXPECT_EQ(Vector2(3, -4).perpVector().x, 4.0);
}

TEST(GeVector, AnglesAndRelations) {
  EXPECT_NEAR(Vector::kXAxis.angleTo(Vector(1, 1, 0)), std::numbers::pi / 4, 1e-15);
  EXPECT_NEAR(Vector::kXAxis.angleTo(-Vector::kXAxis), std::numbers::pi, 1e-15);
  // The angle of a 2D vector runs from the X axis through a full turn, so straight down is 3π/2
  // rather than -π/2.
  EXPECT_NEAR(Vector2(0, -1).angle(), 1.5 * std::numbers::pi, 1e-15);
  // Opposite directions count as parallel.
  EXPECT_TRUE(Vector(2, 2, 0).isParallelTo(Vector(-1, -1, 0)));
  EXPECT_FALSE(Vector(2, 2, 0).isParallelTo(Vector::kIdentity));
  EXPECT_TRUE(Vector(2, 2, 0).isPerpendicularTo(Vector(0, 0, -3)));
  EXPECT_EQ(Vector(1, 2, 3).crossProduct(Vector(4, 5, 6)).z, -3.0);
}

TEST(GePoint, EqualityFollowsTheGivenOrGlobalTolerance) {
  const Point a(1, 1, 1);
  // The gap of 1e-6 is wider than the default point tolerance and narrower than the 1e-5 set
  // below.
  const Point b = a + Vector(0, 0, 1e-6);
  EXPECT_FALSE(a.isEqualTo(b));
  EXPECT_FALSE(a == b);
  Tol loose;
  loose.setEqualPoint(1e-5);
  EXPECT_TRUE(a.isEqualTo(b, loose));
  EXPECT_NEAR(a.distanceTo(b), 1e-6, 1e-15);

  // The global tolerance is the default of every comparison.
  const Tol saved = Context::gTol;
  // The global tolerance is shared by all code in the process, so it is put back right after the
  // check. EXPECT_TRUE lets the test go on after a failure, so the restoring line is reached
  // either way; an ASSERT_TRUE here could skip it.
  Context::gTol.setEqualPoint(1e-5);
  EXPECT_TRUE(a == b);
  Context::gTol = saved;
  EXPECT_TRUE(Point2(1, 2).isEqualTo(Point2(1, 2) + Vector2(1e-11, 0)));
}

TEST(GePoint, Arithmetic) {
  // Scaling comes first: (2, 4, 6) - (1, 1, 1) = (1, 3, 5).
  const Point p = Point(1, 2, 3) * 2 - Vector(1, 1, 1);
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.z, 5.0);
  // The difference of two points is a vector, here (3, 4, 5), whose squared length is 9 + 16 + 25
  // = 50.
  const Vector d = Point(4, 6, 8) - Point(1, 2, 3);
  EXPECT_EQ(d.length(), std::sqrt(50.0));
  const Point2 q = 0.5 * (Point2(2, 4) + Vector2(2, 2));
  EXPECT_EQ(q.x, 2.0);
  EXPECT_EQ(q.y, 3.0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
