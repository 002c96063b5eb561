// Parameters and points along lines, arcs and circles.
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

std::string Text(const AcGePoint3d& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}
bool Near(const AcGePoint3d& a, const AcGePoint3d& b) { return a.distanceTo(b) < 1e-9; }
bool Near(const AcGeVector3d& a, const AcGeVector3d& b) { return (a - b).length() < 1e-9; }

struct CurveCase {
  const char* name;
  std::function<AcDbCurve*()> make;
  double startParam, endParam;
  AcGePoint3d startPoint, endPoint;
  double midParam;         // a parameter inside the curve
  AcGePoint3d midPoint;    // the point at it
  AcGeVector3d midDeriv;   // the first derivative there
  AcGePoint3d inside;      // a point off the curve whose closest point lies inside it
  AcGePoint3d insideFoot;  // that closest point
  AcGePoint3d beyond;      // a point past an end (the circle: on its axis)
  AcGePoint3d clamped;     // its closest point on the curve
  AcGePoint3d extended;    // its closest point on the extended curve
};

// A line from (1, 1) to (5, 1); an arc of radius 2 about (0, 0) from 0 to pi/2; a circle of radius 3
// about (1, 2, 3).
std::vector<CurveCase> Cases() {
  return {
      {"line", [] { return new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(5, 1, 0)); }, 0.0, 4.0, {1, 1, 0},
       {5, 1, 0}, 1.5, {2.5, 1, 0}, {1, 0, 0}, {3, 7, 2}, {3, 1, 0}, {9, 2, 0}, {5, 1, 0}, {9, 1, 0}},
      {"arc", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0, 0.0, kPi / 2); }, 0.0,
       kPi / 2, {2, 0, 0}, {0, 2, 0}, kPi / 4, {std::sqrt(2.0), std::sqrt(2.0), 0},
       {-std::sqrt(2.0), std::sqrt(2.0), 0}, {5, 5, 1}, {std::sqrt(2.0), std::sqrt(2.0), 0}, {-1, -3, 0},
       {2, 0, 0}, {-2 / std::sqrt(10.0), -6 / std::sqrt(10.0), 0}},
      {"circle", [] { return new AcDbCircle(AcGePoint3d(1, 2, 3), AcGeVector3d::kZAxis, 3.0); }, 0.0, 2 * kPi,
       {4, 2, 3}, {4, 2, 3}, kPi, {-2, 2, 3}, {0, -3, 0}, {1, 10, 7}, {1, 5, 3}, {1, 2, 9}, {4, 2, 3}, {4, 2, 3}},
  };
}

