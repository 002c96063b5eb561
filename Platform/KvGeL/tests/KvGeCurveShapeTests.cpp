// The curves' planes and lines, the closest point along a direction, the parameter on a curve's
// continuation and moving its ends to a new interval.
#include <KvGeL/KvGeCurveShape.h>
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGePlane.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Calls free functions on curves whose answers can be worked by hand and compares the plane, line,
// point or parameter they give. The first two tests run through tables of curves, with the row's
// name traced so that a failure shows which curve caused it. The third changes its segment, arc
// and ellipse in place, so the order of its steps matters: a later check sees the interval set
// before it. Calls that must be refused are checked as well, and the projection test also looks at
// the output they were given.
constexpr double kPi = 3.14159265358979323846;

// A quadratic NURBS through the control points, clamped.
std::shared_ptr<KvGeCurve3d> Quadratic(const std::vector<KvGePoint3d>& points) {
  // A knot vector holds points + degree + 1 values, here 3 + 2 + 1 = 6, so exactly three points
  // must be passed. At t = 0.5 the curve is at P0/4 + P1/2 + P2/4.
  return std::make_shared<KvGeNurbCurve3d>(2, std::vector<double>{0, 0, 0, 1, 1, 1}, points);
}

// Planar curves give a plane holding them, straight ones a line holding them, and neither is both.
TEST(KvGeCurveShape, PlanarAndLinearByKind) {
  // Straight rows expect planar to be false because a line lies in infinitely many planes and so
  // determines no normal. The point segment has no direction either, so both answers are false.
  // For the tilted NURBS the normal is (1, 1, 1) x (2, 0, 2) = (2, 0, -2), parallel to the listed
  // (1, 0, -1).
  struct Case {
    const char* name;
    std::shared_ptr<KvGeCurve3d> curve;
    bool planar;
    bool linear;
    // Read only in planar rows, so the others leave it empty. It need not have unit length, as the
    // check normalises it.
    KvGeVector3d normal;  // of the plane, up to its sign
  } cases[] = {
      {"segment", std::make_shared<KvGeLineSeg3d>(KvGePoint3d(1, 1, 1), KvGePoint3d(4, 5, 1)), false, true, {}},
      {"point segment", std::make_shared<KvGeLineSeg3d>(KvGePoint3d(1, 1, 1), KvGePoint3d(1, 1, 1)), false, false, {}},
      {"line", std::make_shared<KvGeLine3d>(KvGePoint3d(1, 0, 0), KvGeVector3d(0, 2, 0)), false, true, {}},
      {"circular arc",
       std::make_shared<KvGeCircArc3d>(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 1, 1), KvGeVector3d(1, 0, 0), 2, 0, 1),
       true, false, {0, 1, 1}},
      {"elliptical arc",
       std::make_shared<KvGeEllipArc3d>(KvGePoint3d(0, 0, 5), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 0, 1), 3, 1, 0,
                                        kPi),
       true, false, {0, 1, 0}},
      {"tilted NURBS", Quadratic({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}}), true, false, {1, 0, -1}},
      {"straight NURBS", Quadratic({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}), false, true, {}},
      {"twisted NURBS",
       std::make_shared<KvGeNurbCurve3d>(3, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1},
                                         std::vector<KvGePoint3d>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}),
       false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvGePlane plane;
    KvGeLine3d line;
    // An ASSERT leaves the test at once, so a plane or line from a wrong answer is not measured
    // below.
    ASSERT_EQ(KvGeIsPlanar(*c.curve, plane), c.planar);
    ASSERT_EQ(KvGeIsLinear(*c.curve, line), c.linear);
    std::vector<KvGePoint3d> samples;
    c.curve->samplePoints(16, samples);
    if (c.planar) {
      // Two parallel unit vectors have a dot product of 1 or -1; the absolute value accepts a
      // plane facing either way.
      EXPECT_NEAR(std::fabs(plane.normal().dotProduct(c.normal.normal())), 1.0, 1e-12);
      for (const KvGePoint3d& p : samples) EXPECT_NEAR(plane.distanceTo(p), 0.0, 1e-10);
    }
    if (c.linear) {
      EXPECT_NEAR(line.direction().length(), 1.0, 1e-12);
      // With a direction of length 1, checked just above, the length of this cross product is the
      // distance of the sample from the line.
      for (const KvGePoint3d& p : samples)
        EXPECT_NEAR((p - line.pointOnLine()).crossProduct(line.direction()).length(), 0.0, 1e-10);
    }
  }
}

