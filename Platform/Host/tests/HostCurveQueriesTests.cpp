// Parameters and points along lines, arcs, circles and lightweight polylines; closest points of ellipses
// and splines; the curves' planes; lengths along lines and arcs and their splits.
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "GeArraySamples.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::Points;
using kvs::testing::host::Doubles;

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

// A line (0, 0) to (4, 0), then a half circle counter-clockwise (bulge 1) about (4, 2) to (4, 4).
AcDbCurve* LineAndHalfCircle() {
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(0, 0));
  polyline->addVertexAt(1, AcGePoint2d(4, 0), 1.0);
  polyline->addVertexAt(2, AcGePoint2d(4, 4));
  return polyline;
}

// A line from (1, 1) to (5, 1); an arc of radius 2 about (0, 0) from 0 to pi/2; a circle of radius 3
// about (1, 2, 3); the polyline above (vertex i at parameter i, the arc's parameter by angle).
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
      {"polyline", LineAndHalfCircle, 0.0, 2.0, {0, 0, 0}, {4, 4, 0}, 1.5, {6, 2, 0}, {0, 2 * kPi, 0}, {7, 2, 3},
       {6, 2, 0}, {-3, 1, 0}, {0, 0, 0}, {-3, 0, 0}},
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

// Ellipses and splines answer their closest points only.
TEST(CurveQueries, ClosestPointsOfEllipsesAndSplines) {
  AcDbEllipse ellipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5);
  AcDbEllipse quarter(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5, 0.0, kPi / 2);
  // From the angle pi/4 to 3 pi/4 off the major axis: its ends lie on the diagonals, at x^2 = 16/5.
  AcDbEllipse offAxes(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5, kPi / 4, 3 * kPi / 4);
  const double diagonal = std::sqrt(16.0 / 5);
  AcDbSpline straight(1, false, false, false, Points({AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)}),
                      Doubles({0, 0, 1, 1}), AcGeDoubleArray());
  AcDbSpline fitted(Points({AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0), AcGePoint3d(10, 0, 0)}));
  struct Row {
    const char* name;
    const AcDbCurve& curve;
    AcGePoint3d given;
    bool extend;
    AcGePoint3d closest;
  } rows[] = {
      {"ellipse, beside its major vertex", ellipse, {10, 0, 3}, false, {4, 0, 0}},
      {"ellipse, above its minor vertex", ellipse, {0, 9, 0}, false, {0, 2, 0}},
      {"ellipse, a point on the curve", ellipse, {4 * std::cos(1.0), 2 * std::sin(1.0), 0}, false,
       {4 * std::cos(1.0), 2 * std::sin(1.0), 0}},
      {"quarter, past its ends: the nearer end", quarter, {-10, 0, 0}, false, {0, 2, 0}},
      {"quarter extended: the whole ellipse", quarter, {-10, 0, 0}, true, {-4, 0, 0}},
      {"arc off the axes, past its start: the end on the diagonal", offAxes, {10, 0, 0}, false,
       {diagonal, diagonal, 0}},
      {"line spline, inside", straight, {3, 5, 0}, false, {3, 0, 0}},
      {"line spline, past its end", straight, {12, 1, 0}, false, {10, 0, 0}},
      {"fit spline, above a fit point", fitted, {5, 5, 3}, false, {5, 5, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcGePoint3d point;
    ASSERT_EQ(row.curve.getClosestPointTo(row.given, point, row.extend), Acad::eOk);
    EXPECT_LT(point.distanceTo(row.closest), 1e-6) << Text(point);
  }
  // A spline without a curve, and the queries other than the closest point, are not applicable.
  AcDbSpline empty;
  AcGePoint3d point(7, 7, 7);
  EXPECT_EQ(empty.getClosestPointTo(AcGePoint3d(), point), Acad::eNotApplicable);
  EXPECT_EQ(point, AcGePoint3d(7, 7, 7));
  double param = 0;
  EXPECT_EQ(ellipse.getStartParam(param), Acad::eNotApplicable);
}

// The planes curves lie in: a line along one line, the round curves and polylines in the plane of
// their normal, a spline in the plane its points span, when they do.
TEST(CurveQueries, Planes) {
  const AcGeVector3d tilted = AcGeVector3d(0, 1, 1).normal();
  AcDbPolyline polyline;
  polyline.addVertexAt(0, AcGePoint2d(0, 0));
  polyline.addVertexAt(1, AcGePoint2d(1, 0));
  polyline.setNormal(tilted);
  polyline.setElevation(2);
  AcDbSpline skew(Points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0),
                                    AcGePoint3d(1, 1, 1)}));
  AcDbSpline flat(Points({AcGePoint3d(0, 0, 5), AcGePoint3d(1, 0, 5), AcGePoint3d(1, 1, 5)}));
  AcDbSpline straight(Points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1), AcGePoint3d(2, 2, 2)}));
  const AcDbLine line(AcGePoint3d(1, 1, 1), AcGePoint3d(4, 1, 1));
  const AcDbArc arc(AcGePoint3d(1, 2, 3), tilted, 2.0, 0, 1);
  struct Row {
    const char* name;
    const AcDbCurve& curve;
    AcDb::Planarity planarity;
    AcGePoint3d onPlane;
    AcGeVector3d normal;  // up to its sign; zero: not checked
  } rows[] = {
      {"line", line, AcDb::kLinear, {2, 1, 1}, {0, 0, 1}},
      {"arc", arc, AcDb::kPlanar, {1, 2, 3}, tilted},
      {"polyline at its elevation", polyline, AcDb::kPlanar, AcGePoint3d::kOrigin + tilted * 2, tilted},
      {"flat spline", flat, AcDb::kPlanar, {7, 7, 5}, {0, 0, 1}},
      {"straight spline", straight, AcDb::kLinear, {3, 3, 3}, {}},
      {"skew spline", skew, AcDb::kNonPlanar, {0, 0, 0}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    ASSERT_EQ(row.curve.getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, row.planarity);
    EXPECT_EQ(row.curve.isPlanar(), row.planarity != AcDb::kNonPlanar);
    if (row.planarity == AcDb::kNonPlanar) continue;
    EXPECT_LT(plane.distanceTo(row.onPlane), 1e-9);
    if (!row.normal.isZeroLength()) {
      EXPECT_NEAR(std::fabs(plane.normal().dotProduct(row.normal)), 1.0, 1e-9);
    }
  }
}

