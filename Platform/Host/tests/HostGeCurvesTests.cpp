// The host's 2D and 3D curves: kinds, arcs from a bulge and their sense, three-point arcs, and NURBS
// curves held as fit data or definition.
#include <Host/AcGeCurves.h>
#include <Host/AcGeNurbCurve.h>
#include <Host/AcGeNurbSurface.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;

TEST(AcGeCurves, KindsFollowTheSharedNumbers) {
  const std::unique_ptr<AcGeEntity2d> curves[] = {
      std::make_unique<AcGeLineSeg2d>(), std::make_unique<AcGeCircArc2d>(), std::make_unique<AcGeEllipArc2d>(),
      std::make_unique<AcGeNurbCurve2d>()};
  const AcGe::EntityId kinds[] = {AcGe::kLineSeg2d, AcGe::kCircArc2d, AcGe::kEllipArc2d, AcGe::kNurbCurve2d};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(curves[i]->type(), kinds[i]);
    EXPECT_TRUE(curves[i]->isKindOf(AcGe::kCurve2d));
    std::unique_ptr<AcGeEntity2d> copy(curves[i]->copy());
    EXPECT_EQ(copy->type(), kinds[i]);
  }
  EXPECT_TRUE(AcGeNurbCurve2d().isKindOf(AcGe::kSplineEnt2d));
  EXPECT_TRUE(AcGeLineSeg2d().isKindOf(AcGe::kLinearEnt2d));
  EXPECT_EQ(AcGeNurbCurve3d().type(), 42);
  EXPECT_EQ(AcGeCircArc3d().type(), 11);
}

// An arc from a bulge runs from its start point to its end point, on the side the bulge's sign says.
TEST(AcGeCircArc2d, FromBulgeKeepsItsEndsAndSense) {
  struct Case {
    AcGePoint2d start, end;
    double bulge;
    bool clockwise;
    AcGePoint2d center;
    double radius;
    AcGePoint2d middle;  // the arc's point halfway
  };
  const Case cases[] = {
      {{1, 0}, {-1, 0}, 1.0, false, {0, 0}, 1.0, {0, 1}},                // half circle, counter-clockwise
      {{1, 0}, {-1, 0}, -1.0, true, {0, 0}, 1.0, {0, -1}},               // the other half
      {{0, 0}, {2, 0}, std::tan(kPi / 8), false, {1, 1}, std::sqrt(2.0), {1, 1 - std::sqrt(2.0)}},  // quarter
      {{0, 0}, {2, 0}, -3.0, true, {1, 4.0 / 3.0}, 5.0 / 3.0, {1, 3}},  // more than half, clockwise
  };
  for (const Case& c : cases) {
    const AcGeCircArc2d arc(c.start, c.end, c.bulge);
    SCOPED_TRACE(c.bulge);
    EXPECT_EQ(arc.isClockWise(), c.clockwise);
    EXPECT_TRUE(arc.center().isEqualTo(c.center, AcGeTol()));
    EXPECT_NEAR(arc.radius(), c.radius, 1e-12);
    EXPECT_NEAR(arc.startPoint().distanceTo(c.start), 0.0, 1e-12);
    EXPECT_NEAR(arc.endPoint().distanceTo(c.end), 0.0, 1e-12);
    EXPECT_NEAR(arc.evalPoint((arc.startAng() + arc.endAng()) / 2).distanceTo(c.middle), 0.0, 1e-12);
    EXPECT_NEAR(arc.endAng() - arc.startAng(), 4 * std::atan(std::fabs(c.bulge)), 1e-12);
  }
  // A bulge of 0, or ends that coincide, leave the arc as it was.
  AcGeCircArc2d arc(AcGePoint2d(5, 5), 2.0);
  arc.set(AcGePoint2d(0, 0), AcGePoint2d(1, 0), 0.0);
  arc.set(AcGePoint2d(1, 0), AcGePoint2d(1, 0), 1.0);
  EXPECT_TRUE(arc.center().isEqualTo(AcGePoint2d(5, 5)));
}

