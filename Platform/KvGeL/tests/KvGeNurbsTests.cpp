// The platform's NURBS values on GeoCore: fit data giving control data, operations through the value,
// and the NURBS surface's kind.
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGeSurfaces.h>
#include <gtest/gtest.h>

#include <memory>

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::GeNurbsStatus;

// Checks NURBS curves and surfaces through their classes and through the data object that value()
// gives access to. A curve receives only a degree and fit data, and has to derive knots and
// control points that pass through the fit points and move with a transform. A periodic curve is
// then built from explicit data. The surface test loads one good definition, then tries bad ones
// and reads the status each returns, and finally copies the surface.
TEST(KvGeNurbCurve3d, FitDataGivesControlData) {
  KvGeNurbCurve3d curve;
  // Sets the degree without knots or points, so the control points counted below must come from
  // the fit data.
  curve.set(3, {}, {});
  const std::vector<KvGePoint3d> fit{KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(2, 0, 0)};
  curve.setFitData(fit, 0.01, true, KvGeVector3d(1, 1, 0), KvGeVector3d(1, -1, 0));
  EXPECT_EQ(curve.degree(), 3);
  EXPECT_GE(curve.numControlPoints(), 4);
  // The knot count is points + degree + 1, which for degree 3 is points + 4.
  EXPECT_EQ(curve.numKnots(), curve.numControlPoints() + 4);
  for (const KvGePoint3d& p : fit) {
    double param = 0;
    KvGePoint3d nearest;
    ASSERT_EQ(curve.value().closestPoint(p, param, nearest), GeNurbsStatus::kOk);
    // Far stricter than the fit tolerance of 0.01: the curve must go through the fit points, not
    // just near them.
    EXPECT_LT(p.distanceTo(nearest), 1e-9);
  }
  // Transforms move the definition with the fit data.
  curve.transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 0, 2)));
  KvGePoint3d start;
  ASSERT_TRUE(curve.hasStartPoint(start));
  EXPECT_TRUE(start.isEqualTo(KvGePoint3d(0, 0, 2)));

  // A periodic curve in the form "not clamped" (n + 1 knots) is closed; its interval is the period.
  const KvGeNurbCurve3d ring(2, {0, 1, 2, 3, 4},
                             {KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0), KvGePoint3d(-1, 0, 0), KvGePoint3d(0, -1, 0)},
                             {}, true);
  KvGeInterval interval;
  ring.getInterval(interval);
  // Four points with five knots from 0 to 4 give a period of 4; a clamped curve of degree 2 would
  // need seven knots.
  EXPECT_EQ(interval.upperBound(), 4.0);
  EXPECT_TRUE(ring.isClosed());
}

TEST(KvGeNurbSurface, IsKindFortyNineHeldAsData) {
  KvGeNurbSurface surface;
  EXPECT_EQ(surface.type(), 49);
  EXPECT_TRUE(surface.isKindOf(KvGe::kNurbSurface));
  EXPECT_TRUE(surface.isKindOf(KvGe::kEntity3d));
  EXPECT_FALSE(surface.isKindOf(KvGe::kNurbCurve3d));
  const std::vector<KvGePoint3d> grid{KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0),
                                      KvGePoint3d(1, 1, 1)};
  // Degree 1 with two points each way needs 2 + 1 + 1 = 4 knots per direction and 2 * 2 = 4
  // points.
  EXPECT_EQ(surface.value().set(1, 1, 0, 0, 2, 2, grid, {}, {0, 0, 1, 1}, {0, 0, 1, 1}), GeNurbsStatus::kOk);
  // Two by three would need six points, and the grid has four.
  EXPECT_EQ(surface.value().set(1, 1, 0, 0, 2, 3, grid, {}, {0, 0, 1, 1}, {0, 0, 1, 1}),
            GeNurbsStatus::kBadControlPoints);
  // Two weights cannot serve four points, while an empty list, as above, is accepted.
  EXPECT_EQ(surface.value().set(1, 1, 0, 0, 2, 2, grid, {1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}), GeNurbsStatus::kBadWeights);
  // The knots fall from 1 back to 0, and they must not decrease.
  EXPECT_EQ(surface.value().set(1, 1, 0, 0, 2, 2, grid, {}, {0, 1, 0, 1}, {0, 0, 1, 1}), GeNurbsStatus::kBadKnots);
  surface.reverseNormal();
  const std::unique_ptr<KvGeSurface> copy(surface.copy());
  // The cast is unchecked and relies on copy returning the same class. The reversed flag has to
  // travel with the data.
  EXPECT_TRUE(static_cast<const KvGeNurbSurface&>(*copy).isNormalReversed());
  // Still four knots: the refused definitions have not emptied the surface.
  EXPECT_EQ(static_cast<const KvGeNurbSurface&>(*copy).value().knotsInU().size(), 4u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
