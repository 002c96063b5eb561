// The plane: coplanarity with its tolerance, projection, coordinate system and transformation.
#include <GeoCore/GePlane.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {
namespace KVS_UNITY_ID {

using Tag = kvs::standin::KvGeTag;
using Point = kvs::standin::GePoint3d<Tag>;
using Vector = kvs::standin::GeVector3d<Tag>;
using Matrix = kvs::standin::GeMatrix3d<Tag>;
using Plane = kvs::standin::GePlane<Tag>;
using Tol = kvs::standin::GeTol<Tag>;

// The type of the first argument picks the overload, which lets callers write the expected value
// as a bare brace list. Coordinates are compared one by one, so the library's own tolerance plays
// no part.
void ExpectNear(const Point& actual, const Point& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}
void ExpectNear(const Vector& actual, const Vector& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// The point tolerance limits distances and the vector tolerance limits directions; setting them
// apart lets a case loosen one while the other stays tight.
Tol Tolerance(double point, double vector) {
  Tol tol;
  tol.setEqualPoint(point);
  tol.setEqualVector(vector);
  return tol;
}

TEST(GePlane, Coplanarity) {
  // This is the plane z = 3, given with a normal of length 2 so that the comparison cannot rely on
  // unit input.
  const Plane base({1, 2, 3}, {0, 0, 2});
  struct Case {
    const char* name;
    Plane other;
    Tol tol;
    bool coplanar;
  };
  const Tol strict;
  // The last four cases straddle a deviation of 0.001: an origin 0.001 off along the normal, or a
  // normal leaning by about 0.001 radians. Each passes with 0.01 and fails with 1e-4, while the
  // other kind of deviation is zero. The two-axes case has the normal (1, 1, 0) × (-1, 2, 0) = (0,
  // 0, 3).
  const Case cases[] = {
      {"another origin on the same plane", Plane({-50, 7, 3}, {0, 0, 1}), strict, true},
      {"the opposite normal", Plane({0, 0, 3}, {0, 0, -4}), strict, true},
      {"made from two axes", Plane({9, 9, 3}, {1, 1, 0}, {-1, 2, 0}), strict, true},
      {"a parallel plane", Plane({1, 2, 3.5}, {0, 0, 1}), strict, false},
      {"a tilted plane through the origin", Plane({1, 2, 3}, {0, 1, 1}), strict, false},
      {"a near origin within the point tolerance", Plane({0, 0, 3.001}, {0, 0, 1}), Tolerance(0.01, 1e-10), true},
      {"a near origin outside the point tolerance", Plane({0, 0, 3.001}, {0, 0, 1}), Tolerance(1e-4, 1e-10), false},
      {"a near normal within the vector tolerance", Plane({1, 2, 3}, {0, 0.001, 1}), Tolerance(1e-10, 0.01), true},
      {"a near normal outside the vector tolerance", Plane({1, 2, 3}, {0, 0.001, 1}), Tolerance(1e-10, 1e-4), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base.isCoplanarTo(c.other, c.tol), c.coplanar);
  }
}

TEST(GePlane, ProjectsPoints) {
  const Plane plane({0, 0, 1}, {0, 0, 1});
  ExpectNear(plane.closestPointTo({3, 4, 7}), {3, 4, 1});
  ExpectNear(plane.orthoProject({3, 4, -2}), {3, 4, 1});
  // The sign tells the side: the point lies against the normal, so the distance is -2 - 1 = -3.
  EXPECT_DOUBLE_EQ(plane.signedDistanceTo({3, 4, -2}), -3.0);
  const Plane tilted({0, 0, 0}, {1, 0, 1});
  // The normal (1, 0, 1) is not of unit length. The point's dot product with it is 2, divided by
  // the squared length 2 gives 1, and (2, 0, 0) - (1, 0, 1) = (1, 0, -1). Leaving out the division
  // would overshoot to (0, 0, -2).
  ExpectNear(tilted.closestPointTo({2, 0, 0}), {1, 0, -1});
}

TEST(GePlane, CoordinateSystemFromAxes) {
  // The y axis is made perpendicular to x on the side of the second axis; the normal is x × y.
  const Plane plane({1, 2, 3}, {2, 0, 0}, {1, 1, 0});
  Point origin;
  Vector xAxis, yAxis;
  plane.getCoordSystem(origin, xAxis, yAxis);
  ExpectNear(origin, {1, 2, 3});
  ExpectNear(xAxis, {1, 0, 0});
  ExpectNear(yAxis, {0, 1, 0});
  ExpectNear(plane.normal(), {0, 0, 1});

  // Axes that span no plane, or a zero normal, keep the XY axes with the given origin.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Parallel axes and a zero axis both have a zero cross product, which cannot be normalised, and
  // a NaN would otherwise spread into every axis.
  for (const Plane& flat : {Plane({5, 0, 0}, {1, 0, 0}, {2, 0, 0}), Plane({5, 0, 0}, {0, 0, 0}, {0, 1, 0}),
                            Plane({5, 0, 0}, {nan, 0, 0}, {0, 1, 0}), Plane({5, 0, 0}, Vector())}) {
    flat.getCoordSystem(origin, xAxis, yAxis);
    ExpectNear(origin, {5, 0, 0});
    ExpectNear(xAxis, Vector::kXAxis);
    ExpectNear(yAxis, Vector::kYAxis);
  }
  // A plane from a normal alone has unit axes perpendicular to it.
  Plane(Point(), Vector(1, 2, 3)).getCoordSystem(origin, xAxis, yAxis);
  EXPECT_NEAR(xAxis.length(), 1.0, 1e-12);
  EXPECT_NEAR(xAxis.dotProduct({1, 2, 3}), 0.0, 1e-12);
  // The order of the product matters: x × y must point along the normal, so a left-handed pair of
  // axes fails here. Which way x points within the plane is left open.
  ExpectNear(xAxis.crossProduct(yAxis), Vector(1, 2, 3).normal());
}

TEST(GePlane, TransformByRoundTrip) {
  // The product works from right to left: (1, 2, 0) is scaled about (1, 1, 1) to (1, 4, -2),
  // turned to (1, 2, 4) and moved to (11, 2, 4).
  const Matrix move = Matrix::translation({10, 0, 0}) * Matrix::rotation(std::numbers::pi / 2, Vector::kXAxis) *
                      Matrix::scaling(3, {1, 1, 1});
  Plane plane({1, 2, 0}, {1, 0, 0}, {0, 1, 0});
  plane.transformBy(move);
  Point origin;
  Vector xAxis, yAxis;
  plane.getCoordSystem(origin, xAxis, yAxis);
  ExpectNear(origin, move * Point(1, 2, 0));
  // The axes come back at unit length although the matrix scales by 3.
  ExpectNear(xAxis, {1, 0, 0});
  ExpectNear(yAxis, {0, 0, 1});
  ExpectNear(plane.normal(), {0, -1, 0});

  plane.transformBy(move.inverse());
  plane.getCoordSystem(origin, xAxis, yAxis);
  ExpectNear(origin, {1, 2, 0});
  ExpectNear(xAxis, {1, 0, 0});
  ExpectNear(yAxis, {0, 1, 0});

  // A matrix that flattens the plane into a line leaves it as it was.
  Matrix flatten;
  // Zeroing the y scale sends the plane's y axis to the zero vector, so the transformed axes would
  // no longer span a plane.
  flatten(1, 1) = 0.0;
  const Plane before = plane;
  plane.transformBy(flatten);
  EXPECT_TRUE(plane.isCoplanarTo(before));
  ExpectNear(plane.pointOnPlane(), before.pointOnPlane());
}

TEST(GePlane, SetAndCopy) {
  Plane plane;
  EXPECT_TRUE(plane.isCoplanarTo(Plane::kXYPlane));
  // The result is taken by value, so the later set on the plane must not reach the copy. Its
  // normal is (0, 1, 0) × (0, 0, 1) = (1, 0, 0).
  Plane copy = plane.set({0, 0, 5}, {0, 1, 0}, {0, 0, 1});
  ExpectNear(copy.normal(), {1, 0, 0});
  ExpectNear(copy.pointOnPlane(), {0, 0, 5});
  plane.set({1, 1, 1}, {0, 0, 1});
  ExpectNear(copy.normal(), {1, 0, 0});
  ExpectNear(plane.normal(), {0, 0, 1});
}

}  // namespace KVS_UNITY_ID
}  // namespace