TEST(AcGeCircArc2d, ThroughThreePointsTakesTheirSense) {
  const AcGeCircArc2d ccw(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(-1, 0));
  EXPECT_FALSE(ccw.isClockWise());
  const AcGeCircArc2d cw(AcGePoint2d(1, 0), AcGePoint2d(0, -1), AcGePoint2d(-1, 0));
  EXPECT_TRUE(cw.isClockWise());
  for (const AcGeCircArc2d* arc : {&ccw, &cw}) {
    EXPECT_NEAR(arc->radius(), 1.0, 1e-12);
    EXPECT_NEAR(arc->endPoint().distanceTo(AcGePoint2d(-1, 0)), 0.0, 1e-12);
  }
  EXPECT_NEAR(cw.evalPoint(kPi / 2).distanceTo(AcGePoint2d(0, -1)), 0.0, 1e-12);
  AcGeCircArc2d collinear(AcGePoint2d(0, 0), AcGePoint2d(1, 1), AcGePoint2d(2, 2));
  EXPECT_EQ(collinear.radius(), 0.0);
}

TEST(AcGeNurbCurve2d, FitDataAndDefinitionReplaceEachOther) {
  AcGePoint2dArray fit;
  for (const AcGePoint2d& p : {AcGePoint2d(0, 0), AcGePoint2d(1, 1), AcGePoint2d(2, 0)}) fit.append(p);
  AcGeTol tol;
  tol.setEqualPoint(1e-4);
  AcGeNurbCurve2d curve(fit, AcGeVector2d(1, 0), AcGeVector2d(0, -1), true, false, tol);
  AcGePoint2dArray fitOut;
  AcGeTol tolOut;
  bool tangents = false;
  AcGeVector2d start, end;
  int degree = 0;
  ASSERT_EQ(curve.getFitData(fitOut, degree, tolOut, tangents, start, end), Acad::eOk);
  EXPECT_EQ(degree, 3);
  EXPECT_EQ(fitOut.length(), 3);
  EXPECT_DOUBLE_EQ(tolOut.equalPoint(), 1e-4);
  EXPECT_TRUE(tangents);
  EXPECT_TRUE(end.isEqualTo(AcGeVector2d(0, -1)));
  EXPECT_FALSE(curve.isClosed());

  // A definition purges the fit data and round-trips through getDefinitionData.
  const std::array<double, 7> knots{0, 0, 0, 0.5, 1, 1, 1};
  AcGePoint2dArray points;
  AcGeDoubleArray weights;
  for (int i = 0; i < 4; ++i) {
    points.append(AcGePoint2d(i, i % 2));
    weights.append(1.0 + i);
  }
  curve.set(2, AcGeKnotVector(7, knots.data(), 1e-6), points, weights, false);
  EXPECT_EQ(curve.getFitData(fitOut, tolOut, tangents, start, end), Acad::eNotApplicable);
  bool rational = false, periodic = true;
  AcGeKnotVector knotsOut;
  AcGePoint2dArray pointsOut;
  AcGeDoubleArray weightsOut;
  curve.getDefinitionData(degree, rational, periodic, knotsOut, pointsOut, weightsOut);
  EXPECT_EQ(degree, 2);
  EXPECT_TRUE(rational);
  EXPECT_FALSE(periodic);
  EXPECT_TRUE(knotsOut.isEqualTo(AcGeKnotVector(7, knots.data())));
  EXPECT_DOUBLE_EQ(knotsOut.tolerance(), 1e-6);
  EXPECT_EQ(pointsOut, points);
  EXPECT_EQ(weightsOut, weights);
  EXPECT_TRUE(curve.evalPoint(0.0).isEqualTo(AcGePoint2d(0, 0)));
  EXPECT_TRUE(curve.evalPoint(1.0).isEqualTo(AcGePoint2d(3, 1)));

  // makeClosed ends the clamped curve where it starts and keeps the counts consistent.
  curve.makeClosed();
  EXPECT_TRUE(curve.isClosed());
  EXPECT_EQ(curve.numControlPoints(), 5);
  EXPECT_EQ(curve.numKnots(), 8);
  EXPECT_EQ(curve.numWeights(), 5);
  EXPECT_TRUE(curve.hasCompleteDefinition());
  // Setting fit data again replaces the definition by one computed from the fit data.
  curve.setFitData(fit, 2);
  EXPECT_TRUE(curve.hasFitData());
  EXPECT_FALSE(curve.isRational());
  EXPECT_EQ(curve.degree(), 2);
  EXPECT_EQ(curve.numControlPoints(), 3);
  for (const AcGePoint2d& p : fit.items()) EXPECT_LT(curve.closestPointTo(p).distanceTo(p), 1e-9);
}

