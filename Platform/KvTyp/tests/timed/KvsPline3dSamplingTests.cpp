// Sampling the platform polyline with a deviation. These tests run in their own binary with a short
// timeout: a sampler that loops on a bad deviation fails by name instead of hanging the suite.
#include <KvTyp/KvTypGeometry.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace KVS_UNITY_ID {

// A closed circle of radius 10 about the origin: two half-circle bulges.
kvsPline3d Circle() {
  kvsPline3d pline;
  pline.addVertex(KvGePoint3d(10, 0, 0), 1.0);
  pline.addVertex(KvGePoint3d(-10, 0, 0), 1.0);
  pline.setClosed(true);
  return pline;
}

TEST(kvsPline3dSampling, RefusesADeviationThatIsNotAboveZero) {
  const kvsPline3d circle = Circle();
  KvsArray<KvGePoint3d> points;
  KvsArray<double> params;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double eps : {0.0, -1.0, nan, 1e-300}) {  // 1e-300 needs more points than the sampler gives
    SCOPED_TRACE(eps);
    points.Add(KvGePoint3d());
    EXPECT_FALSE(circle.getSamplePoints(0.0, 2.0, eps, points, params));
    EXPECT_EQ(points.GetSize(), 0);
    EXPECT_EQ(params.GetSize(), 0);
  }
  EXPECT_FALSE(circle.getSamplePoints(nan, 2.0, 0.1, points, params));
}

TEST(kvsPline3dSampling, ChordsStayWithinTheDeviation) {
  const kvsPline3d circle = Circle();
  KvsArray<KvGePoint3d> points;
  KvsArray<double> params;
  for (double eps : {1.0, 0.05, 0.001}) {
    SCOPED_TRACE(eps);
    ASSERT_TRUE(circle.getSamplePoints(0.0, 2.0, eps, points, params));
    ASSERT_EQ(points.GetSize(), params.GetSize());
    ASSERT_GE(points.GetSize(), 3);
    EXPECT_TRUE(points[0].isEqualTo(points[points.GetSize() - 1]));
    for (int i = 0; i + 1 < points.GetSize(); ++i) {
      EXPECT_NEAR(points[i].distanceTo(KvGePoint3d::kOrigin), 10.0, 1e-9);
      EXPECT_LT(params[i], params[i + 1]);
      // The sagitta of the chord: how far the arc between the two points strays from it.
      const double half = points[i].distanceTo(points[i + 1]) / 2.0;
      EXPECT_LE(10.0 - std::sqrt(100.0 - half * half), eps * (1 + 1e-9));
    }
  }
}

TEST(kvsPline3dSampling, StraightSegmentsGiveTheirEndsAndAPartRangeIsClamped) {
  kvsPline3d pline;
  pline.addVertex(KvGePoint3d(0, 0, 0));
  pline.addVertex(KvGePoint3d(4, 0, 0));
  pline.addVertex(KvGePoint3d(4, 4, 0));
  KvsArray<KvGePoint3d> points;
  KvsArray<double> params;
  ASSERT_TRUE(pline.getSamplePoints(0.5, 9.0, 1e-6, points, params));
  ASSERT_EQ(points.GetSize(), 3);
  EXPECT_TRUE(points[0].isEqualTo(KvGePoint3d(2, 0, 0)));
  EXPECT_TRUE(points[1].isEqualTo(KvGePoint3d(4, 0, 0)));
  EXPECT_TRUE(points[2].isEqualTo(KvGePoint3d(4, 4, 0)));
  EXPECT_EQ(params[2], 2.0);

  // A polyline of one point samples to that point; a zero-size one is refused only by its deviation.
  kvsPline3d dot;
  dot.addVertex(KvGePoint3d(1, 1, 0), 1.0);
  dot.addVertex(KvGePoint3d(1, 1, 0), 1.0);
  dot.setClosed(true);
  ASSERT_TRUE(dot.getSamplePoints(0.0, 2.0, 0.1, points, params));
  EXPECT_EQ(points.GetSize(), 3);
  EXPECT_FALSE(dot.getSamplePoints(0.0, 2.0, 0.0, points, params));
}

}  // namespace KVS_UNITY_ID
}  // namespace