// Along a direction the curve and the point are compared after projection onto a plane normal to it.
TEST(KvGeCurveShape, ClosestPointAlongADirection) {
  const KvGeLineSeg3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0));
  const KvGeCircArc3d circle(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 2.0);
  // The apex lies at t = 0.5: (2, 4, 0)/2 + (4, 0, 0)/4 = (2, 2, 0), the point the last row
  // expects.
  const std::shared_ptr<KvGeCurve3d> nurbs = Quadratic({{0, 0, 0}, {2, 4, 0}, {4, 0, 0}});
  struct Case {
    const char* name;
    // A reference, so the curves declared above must outlive the table.
    const KvGeCurve3d& curve;
    KvGePoint3d point;
    // Neither length nor sign matters, as the row with (0, 0, -2) shows. In the slanted row the
    // point (3, 5, 5) less 5 times (0, 1, 1) is (3, 0, 0), which is on the segment.
    KvGeVector3d direction;
    KvGePoint3d expected;
    double tol = 1e-9;  // a NURBS's derivative is a difference quotient
  } cases[] = {
      {"segment, straight down", segment, {3, 5, 7}, {0, 0, 1}, {3, 0, 0}},
      {"segment, hit along a slant", segment, {3, 5, 5}, {0, 1, 1}, {3, 0, 0}},
      {"segment, beyond its end", segment, {14, 1, 9}, {0, 0, -2}, {10, 0, 0}},
      {"circle from above", circle, {0, 5, 3}, {0, 0, 1}, {0, 2, 0}},
      {"circle, off its rim", circle, {2, 2, 5}, {0, 0, -1}, {std::sqrt(2.0), std::sqrt(2.0), 0}},
      {"NURBS apex from above", *nurbs, {2, 9, 4}, {0, 0, 1}, {2, 2, 0}, 1e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvGePoint3d result;
    ASSERT_TRUE(KvGeProjClosestPointTo(c.curve, c.point, c.direction, result));
    EXPECT_NEAR(result.distanceTo(c.expected), 0.0, c.tol);
    // This passes the table's expected point, not the result: a point already on the curve has to
    // be its own closest point.
    EXPECT_TRUE(KvGeClosestPointTo(c.curve, c.expected).isEqualTo(c.expected, KvGeTol())) << "the result lies on the curve";
  }
  // A marker value: the refused calls below must leave their output as it was.
  KvGePoint3d untouched(7, 7, 7);
  EXPECT_FALSE(KvGeProjClosestPointTo(segment, KvGePoint3d(1, 1, 1), KvGeVector3d(0, 0, 0), untouched));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(KvGeProjClosestPointTo(segment, KvGePoint3d(1, 1, 1), KvGeVector3d(nan, 0, 1), untouched));
  // The direction is usable here, and it is the infinite line that makes the call answer false.
  EXPECT_FALSE(KvGeProjClosestPointTo(KvGeLine3d(KvGePoint3d(), KvGeVector3d(1, 0, 0)), KvGePoint3d(1, 1, 1),
                                      KvGeVector3d(0, 0, 1), untouched));
  EXPECT_TRUE(untouched.isEqualTo(KvGePoint3d(7, 7, 7)));
  EXPECT_TRUE(KvGeClosestPointTo(segment, KvGePoint3d(-5, 3, 0)).isEqualTo(KvGePoint3d(0, 0, 0))) << "clamped to the end";
}