// A periodic spline whose knots are not clamped (one more than its control points), cut at the middle
// of its interval and joined again: the clamped form of the same closed curve.
TEST(AcGeNurbCurve3d, NotClampedKnotsSplitAndJoinIntoTheClampedForm) {
  AcGePoint3dArray points;
  for (int i = 0; i < 5; ++i) points.append(AcGePoint3d(std::cos(i * 2 * kPi / 5), std::sin(i * 2 * kPi / 5), 0.0));
  const std::array<double, 6> knots{0, 1, 2, 3, 4, 5};
  const AcGeNurbCurve3d periodic(3, AcGeKnotVector(6, knots.data(), AcGeKnotVector::kGlobalTolerance), points, true);
  ASSERT_TRUE(periodic.hasCompleteDefinition());
  EXPECT_TRUE(periodic.isClosed());
  AcGeInterval interval;
  periodic.getInterval(interval);
  ASSERT_TRUE(interval.isBounded());
  EXPECT_EQ(interval.upperBound(), 5.0);

  AcGeNurbCurve3d* first = nullptr;
  AcGeNurbCurve3d* second = nullptr;
  periodic.getSplitCurves((interval.lowerBound() + interval.upperBound()) / 2, first, second);
  ASSERT_TRUE(first && second);
  const std::unique_ptr<AcGeNurbCurve3d> head(first), tail(second);
  Acad::ErrorStatus status = Acad::eNotImplementedYet;
  head->joinWith(*tail, &status);
  ASSERT_EQ(status, Acad::eOk);
  EXPECT_EQ(head->numKnots(), head->numControlPoints() + 4);
  EXPECT_EQ(head->knotAt(0), head->knotAt(3));
  EXPECT_TRUE(head->isClosed());
  for (int i = 0; i <= 20; ++i) {
    const AcGePoint3d p = periodic.evalPoint(interval.lowerBound() + interval.length() * i / 20);
    EXPECT_LT(head->closestPointTo(p).distanceTo(p), 1e-9) << i;
  }
  // A split outside the interval gives nothing; a join of curves apart changes nothing.
  periodic.getSplitCurves(7.0, first, second);
  EXPECT_TRUE(first == nullptr && second == nullptr);
  AcGeNurbCurve3d apart(1, AcGeKnotVector(4, std::array<double, 4>{0, 0, 1, 1}.data()),
                        [] {
                          AcGePoint3dArray line;
                          line.append(AcGePoint3d(5, 5, 5));
                          line.append(AcGePoint3d(6, 5, 5));
                          return line;
                        }());
  const int joined = head->numControlPoints();
  head->joinWith(apart, &status);
  EXPECT_EQ(status, Acad::eNotApplicable);
  EXPECT_EQ(head->numControlPoints(), joined);

  // Sampling refuses a deviation not above 0.
  AcGePoint3dArray sampled;
  AcGeDoubleArray params;
  EXPECT_EQ(periodic.getSamplePoints(0.0, 5.0, 0.0, sampled, params), Acad::eInvalidInput);
  EXPECT_EQ(periodic.getSamplePoints(0.0, 5.0, 1e-3, sampled, params), Acad::eOk);
  EXPECT_EQ(sampled.length(), params.length());
  // The pieces' lengths add up to the whole.
  AcGeInterval piece;
  tail->getInterval(piece);
  EXPECT_NEAR(periodic.length(2.5, 5.0), tail->length(piece.lowerBound(), piece.upperBound()), 1e-9);
}

TEST(AcGeNurbSurface, HeldAsDataUnderKindFortyNine) {
  AcGePoint3dArray grid;
  for (int i = 0; i < 4; ++i) grid.append(AcGePoint3d(i % 2, i / 2, 0));
  const std::array<double, 4> knots{0, 0, 1, 1};
  AcGeNurbSurface surface;
  EXPECT_EQ(surface.set(1, 1, 0, 0, 2, 2, grid, AcGeDoubleArray(), AcGeKnotVector(4, knots.data()),
                        AcGeKnotVector(4, knots.data())),
            Acad::eOk);
  EXPECT_EQ(surface.type(), 49);
  EXPECT_TRUE(surface.isKindOf(AcGe::kEntity3d));
  EXPECT_FALSE(surface.isNormalReversed());
  surface.reverseNormal();
  EXPECT_TRUE(surface.isNormalReversed());
  EXPECT_EQ(surface.set(1, 1, 0, 0, 3, 2, grid, AcGeDoubleArray(), AcGeKnotVector(4, knots.data()),
                        AcGeKnotVector(4, knots.data())),
            Acad::eInvalidInput);
}

}  // namespace KVS_UNITY_ID
}  // namespace
