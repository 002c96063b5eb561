// The 3D curves' parameter intervals and sampling at a largest distance, through the curve base.
#include <Host/AcGeCurves.h>
#include <Host/AcGeNurbCurve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {
namespace KVS_UNITY_ID {

constexpr double kHalfPi = std::numbers::pi / 2;

// Every sample on the curve, the ends where asked, and no chord further than eps from the curve (its
// midpoint's distance, which bounds an arc's sagitta from below at the middle).
void ExpectSampled(const AcGeCurve3d& curve, double from, double to, double eps, int atLeast, int atMost) {
  AcGePoint3dArray points;
  AcGeDoubleArray params;
  ASSERT_EQ(curve.getSamplePoints(from, to, eps, points, params), Acad::eOk);
  ASSERT_EQ(points.length(), params.length());
  EXPECT_GE(points.length(), atLeast);
  EXPECT_LE(points.length(), atMost);
  EXPECT_EQ(params[0], from);
  EXPECT_EQ(params[params.length() - 1], to);
  for (int i = 0; i < points.length(); ++i) {
    EXPECT_LT(curve.distanceTo(points[i]), 1e-6);
    if (i + 1 < points.length()) {
      const AcGePoint3d middle = curve.evalPoint((params[i] + params[i + 1]) / 2);
      const AcGePoint3d chord = points[i] + (points[i + 1] - points[i]) / 2;
      EXPECT_LE(middle.distanceTo(chord), eps + 1e-12);
    }
  }
}

TEST(CurveSampling, IntervalsAndSamplesOfEachKind) {
  const AcGeLineSeg3d segment(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0));
  const AcGeCircArc3d circle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 10.0);
  const AcGeCircArc3d quarter(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 2.0, 0.0,
                              kHalfPi);
  const AcGeEllipArc3d ellipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis, AcGeVector3d::kYAxis, 5.0, 1.0);
  struct Row {
    const char* name;
    const AcGeCurve3d* curve;
    double lower, upper;
    double eps;
    int atLeast, atMost;
  } rows[] = {
      {"segment", &segment, 0.0, 1.0, 0.01, 2, 2},
      {"circle", &circle, 0.0, 2 * std::numbers::pi, 0.1, 20, 30},
      {"circle, coarse", &circle, 0.0, 2 * std::numbers::pi, 50.0, 3, 3},
      {"quarter", &quarter, 0.0, kHalfPi, 0.001, 10, 40},
      {"ellipse", &ellipse, 0.0, 2 * std::numbers::pi, 0.05, 20, 60},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcGeInterval interval(1e-12);
    row.curve->getInterval(interval);
    ASSERT_TRUE(interval.isBounded());
    EXPECT_NEAR(interval.lowerBound(), row.lower, 1e-12);
    EXPECT_NEAR(interval.upperBound(), row.upper, 1e-12);
    EXPECT_EQ(interval.tolerance(), 1e-12);
    ExpectSampled(*row.curve, row.lower, row.upper, row.eps, row.atLeast, row.atMost);
  }
  // A line has no interval; any finite range gives its two ends.
  const AcGeLine3d line(AcGePoint3d(0, 0, 0), AcGeVector3d::kYAxis);
  AcGeInterval open;
  line.getInterval(open);
  EXPECT_FALSE(open.isBounded());
  ExpectSampled(line, -3.0, 5.0, 1.0, 2, 2);
  // The NURBS curve's own forms serve through the base.
  AcGePoint3dArray fit;
  fit.append(AcGePoint3d(0, 0, 0));
  fit.append(AcGePoint3d(1, 1, 0));
  fit.append(AcGePoint3d(2, 0, 0));
  const AcGeNurbCurve3d spline(fit, AcGeVector3d(), AcGeVector3d(), false, false);
  const AcGeCurve3d& base = spline;
  AcGeInterval splineInterval;
  base.getInterval(splineInterval);
  ASSERT_TRUE(splineInterval.isBounded());
  AcGePoint3dArray points;
  AcGeDoubleArray params;
  EXPECT_EQ(
      base.getSamplePoints(splineInterval.lowerBound(), splineInterval.upperBound(), 0.01, points, params),
      Acad::eOk);
  EXPECT_GT(points.length(), 2);
}

// Refused: no positive finite distance, a parameter outside the interval or not finite; the arrays
// keep what they held. A tiny distance is bounded in steps.
TEST(CurveSampling, RefusalsAndTheStepBound) {
  const AcGeCircArc3d arc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 1.0, 0.0, 1.0);
  struct Row {
    double from, to, eps;
  } rows[] = {{0.0, 1.0, 0.0},  {0.0, 1.0, -1.0}, {0.0, 1.0, std::nan("")},
              {-0.5, 1.0, 0.1}, {0.0, 1.5, 0.1},  {0.0, INFINITY, 0.1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + " " + std::to_string(row.to) + " " + std::to_string(row.eps));
    AcGePoint3dArray points;
    points.append(AcGePoint3d(7, 7, 7));
    AcGeDoubleArray params;
    EXPECT_EQ(arc.getSamplePoints(row.from, row.to, row.eps, points, params), Acad::eInvalidInput);
    EXPECT_EQ(points.length(), 1);
    EXPECT_EQ(params.length(), 0);
  }
  AcGePoint3dArray points;
  AcGeDoubleArray params;
  ASSERT_EQ(arc.getSamplePoints(0.0, 1.0, 1e-300, points, params), Acad::eOk);
  EXPECT_EQ(points.length(), 100001);
}

}  // namespace KVS_UNITY_ID
}  // namespace