// Lengths along a line and an arc (one through the zero angle) at parameters and back; values outside
// the curve are refused and leave the out value alone; other curves do not answer.
TEST(CurveQueries, LengthsAtParameters) {
  const AcDbLine line(AcGePoint3d(1, 1, 0), AcGePoint3d(5, 4, 0));
  const AcDbArc arc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0, 1.5 * kPi, 0.5 * kPi);
  struct Row {
    const char* name;
    const AcDbCurve& curve;
    double param, dist;    // a parameter inside the curve and the length to it
    double endParam, length;
  } rows[] = {
      {"line", line, 2.5, 2.5, 5.0, 5.0},
      {"arc through zero", arc, 2 * kPi + 0.25, (0.5 * kPi + 0.25) * 2, 2.5 * kPi, 2 * kPi},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double value = -1;
    ASSERT_EQ(row.curve.getDistAtParam(row.param, value), Acad::eOk);
    EXPECT_NEAR(value, row.dist, 1e-12);
    ASSERT_EQ(row.curve.getParamAtDist(row.dist, value), Acad::eOk);
    EXPECT_NEAR(value, row.param, 1e-12);
    ASSERT_EQ(row.curve.getDistAtParam(row.endParam, value), Acad::eOk);
    EXPECT_NEAR(value, row.length, 1e-12);
    value = 77;
    EXPECT_EQ(row.curve.getDistAtParam(row.endParam + 0.1, value), Acad::eInvalidInput);
    EXPECT_EQ(row.curve.getParamAtDist(-0.1, value), Acad::eInvalidInput);
    EXPECT_EQ(row.curve.getParamAtDist(row.length + 0.1, value), Acad::eInvalidInput);
    EXPECT_EQ(row.curve.getParamAtDist(std::nan(""), value), Acad::eInvalidInput);
    EXPECT_EQ(value, 77);
  }
  const AcDbCircle circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
  double value = 0;
  EXPECT_EQ(circle.getDistAtParam(1.0, value), Acad::eNotApplicable);
  EXPECT_EQ(circle.getParamAtDist(1.0, value), Acad::eNotApplicable);
}

