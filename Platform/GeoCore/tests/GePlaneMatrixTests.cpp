// The angle about a reference axis, the plane matrices of a normal and of a plane (with both names),
// and the line and circle intersections the curves build on.
#include <GeoCore/Ge.h>
#include <GeoCore/GeCurveIntersect.h>
#include <GeoCore/GePlaneMatrix.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
namespace KVS_UNITY_ID {

using Tag = kvs::standin::KvGeTag;
using Point = kvs::standin::GePoint3d<Tag>;
using Vector = kvs::standin::GeVector3d<Tag>;
using Tol = kvs::standin::GeTol<Tag>;
constexpr double kPi = std::numbers::pi;

// The angle is counted counter-clockwise as seen from the tip of the reference, from 0 up towards
// a full turn. A quarter turn the other way is therefore 3π/2 and not -π/2, and turning the
// reference over makes the same pair of vectors π/2.
TEST(GePlaneMatrix, AngleAboutAnAxis) {
  struct Row {
    Vector from, to, reference;
    double angle;
  };
  // Only directions count: (2, 0, 0) and (3, 0, 0) differ in length and still give 0. A zero
  // vector has no direction and must give 0 too, not a NaN from a division by its length.
  const Row rows[] = {
      {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1), kPi / 2},
      {Vector(1, 0, 0), Vector(0, -1, 0), Vector(0, 0, 1), 3 * kPi / 2},
      {Vector(1, 0, 0), Vector(0, -1, 0), Vector(0, 0, -1), kPi / 2},
      {Vector(1, 0, 0), Vector(-1, 0, 0), Vector(0, 0, 1), kPi},
      {Vector(2, 0, 0), Vector(3, 0, 0), Vector(0, 0, 1), 0.0},
      {Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1), 0.0},
  };
  for (const Row& row : rows) EXPECT_NEAR(kvs::standin::GeAngleTo(row.from, row.to, row.reference), row.angle, 1e-12);
}

// The arbitrary-axis rule chooses X; the inverse maps back; a plane moves the origin; both names.
TEST(GePlaneMatrix, PlaneToWorld) {
  struct Row {
    Vector normal;
    Vector xAxis;
  };
  // A normal along world Z takes X from Y × normal, so (0, 0, -2) gives (0, 1, 0) × (0, 0, -1) =
  // (-1, 0, 0). The other two take it from Z × normal: (0, 0, 1) × (0, -1, 0) = (1, 0, 0).
  const Row rows[] = {
      {Vector(0, 0, 1), Vector(1, 0, 0)},
      {Vector(0, 0, -2), Vector(-1, 0, 0)},
      {Vector(0, -1, 0), Vector(1, 0, 0)},
      {Vector(1, 0, 0), Vector(0, 1, 0)},
  };
  for (const Row& row : rows) {
    const auto toWorld = kvs::standin::GePlaneToWorld(row.normal);
    EXPECT_TRUE((toWorld * Vector::kXAxis).isEqualTo(row.xAxis));
    // The matrix holds the unit normal, whatever length came in: (0, 0, -2) must give (0, 0, -1),
    // or the plane's coordinates would be scaled along Z.
    EXPECT_TRUE((toWorld * Vector::kZAxis).isEqualTo(row.normal.normal()));
    const Point p(1, 2, 3);
    // Three different coordinates make a swapped or mirrored axis show up in the round trip.
    EXPECT_TRUE((kvs::standin::GeWorldToPlane(row.normal) * (toWorld * p)).isEqualTo(p));
  }
  // A zero normal defines no plane, and the result is then the same as a default-constructed
  // matrix.
  EXPECT_TRUE(kvs::standin::GePlaneToWorld(Vector(0, 0, 0)).isEqualTo(kvs::standin::GeMatrix3d<Tag>()));
  // The matrix's own static form, under both names, is the same matrix.
  using HostMatrix = kvs::standin::GeMatrix3d<kvs::standin::AcGeTag>;
  using HostVector = kvs::standin::GeVector3d<kvs::standin::AcGeTag>;
  for (const Row& row : rows) {
    EXPECT_TRUE(kvs::standin::GeMatrix3d<Tag>::planeToWorld(row.normal)
                    .isEqualTo(kvs::standin::GePlaneToWorld(row.normal)));
    // The two tags make separate types, so the normal is carried over coordinate by coordinate.
    const HostVector n(row.normal.x, row.normal.y, row.normal.z);
    EXPECT_TRUE((HostMatrix::planeToWorld(n) * HostVector::kXAxis)
                    .isEqualTo(HostVector(row.xAxis.x, row.xAxis.y, row.xAxis.z)));
  }
  // A NaN normal has to be caught apart from a short one: every ordering comparison with NaN is
  // false, so a plain "shorter than the tolerance" check would let it through.
  EXPECT_TRUE(HostMatrix::planeToWorld(HostVector(0, 0, std::nan(""))).isIdentity());

  const kvs::standin::GePlane<kvs::standin::AcGeTag> plane(kvs::standin::GePoint3d<kvs::standin::AcGeTag>(5, 0, 0),
                                                         kvs::standin::GeVector3d<kvs::standin::AcGeTag>(0, 0, 1));
  const auto toWorld = kvs::standin::GePlaneToWorld(plane);
  // With the normal along +Z the axes stay those of the world and just the origin moves: (1, 1, 0)
  // + (5, 0, 0) = (6, 1, 0). A point is used because a vector would not show the translation.
  EXPECT_TRUE((toWorld * kvs::standin::GePoint3d<kvs::standin::AcGeTag>(1, 1, 0))
                  .isEqualTo(kvs::standin::GePoint3d<kvs::standin::AcGeTag>(6, 1, 0)));
  EXPECT_TRUE((kvs::standin::GeWorldToPlane(plane) * kvs::standin::GePoint3d<kvs::standin::AcGeTag>(6, 1, 0))
                  .isEqualTo(kvs::standin::GePoint3d<kvs::standin::AcGeTag>(1, 1, 0)));
}