// The parameter on a curve's continuation, and the ends moved there.
TEST(KvGeCurveShape, ExtensionParametersAndNewIntervals) {
  KvGeLineSeg3d segment(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0));
  // The parameter runs from 0 to 1 over a length of 2, so x = 3 gives 1.5 and x = -1 gives -0.5.
  // The point's offset of 1 in y drops out.
  EXPECT_NEAR(KvGeParamOnExtension(segment, KvGePoint3d(3, 1, 0)), 1.5, 1e-12);
  EXPECT_NEAR(KvGeParamOnExtension(segment, KvGePoint3d(-1, 0, 0)), -0.5, 1e-12);
  EXPECT_NEAR(segment.paramOf(KvGePoint3d(3, 1, 0)), 1.0, 1e-12) << "paramOf stays on the curve";
  // The new interval is given in the old parameters: the ends move to -0.5 * 2 = -1 and 1.5 * 2 =
  // 3 along x.
  ASSERT_TRUE(KvGeSetInterval(segment, KvGeInterval(-0.5, 1.5)));
  EXPECT_TRUE(segment.startPoint().isEqualTo(KvGePoint3d(-1, 0, 0)));
  EXPECT_TRUE(segment.endPoint().isEqualTo(KvGePoint3d(3, 0, 0)));

  KvGeCircArc3d arc(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1, 0, kPi / 2);
  // The point lies at both π and -π. The first is π/2 past the end and the second π before the
  // start, so π is chosen. For the next point -π/2 wins over 3π/2 in the same way, and its
  // distance from the centre plays no part.
  EXPECT_NEAR(KvGeParamOnExtension(arc, KvGePoint3d(-1, 0, 0)), kPi, 1e-12) << "nearer the end";
  EXPECT_NEAR(KvGeParamOnExtension(arc, KvGePoint3d(0, -2, 0)), -kPi / 2, 1e-12) << "nearer the start";
  ASSERT_TRUE(KvGeSetInterval(arc, KvGeInterval(-kPi / 2, kPi)));
  EXPECT_NEAR(arc.startAng(), -kPi / 2, 1e-15);
  EXPECT_NEAR(arc.endAng(), kPi, 1e-15);
  // The length 7 exceeds 2π, about 6.283, whereas the interval accepted above spans only 1.5π.
  EXPECT_FALSE(KvGeSetInterval(arc, KvGeInterval(0, 7))) << "more than a turn";

  KvGeEllipArc3d ellipse(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 1, 0, kPi / 2);
  EXPECT_NEAR(KvGeParamOnExtension(ellipse, KvGePoint3d(-2, 0, 0)), kPi, 1e-12);
  ASSERT_TRUE(KvGeSetInterval(ellipse, KvGeInterval(0, kPi)));
  EXPECT_TRUE(ellipse.evalPoint(ellipse.endAng()).isEqualTo(KvGePoint3d(-2, 0, 0)));

  KvGeInterval unbounded;
  unbounded.setUnbounded();
  EXPECT_FALSE(KvGeSetInterval(segment, unbounded));
  EXPECT_FALSE(KvGeSetInterval(segment, KvGeInterval(1, 1))) << "empty";
  const std::shared_ptr<KvGeCurve3d> nurbs = Quadratic({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  // The knots run from 0 to 1, so an interval up to 2 asks for a stretch the curve does not
  // define.
  EXPECT_FALSE(KvGeSetInterval(*nurbs, KvGeInterval(0, 2)));
  EXPECT_NEAR(KvGeParamOnExtension(*nurbs, KvGePoint3d(5, 0, 0)), 1.0, 1e-9) << "a NURBS has no continuation";
}

}  // namespace KVS_UNITY_ID
}  // namespace