// Splitting lines and arcs into new curves owned by the caller, by parameters or by points.
class CurveSplitTest : public ::testing::Test {
 protected:
  // Each piece's start and end point, checked to be of the curve's class with its properties; the
  // pieces are deleted.
  static std::vector<std::pair<AcGePoint3d, AcGePoint3d>> Take(const AcDbCurve& curve, AcDbVoidPtrArray& pieces) {
    std::vector<std::pair<AcGePoint3d, AcGePoint3d>> ends;
    for (void* item : pieces.items()) {
      std::unique_ptr<AcDbCurve> piece(static_cast<AcDbCurve*>(item));
      EXPECT_EQ(piece->isA(), curve.isA());
      EXPECT_EQ(piece->colorIndex(), curve.colorIndex());
      EXPECT_EQ(piece->lineWeight(), curve.lineWeight());
      EXPECT_TRUE(piece->objectId().isNull());
      AcGePoint3d start, end;
      EXPECT_EQ(piece->getStartPoint(start), Acad::eOk);
      EXPECT_EQ(piece->getEndPoint(end), Acad::eOk);
      ends.emplace_back(start, end);
    }
    pieces.removeAll();
    return ends;
  }
};

TEST_F(CurveSplitTest, PiecesBetweenTheCuts) {
  AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
  line.setColorIndex(3);
  line.setLineWeight(AcDb::kLnWt050);
  AcDbArc arc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0, 1.5 * kPi, 0.5 * kPi);
  arc.setColorIndex(5);
  using Ends = std::vector<std::pair<AcGePoint3d, AcGePoint3d>>;
  const AcGePoint3d p0(0, 0, 0), p2(2, 0, 0), p5(5, 0, 0), p10(10, 0, 0);
  struct Row {
    const char* name;
    const AcDbCurve& curve;
    AcGeDoubleArray params;
    Ends pieces;
  } rows[] = {
      {"line at two parameters", line, Doubles({2, 5}), {{p0, p2}, {p2, p5}, {p5, p10}}},
      {"line: ends and a repeat cut nothing", line, Doubles({0, 5, 5 + 1e-9, 10}), {{p0, p5}, {p5, p10}}},
      {"line at its start only: one whole piece", line, Doubles({0}), {{p0, p10}}},
      {"arc through zero, cut at zero and at pi/4", arc, Doubles({2 * kPi, 2.25 * kPi}),
       {{{0, -2, 0}, {2, 0, 0}}, {{2, 0, 0}, {std::sqrt(2.0), std::sqrt(2.0), 0}},
        {{std::sqrt(2.0), std::sqrt(2.0), 0}, {0, 2, 0}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(row.curve.getSplitCurves(row.params, pieces), Acad::eOk);
    const Ends ends = Take(row.curve, pieces);
    ASSERT_EQ(ends.size(), row.pieces.size());
    for (std::size_t i = 0; i < ends.size(); ++i) {
      EXPECT_TRUE(Near(ends[i].first, row.pieces[i].first)) << i << ": " << Text(ends[i].first);
      EXPECT_TRUE(Near(ends[i].second, row.pieces[i].second)) << i << ": " << Text(ends[i].second);
    }
  }

  // By points, in any order: their parameters sorted.
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(line.getSplitCurves(Points({p5, p2}), pieces), Acad::eOk);
  EXPECT_EQ(Take(line, pieces).size(), 3u);
}

TEST_F(CurveSplitTest, RefusedListsAppendNothing) {
  const AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
  const AcDbArc arc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0, 0.0, kPi);
  struct Row {
    const char* name;
    const AcDbCurve& curve;
    AcGeDoubleArray params;
    Acad::ErrorStatus status;
  } rows[] = {
      {"descending", line, Doubles({5, 2}), Acad::eInvalidInput},
      {"past the end", line, Doubles({2, 10.5}), Acad::eInvalidInput},
      {"before the start", arc, Doubles({-0.1}), Acad::eInvalidInput},
      {"not a number", arc, Doubles({1, std::nan("")}), Acad::eInvalidInput},
      {"empty", line, AcGeDoubleArray(), Acad::eOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(row.curve.getSplitCurves(row.params, pieces), row.status);
    EXPECT_TRUE(pieces.isEmpty());
  }
  AcDbVoidPtrArray pieces;
  EXPECT_EQ(line.getSplitCurves(Points({AcGePoint3d(5, 1, 0)}), pieces), Acad::eInvalidInput);
  const AcDbCircle circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
  EXPECT_EQ(circle.getSplitCurves(Doubles({1}), pieces), Acad::eNotApplicable);
  const AcDbEllipse ellipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5);
  EXPECT_EQ(ellipse.getSplitCurves(Points({AcGePoint3d(4, 0, 0)}), pieces), Acad::eNotApplicable);
  EXPECT_TRUE(pieces.isEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
