// A NURBS curve's simpler form: straight curves become segments, circular ones arcs, others nothing.
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGeSimplify.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

const double kHalfRoot2 = std::sqrt(0.5);

// The quarter circle of radius 2 about (1, 1, 0) from (3, 1, 0) to (1, 3, 0), rational and exact.
KvGeNurbCurve3d QuarterCircle() {
  return KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1}, {KvGePoint3d(3, 1, 0), KvGePoint3d(3, 3, 0), KvGePoint3d(1, 3, 0)},
                         {1, kHalfRoot2, 1});
}

// The full circle of radius 1 about the origin as four rational quarters.
KvGeNurbCurve3d FullCircle() {
  const std::vector<KvGePoint3d> points{{1, 0, 0}, {1, 1, 0},   {0, 1, 0},   {-1, 1, 0}, {-1, 0, 0},
                                        {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}};
  const std::vector<double> weights{1, kHalfRoot2, 1, kHalfRoot2, 1, kHalfRoot2, 1, kHalfRoot2, 1};
  return KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, points, weights);
}

// True when the curve has a simpler form under the tolerance.
bool Simplifies(const KvGeNurbCurve3d& curve, double tolerance) {
  return std::unique_ptr<KvGeCurve3d>(SimplifyNurb(curve, tolerance)) != nullptr;
}

TEST(KvGeSimplifyNurb, StraightCurvesBecomeSegmentsAndCircularOnesArcs) {
  // Control points on a line (the middle one off by less than the tolerance): the end points' segment.
  const KvGeNurbCurve3d straight(2, {0, 0, 0, 1, 1, 1},
                                 {KvGePoint3d(0, 0, 0), KvGePoint3d(2, 2.00005, 0), KvGePoint3d(4, 4, 0)});
  std::unique_ptr<KvGeCurve3d> simple(SimplifyNurb(straight, 1e-4));
  ASSERT_TRUE(simple);
  ASSERT_EQ(simple->type(), KvGe::kLineSeg3d);
  const auto& segment = static_cast<const KvGeLineSeg3d&>(*simple);
  EXPECT_TRUE(segment.startPoint().isEqualTo(KvGePoint3d(0, 0, 0)));
  EXPECT_TRUE(segment.endPoint().isEqualTo(KvGePoint3d(4, 4, 0)));
  // The middle point well off the line: a lopsided parabola, neither segment nor arc.
  const KvGeNurbCurve3d bent(2, {0, 0, 0, 1, 1, 1},
                             {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 3, 0), KvGePoint3d(4, 4, 0)});
  EXPECT_FALSE(Simplifies(bent, 1e-4));

  simple.reset(SimplifyNurb(QuarterCircle(), 1e-6));
  ASSERT_TRUE(simple);
  ASSERT_EQ(simple->type(), KvGe::kCircArc3d);
  const auto& arc = static_cast<const KvGeCircArc3d&>(*simple);
  EXPECT_TRUE(arc.center().isEqualTo(KvGePoint3d(1, 1, 0), KvGeTol()));
  EXPECT_NEAR(arc.radius(), 2.0, 1e-9);
  EXPECT_NEAR(arc.endAng() - arc.startAng(), M_PI / 2, 1e-9);
  EXPECT_TRUE(arc.startPoint().isEqualTo(KvGePoint3d(3, 1, 0), KvGeTol()));
  EXPECT_TRUE(arc.endPoint().isEqualTo(KvGePoint3d(1, 3, 0), KvGeTol()));

  simple.reset(SimplifyNurb(FullCircle(), 1e-6));
  ASSERT_TRUE(simple);
  ASSERT_EQ(simple->type(), KvGe::kCircArc3d);
  const auto& circle = static_cast<const KvGeCircArc3d&>(*simple);
  EXPECT_NEAR(circle.radius(), 1.0, 1e-9);
  EXPECT_TRUE(circle.isClosed());
  EXPECT_NEAR(circle.normal().z, 1.0, 1e-9);  // counter-clockwise, as the curve runs
  EXPECT_TRUE(circle.startPoint().isEqualTo(KvGePoint3d(1, 0, 0), KvGeTol()));
}

TEST(KvGeSimplifyNurb, OtherCurvesAndBadTolerancesGiveNothing) {
  // The same quarter without its weights is a parabola-like curve, off the circle by far more.
  const KvGeNurbCurve3d polynomial(2, {0, 0, 0, 1, 1, 1},
                                   {KvGePoint3d(3, 1, 0), KvGePoint3d(3, 3, 0), KvGePoint3d(1, 3, 0)});
  EXPECT_FALSE(Simplifies(polynomial, 1e-4));
  // A cubic S-curve in space.
  const KvGeNurbCurve3d wave(3, {0, 0, 0, 0, 1, 1, 1, 1},
                             {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 1), KvGePoint3d(2, -2, 0), KvGePoint3d(3, 0, 1)});
  EXPECT_FALSE(Simplifies(wave, 1e-4));
  // A straight curve that runs out and back over itself is no segment.
  const KvGeNurbCurve3d folded(1, {0, 0, 1, 2, 2},
                               {KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(2, 0, 0)});
  EXPECT_FALSE(Simplifies(folded, 1e-4));
  for (double tolerance : {0.0, -1.0, std::nan("")}) EXPECT_FALSE(Simplifies(QuarterCircle(), tolerance));
  EXPECT_FALSE(Simplifies(KvGeNurbCurve3d(), 1e-4));
}

}  // namespace KVS_UNITY_ID
}  // namespace