TEST(GePlaneMatrix, LineIntersections) {
  Tol tol;
  tol.setEqualPoint(1e-5);
  tol.setEqualVector(1e-5);
  double s = 0, t = 0;
  // The parameters count multiples of each direction vector, not distances. The lines meet at (3,
  // 0, 0): 1.5 × (2, 0, 0) from the first start, and (3, -1, 0) + 1 × (0, 1, 0) from the second.
  EXPECT_TRUE(kvs::standin::GeLineLineParams(Point(0, 0, 0), Vector(2, 0, 0), Point(3, -1, 0), Vector(0, 1, 0), tol, s,
                                             t));
  EXPECT_DOUBLE_EQ(s, 1.5);
  EXPECT_DOUBLE_EQ(t, 1.0);
  EXPECT_FALSE(kvs::standin::GeLineLineParams(Point(0, 0, 0), Vector(1, 0, 0), Point(0, 1, 0), Vector(-3, 0, 0), tol,
                                              s, t))
      << "parallel";
  // These directions cross, but the lines pass 1 apart in z, far beyond the point tolerance, so
  // there is no common point to give parameters for.
  EXPECT_FALSE(kvs::standin::GeLineLineParams(Point(0, 0, 0), Vector(1, 0, 0), Point(0, 0, 1), Vector(0, 1, 0), tol,
                                              s, t))
      << "skew";
  EXPECT_TRUE(kvs::standin::GeLinesColinear(Point(0, 0, 0), Vector(1, 0, 0), Point(5, 0, 0), Vector(-1, 0, 0), tol));
  EXPECT_FALSE(kvs::standin::GeLinesColinear(Point(0, 0, 0), Vector(1, 0, 0), Point(5, 1, 0), Vector(1, 0, 0), tol));

  double params[2] = {};
  // The line starts at x = -5 and meets the circle of radius 2 at x = -2 and x = 2, hence 3 and 7,
  // in rising order along the line.
  EXPECT_EQ(kvs::standin::GeLineCircleParams(Point(-5, 0, 0), Vector(1, 0, 0), Point(0, 0, 0), Vector(0, 0, 1), 2.0,
                                             tol, params),
            2);
  EXPECT_DOUBLE_EQ(params[0], 3.0);
  EXPECT_DOUBLE_EQ(params[1], 7.0);
  // At y = 2 the line is exactly one radius from the centre, and the two crossings fall together;
  // they must be counted once.
  EXPECT_EQ(kvs::standin::GeLineCircleParams(Point(-5, 2, 0), Vector(1, 0, 0), Point(0, 0, 0), Vector(0, 0, 1), 2.0,
                                             tol, params),
            1)
      << "touching";
  EXPECT_EQ(kvs::standin::GeLineCircleParams(Point(-5, 3, 0), Vector(1, 0, 0), Point(0, 0, 0), Vector(0, 0, 1), 2.0,
                                             tol, params),
            0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