TEST(CurveQueries, ParametersPointsDerivativesAndClosestPoints) {
  for (const CurveCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AcDbCurve> curve(c.make());
    double start = -1, end = -1;
    ASSERT_EQ(curve->getStartParam(start), Acad::eOk);
    ASSERT_EQ(curve->getEndParam(end), Acad::eOk);
    EXPECT_NEAR(start, c.startParam, 1e-12);
    EXPECT_NEAR(end, c.endParam, 1e-12);
    AcGePoint3d point;
    ASSERT_EQ(curve->getStartPoint(point), Acad::eOk);
    EXPECT_TRUE(Near(point, c.startPoint)) << Text(point);
    ASSERT_EQ(curve->getEndPoint(point), Acad::eOk);
    EXPECT_TRUE(Near(point, c.endPoint)) << Text(point);

    // Point at a parameter and back.
    ASSERT_EQ(curve->getPointAtParam(c.midParam, point), Acad::eOk);
    EXPECT_TRUE(Near(point, c.midPoint)) << Text(point);
    double param = -1;
    ASSERT_EQ(curve->getParamAtPoint(point, param), Acad::eOk);
    EXPECT_NEAR(param, c.midParam, 1e-9);
    ASSERT_EQ(curve->getParamAtPoint(c.endPoint, param), Acad::eOk);
    EXPECT_NEAR(param, c.endParam == 2 * kPi ? 0.0 : c.endParam, 1e-9);  // a circle's end is its start
    AcGeVector3d deriv;
    ASSERT_EQ(curve->getFirstDeriv(c.midParam, deriv), Acad::eOk);
    EXPECT_TRUE(Near(deriv, c.midDeriv));
    deriv = AcGeVector3d();
    ASSERT_EQ(curve->getFirstDeriv(c.midPoint, deriv), Acad::eOk);
    EXPECT_TRUE(Near(deriv, c.midDeriv));

    // Closest points: inside, beyond the ends (clamped) and on the extended curve.
    ASSERT_EQ(curve->getClosestPointTo(c.inside, point), Acad::eOk);
    EXPECT_TRUE(Near(point, c.insideFoot)) << Text(point);
    ASSERT_EQ(curve->getClosestPointTo(c.beyond, point), Acad::eOk);
    EXPECT_TRUE(Near(point, c.clamped)) << Text(point);
    ASSERT_EQ(curve->getClosestPointTo(c.beyond, point, Adesk::kTrue), Acad::eOk);
    EXPECT_TRUE(Near(point, c.extended)) << Text(point);

    // Refused: parameters outside the range, points off the curve, values that are not numbers.
    point = AcGePoint3d(77, 77, 77);
    param = 77;
    EXPECT_EQ(curve->getPointAtParam(c.endParam + 0.1, point), Acad::eInvalidInput);
    EXPECT_EQ(curve->getPointAtParam(c.startParam - 0.1, point), Acad::eInvalidInput);
    EXPECT_EQ(curve->getPointAtParam(std::nan(""), point), Acad::eInvalidInput);
    EXPECT_EQ(curve->getFirstDeriv(c.endParam + 0.1, deriv), Acad::eInvalidInput);
    EXPECT_EQ(curve->getParamAtPoint(c.inside, param), Acad::eInvalidInput);
    EXPECT_EQ(curve->getParamAtPoint(c.beyond, param), Acad::eInvalidInput);
    EXPECT_EQ(point, AcGePoint3d(77, 77, 77));
    EXPECT_EQ(param, 77);
  }
}

// An arc through the zero angle: its parameters run on past 2 pi, and a point just before its start
// (within the tolerance) takes the start.
TEST(CurveQueries, ArcThroughTheWrap) {
  AcDbArc arc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0, 1.5 * kPi, 0.5 * kPi);
  double start = 0, end = 0, param = 0;
  ASSERT_EQ(arc.getStartParam(start), Acad::eOk);
  ASSERT_EQ(arc.getEndParam(end), Acad::eOk);
  EXPECT_NEAR(start, 1.5 * kPi, 1e-12);
  EXPECT_NEAR(end, 2.5 * kPi, 1e-12);
  ASSERT_EQ(arc.getParamAtPoint(AcGePoint3d(1, 0, 0), param), Acad::eOk);
  EXPECT_NEAR(param, 2 * kPi, 1e-12);
  ASSERT_EQ(arc.getParamAtPoint(AcGePoint3d(-std::sin(1e-9), -std::cos(1e-9), 0), param), Acad::eOk);
  EXPECT_NEAR(param, 1.5 * kPi, 1e-12);
  AcGePoint3d point;
  ASSERT_EQ(arc.getClosestPointTo(AcGePoint3d(-5, 0.5, 0), point), Acad::eOk);
  EXPECT_TRUE(Near(point, AcGePoint3d(0, 1, 0))) << Text(point);
}

// Other curves do not answer yet.
TEST(CurveQueries, OtherCurvesAreNotApplicable) {
  AcDbEllipse ellipse;
  double param = 0;
  AcGePoint3d point;
  EXPECT_EQ(ellipse.getStartParam(param), Acad::eNotApplicable);
  EXPECT_EQ(ellipse.getClosestPointTo(AcGePoint3d(), point), Acad::eNotApplicable);
}

}  // namespace
