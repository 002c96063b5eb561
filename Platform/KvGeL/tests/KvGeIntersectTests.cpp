// The platform curves' intersections and on-curve tests: lines and rays within their intervals, a ray
// through an arc in order along it, points on segments and arcs.
#include <KvGeL/KvGeIntersect.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace KVS_UNITY_ID {

// Intersects pairs of curves with known crossings and tests points for lying on a curve. WorkTol
// supplies the tolerance of 1e-5 shared by both tests, for points as well as vectors. The
// intersection calls answer whether there is a hit and write the points, and for an arc also their
// count, into arguments that are reused from call to call. Hits on the underlying infinite line or
// full circle count only within the curve's own interval.
KvGeTol WorkTol() {
  KvGeTol tol;
  tol.setEqualPoint(1e-5);
  tol.setEqualVector(1e-5);
  return tol;
}

TEST(KvGeIntersect, LinesAndRays) {
  const KvGeTol tol = WorkTol();
  KvGePoint3d point;
  EXPECT_TRUE(kvgeIntersectWith(KvGeLine3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 1, 0)),
                                KvGeLine3d(KvGePoint3d(4, 0, 0), KvGeVector3d(0, 1, 0)), point, tol));
  EXPECT_TRUE(point.isEqualTo(KvGePoint3d(4, 4, 0)));
  // The lines carrying these two still cross at (4, 4, 0), but the ray runs the other way from the
  // origin.
  EXPECT_FALSE(kvgeIntersectWith(KvGeRay3d(KvGePoint3d(0, 0, 0), KvGeVector3d(-1, -1, 0)),
                                 KvGeLine3d(KvGePoint3d(4, 0, 0), KvGeVector3d(0, 1, 0)), point, tol))
      << "behind the ray";
  // Parallel lines a distance of 1 apart have no common point; the directions differ in length
  // alone.
  EXPECT_FALSE(kvgeIntersectWith(KvGeLine3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0)),
                                 KvGeLine3d(KvGePoint3d(0, 1, 0), KvGeVector3d(2, 0, 0)), point, tol));
  // The second direction is opposite and twice as long, and neither affects whether the lines
  // coincide.
  EXPECT_TRUE(kvgeIsColinearTo(KvGeLine3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0)),
                               KvGeLine3d(KvGePoint3d(7, 0, 0), KvGeVector3d(-2, 0, 0)), tol));
}

TEST(KvGeIntersect, ArcsAndSegments) {
  const KvGeTol tol = WorkTol();
  const KvGeCircArc3d half(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2.0, 0.0,
                           3.141592653589793);
  int count = 0;
  KvGePoint3d first, second;
  // At y = 1 the circle of radius 2 has x = ±√(4 - 1) = ±√3. The line runs towards -x, so the
  // positive one comes first.
  ASSERT_TRUE(kvgeIntersectWith(half, KvGeLine3d(KvGePoint3d(5, 1, 0), KvGeVector3d(-1, 0, 0)), count, first, second,
                                tol));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(first.isEqualTo(KvGePoint3d(std::sqrt(3.0), 1, 0))) << "in order along the line";
  EXPECT_TRUE(second.isEqualTo(KvGePoint3d(-std::sqrt(3.0), 1, 0)));
  // The opposite crossing at (-√2, -√2, 0) is behind the ray's start and also off the half circle,
  // which leaves one hit.
  ASSERT_TRUE(kvgeIntersectWith(half, KvGeRay3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 1, 0)), count, first, second,
                                tol));
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(kvgeIntersectWith(half, KvGeRay3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, -1, 0)), count, first, second,
                                 tol))
      << "the lower half is not on the arc";
  // The previous call left 1 here, so a miss has to reset the count.
  EXPECT_EQ(count, 0);

  EXPECT_TRUE(kvgeIsOn(half, KvGePoint3d(0, 2, 0), tol));
  // The distance from the centre is right, but the angle is outside 0 to π.
  EXPECT_FALSE(kvgeIsOn(half, KvGePoint3d(0, -2, 0), tol));
  const KvGeLineSeg3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0));
  // Off the line by 1e-6, within the tolerance of 1e-5, whereas the next point is 0.1 past the
  // end.
  EXPECT_TRUE(kvgeIsOn(segment, KvGePoint3d(10, 0.000001, 0), tol));
  EXPECT_FALSE(kvgeIsOn(segment, KvGePoint3d(10.1, 0, 0), tol));
}

}  // namespace KVS_UNITY_ID
}  // namespace
