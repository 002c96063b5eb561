// The host's surfaces built by hand: kinds, evaluation with normals, closest points, envelopes, the
// plane kept as a plain value, and the curve-surface intersection.
#include <Host/AcGeCurveSurfInt.h>
#include <Host/AcGeExternalCurve3d.h>
#include <Host/AcGeSurfaces.h>
#include <Host/Testing/SolidTesting.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = std::numbers::pi;
// The square root of one half, about 0.7071, not 0.5. It serves both as the cosine and sine of 45
// degrees for the cone and as the weight of the corner points in the rational half circle.
const double kHalf = std::sqrt(0.5);

::testing::AssertionResult Near(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-9) {
  // The bound is inclusive, and a NaN coordinate makes the comparison false, so a broken
  // evaluation is reported as a failure with both points printed.
  if (a.distanceTo(b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}
::testing::AssertionResult Near(const AcGeVector3d& a, const AcGeVector3d& b, double tol = 1e-9) {
  // Vectors are compared as points offset from the origin, so a difference in length counts as
  // well as one in direction: (0, 0, 2) is not near (0, 0, 1).
  return Near(AcGePoint3d::kOrigin + a, AcGePoint3d::kOrigin + b, tol);
}

// A half cylinder of radius 1 about z from z = 0 to 2 on the side y >= 0, as a NURBS surface: a
// rational quadratic half circle in u (0 at x = 1, 1 at x = -1), straight in v.
AcGeNurbSurface HalfCylinderNurbs() {
  // The points at index 1 and 3 are corners where the tangents of neighbouring quarter points
  // meet. They lie off the circle, and their smaller weights pull the curve onto radius 1.
  const AcGePoint2d circle[5] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  const double w[5] = {1, kHalf, 1, kHalf, 1};
  AcGePoint3dArray points;
  AcGeDoubleArray weights;
  // The height is the outer loop, so u runs fastest: indices 0 to 4 are the row at z = 0 and 5 to
  // 9 the row at z = 2. The constructor call below depends on this order, with 5 points in u and 2
  // in v.
  for (double z : {0.0, 2.0})
    for (int i = 0; i < 5; ++i) {
      points.append(AcGePoint3d(circle[i].x, circle[i].y, z));
      weights.append(w[i]);
    }
  AcGeDoubleArray ku, kv;
  // Eight knots for 5 points of degree 2 (5 + 2 + 1). The double knot at 0.5 is where the two
  // quarter arcs join, so u = 0.5 gives the point (0, 1) exactly.
  for (double k : {0.0, 0.0, 0.0, 0.5, 0.5, 1.0, 1.0, 1.0}) ku.append(k);
  for (double k : {0.0, 0.0, 1.0, 1.0}) kv.append(k);
  const int props = AcGeNurbSurface::Value::kOpen | AcGeNurbSurface::Value::kRational;
  return AcGeNurbSurface(2, 1, props, props, 5, 2, points, weights, AcGeKnotVector(ku), AcGeKnotVector(kv));
}

struct SurfaceCase {
  std::string name;
  // Returns a new surface that the caller must delete; the test's loop puts it in a unique_ptr at
  // once.
  std::function<AcGeSurface*()> make;
  AcGe::EntityId kind;
  // The order follows the surface's kind: height then angle for the cylinder and cone, latitude
  // then longitude for the sphere, angle round the tube then round the axis for the torus.
  AcGePoint2d param;
  AcGePoint3d point;
  // Of unit length and pointing out of the round surfaces; the loop also expects its negative
  // after the normal is reversed.
  AcGeVector3d normal;
  AcGePoint3d from;     // a point off the surface
  AcGePoint3d nearest;  // the surface's point nearest it
};

TEST(HostGeSurface, EachKindEvaluatesWithItsNormalAndFindsTheNearestPoint) {
  const AcGeInterval height(0.0, 4.0);
  const std::vector<SurfaceCase> cases = {
      {"plane",
       [] { return new AcGePlaneSurface(AcGePoint3d(1, 2, 3), AcGeVector3d::kZAxis); },
       AcGe::kPlane,
       {2, 3},
       {3, 5, 3},
       {0, 0, 1},
       {5, 5, 9},
       {5, 5, 3}},
      {"sphere",
       [] {
         // Latitude 0 and longitude 0 lie along the reference axis, so the point is (1 + 2, 1, 1).
         // The point to search from is straight above the pole, where every longitude gives the
         // same surface point.
         return new AcGeSphere(2, AcGePoint3d(1, 1, 1), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, -kPi / 2,
                               kPi / 2, 0, 2 * kPi);
       },
       AcGe::kSphere,
       {0, 0},
       {3, 1, 1},
       {1, 0, 0},
       {1, 1, 10},
       {1, 1, 3}},
      {"sphere, equator at a quarter turn",
       [] {
         // The longitude turns from x towards y, so a quarter turn gives (1, 1 + 2, 1). The search
         // starts on the opposite side of x and must find longitude pi.
         return new AcGeSphere(2, AcGePoint3d(1, 1, 1), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, -kPi / 2,
                               kPi / 2, 0, 2 * kPi);
       },
       AcGe::kSphere,
       {0, kPi / 2},
       {1, 3, 1},
       {0, 1, 0},
       {-5, 1, 1},
       {-1, 1, 1}},
      {"cylinder",
       [height] {
         return new AcGeCylinder(1, AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, height,
                                 0, 2 * kPi);
       },
       AcGe::kCylinder,
       {2, kPi / 2},
       {0, 1, 2},
       {0, 1, 0},
       {3, 0, 1},
       {1, 0, 1}},
      {"cylinder, beyond its height",
       [height] {
         // The searched point has z = 9 but the height ends at 4, so the nearest point is on the
         // upper rim at (1, 0, 4), not at z = 9.
         return new AcGeCylinder(1, AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, height,
                                 0, 2 * kPi);
       },
       AcGe::kCylinder,
       {0, kPi},
       {-1, 0, 0},
       {-1, 0, 0},
       {3, 0, 9},
       {1, 0, 4}},
      {"torus",
       [] {
         // A quarter turn round the tube reaches its top, 1 above the centre circle of radius 3,
         // and a quarter turn round the axis moves that to y, giving (0, 3, 1). Along x the
         // outermost point is at 3 + 1 = 4.
         return new AcGeTorus(3, 1, AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, -kPi,
                              kPi, 0, 2 * kPi);
       },
       AcGe::kTorus,
       {kPi / 2, kPi / 2},
       {0, 3, 1},
       {0, 0, 1},
       {6, 0, 0},
       {4, 0, 0}},
      {"cone",
       [height] {
         // With a half angle of 45 degrees the radius grows by 1 for each unit of height, so at
         // height 1 it is 1 + 1 = 2. Because the cone widens upwards its outward normal tilts
         // down. The searched point is (2, 0, 1) moved by (0.5, 0, -0.5) along that normal, so it
         // must come back to (2, 0, 1).
         return new AcGeCone(kHalf, kHalf, AcGePoint3d::kOrigin, 1, AcGeVector3d::kZAxis,
                             AcGeVector3d::kXAxis, height, 0, 2 * kPi);
       },
       AcGe::kCone,
       {1, 0},
       {2, 0, 1},
       {kHalf, 0, -kHalf},
       {2.5, 0, 0.5},
       {2, 0, 1}},
      {"NURBS half cylinder",
       [] { return new AcGeNurbSurface(HalfCylinderNurbs()); },
       AcGe::kNurbSurface,
       {0.5, 0.5},
       {0, 1, 1},
       {0, 1, 0},
       {3, 3, 1},
       {kHalf, kHalf, 1}},
      {"bounded cylinder",
       [] {
         // The base cylinder has no height limits of its own; the bounds come from the wrapper's
         // two intervals. From (3, 0, 5) the base alone would answer z = 5, while the wrapper's
         // height range 0 to 1 holds the answer at z = 1.
         return new AcGeExternalBoundedSurface(
             new AcGeCylinder(1, AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis,
                              AcGeInterval(), 0, 2 * kPi),
             AcGeInterval(0, 1), AcGeInterval(0, kPi));
       },
       AcGe::kExternalBoundedSurface,
       {0.5, 0},
       {1, 0, 0.5},
       {1, 0, 0},
       {3, 0, 5},
       {1, 0, 1}},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<AcGeSurface> surface(c.make());
    EXPECT_EQ(surface->type(), c.kind);
    EXPECT_TRUE(surface->isKindOf(AcGe::kSurface));
    EXPECT_TRUE(surface->isKindOf(AcGe::kEntity3d));
    AcGeVector3dArray derivatives;
    AcGeVector3d normal;
    EXPECT_TRUE(Near(surface->evalPoint(c.param, 1, derivatives, normal), c.point));
    EXPECT_TRUE(Near(normal, c.normal));
    // First order asks for two derivatives, one along u and one along v. The count is asserted
    // because the next lines index both.
    ASSERT_EQ(derivatives.length(), 2);
    // Both tangents must be perpendicular to the normal, which ties the derivatives to the normal
    // without listing their expected values for each kind.
    EXPECT_LT(std::fabs(derivatives[0].dotProduct(normal)), 1e-9);
    EXPECT_LT(std::fabs(derivatives[1].dotProduct(normal)), 1e-9);
    EXPECT_TRUE(Near(surface->closestPointTo(c.from), c.nearest, 1e-7));
    // A point already on the surface must be its own nearest point.
    EXPECT_TRUE(Near(surface->closestPointTo(c.point), c.point, 1e-7));

    // A copy is the same surface; reversing the normal turns the evaluated normal round.
    const std::unique_ptr<AcGeSurface> copy(static_cast<AcGeSurface*>(surface->copy()));
    EXPECT_EQ(copy->type(), c.kind);
    copy->reverseNormal();
    EXPECT_TRUE(copy->isNormalReversed());
    // Reversing the copy must not reach the surface it was copied from.
    EXPECT_FALSE(surface->isNormalReversed());
    EXPECT_TRUE(Near(copy->normalAt(c.param), -c.normal));
    // Reversal changes the normal alone; the same parameters still give the same point.
    EXPECT_TRUE(Near(copy->evalPoint(c.param), c.point));
  }
}

TEST(HostGeSurface, ParametersAndEnvelopesReadBack) {
  // The axis is given with length 3 and the reference axis leans towards it, so the checks below
  // show that the constructor normalizes the first and straightens the second: (1, 0, 1) without
  // its z part is (1, 0, 0).
  const AcGeCone cone(std::cos(0.3), std::sin(0.3), AcGePoint3d(0, 0, 1), 2, AcGeVector3d(0, 0, 3),
                      AcGeVector3d(1, 0, 1), AcGeInterval(-1, 1), 0, kPi);
  double c = 0, s = 0;
  cone.getHalfAngle(c, s);
  EXPECT_NEAR(std::atan2(s, c), 0.3, 1e-12);
  EXPECT_NEAR(cone.halfAngle(), 0.3, 1e-12);
  EXPECT_TRUE(Near(cone.axisOfSymmetry(), AcGeVector3d::kZAxis));
  EXPECT_TRUE(Near(cone.refAxis(), AcGeVector3d::kXAxis));  // made perpendicular to the axis
  EXPECT_EQ(cone.baseRadius(), 2);
  AcGeInterval u, v;
  cone.getEnvelope(u, v);
  EXPECT_EQ(u.lowerBound(), -1);
  EXPECT_EQ(u.upperBound(), 1);
  EXPECT_EQ(v.upperBound(), kPi);
  // The envelope's corners lie on the cone: their distance from the axis is the radius at that height.
  const AcGePoint3d top = cone.evalPoint(AcGePoint2d(u.upperBound(), v.upperBound()));
  // The parameter u is height along the axis, not distance along the slope. At u = 1 the radius is
  // 2 + 1 * tan(0.3), about 2.309, and z is the base's 1 plus 1.
  EXPECT_NEAR(std::hypot(top.x, top.y), 2 + std::tan(0.3), 1e-12);
  EXPECT_NEAR(top.z, 2, 1e-12);
  // An unbounded cone has no height interval.
  const AcGeCone open(1, 1, AcGePoint3d::kOrigin, 1, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis,
                      AcGeInterval(), 0, 2 * kPi);
  AcGeInterval h;
  open.getHeight(h);
  EXPECT_FALSE(h.isBounded());

  const AcGeTorus torus(5, 2, AcGePoint3d(1, 0, 0), AcGeVector3d::kYAxis, AcGeVector3d::kZAxis, -kPi, kPi, 0,
                        kPi / 2);
  double start = 0, end = 0;
  torus.getAnglesInV(start, end);
  EXPECT_EQ(end, kPi / 2);
  EXPECT_EQ(torus.majorRadius(), 5);
  EXPECT_EQ(torus.minorRadius(), 2);
  // Outside its angle range in v the nearest point is at the range's nearer end.
  EXPECT_TRUE(Near(torus.closestPointTo(AcGePoint3d(1 - 7, 0, 0)), AcGePoint3d(1, 0, 7), 1e-9));

  // The bounded surface's base comes back as a copy of its own kind.
  const AcGeExternalBoundedSurface bounded(new AcGeSphere(), AcGeInterval(0, 1), AcGeInterval(0, 1));
  AcGeSurface* base = nullptr;
  // The caller gets a pointer it must delete, hence the unique_ptr on the next line.
  bounded.getBaseSurface(base);
  const std::unique_ptr<AcGeSurface> owned(base);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->type(), AcGe::kSphere);
  EXPECT_EQ(bounded.baseKind(), AcGe::kSphere);
  AcGeExternalBoundedSurface none;
  // The pointer still holds the earlier surface's address here, so the null check proves that the
  // call clears it when there is no base.
  none.getBaseSurface(base);
  EXPECT_EQ(base, nullptr);

  // A NURBS definition that is no surface evaluates to nothing.
  AcGeNurbSurface broken;
  AcGePoint3d point;
  AcGeVector3d du, dv, n;
  EXPECT_FALSE(broken.kvsEvaluate(AcGePoint2d(0, 0), point, du, dv, n));
  // The NURBS surface's data reads back as it was given.
  const AcGeNurbSurface half = HalfCylinderNurbs();
  AcGePoint3dArray points;
  AcGeDoubleArray weights;
  AcGeKnotVector knotsU, knotsV;
  half.getControlPoints(points);
  half.getWeights(weights);
  half.getUKnots(knotsU);
  half.getVKnots(knotsV);
  EXPECT_EQ(points.length(), 10);
  // Index 6 is the second point of the second row (5 + 1), so this also checks that u runs fastest
  // in the data read back.
  EXPECT_TRUE(Near(points[6], AcGePoint3d(1, 1, 2)));
  ASSERT_EQ(weights.length(), 10);
  EXPECT_NEAR(weights[3], kHalf, 1e-15);
  EXPECT_EQ(knotsU.length(), 8);
  EXPECT_EQ(knotsV.length(), 4);
  double period = 0;
  EXPECT_FALSE(half.isPeriodicInU(period));
  EXPECT_TRUE(half.isRational());
  AcGeInterval nu, nv;
  half.getEnvelope(nu, nv);
  // The envelope is the knots' range, not a size in space: v ends at 1 although the surface is 2
  // high.
  EXPECT_EQ(nu.upperBound(), 1);
  EXPECT_EQ(nv.upperBound(), 1);
}

TEST(HostGeSurface, ThePlaneIsAPlainValueAndASurface) {
  AcGePlaneSurface plane = AcGePlaneSurface::kXYPlane;
  EXPECT_EQ(plane.type(), AcGe::kPlane);
  plane = AcGePlaneSurface(AcGePoint3d(0, 0, 5), AcGeVector3d::kXAxis, AcGeVector3d::kYAxis);
  // The surface binds to the shared plane's value type without a cast, so code written for that
  // type can use it.
  const kvs::standin::GePlane<kvs::standin::AcGeTag>& value = plane;
  EXPECT_TRUE(Near(value.closestPointTo(AcGePoint3d(1, 2, 9)), AcGePoint3d(1, 2, 5)));
  // The other plane has a different origin, and its normal is opposite and twice as long; none of
  // this matters as long as both describe z = 5.
  EXPECT_TRUE(plane.isCoplanarTo(AcGePlaneSurface(AcGePoint3d(3, 3, 5), AcGeVector3d(0, 0, -2))));
  AcGeMatrix3d move;
  move.setToTranslation(AcGeVector3d(0, 0, 1));
  // The transform changes the plane itself as well as returning it, so the checks that follow see
  // it at z = 6.
  EXPECT_TRUE(Near(plane.transformBy(move).pointOnPlane(), AcGePoint3d(0, 0, 6)));
  EXPECT_TRUE(Near(plane.evalPoint(AcGePoint2d(1, 2)), AcGePoint3d(1, 2, 6)));
  // The point lies 6 below the plane. Its offset along the normal is dropped, and since u and v
  // follow x and y the parameters are 4 and 5.
  const AcGePoint2d uv = plane.paramOf(AcGePoint3d(4, 5, 0));
  EXPECT_NEAR(uv.x, 4, 1e-12);
  EXPECT_NEAR(uv.y, 5, 1e-12);
}

TEST(HostGeCurveSurfInt, ALineThroughASphereMeetsItTwiceAndOneThatMissesNever) {
  const AcGeSphere sphere(2, AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, -kPi / 2,
                          kPi / 2, 0, 2 * kPi);
  struct Row {
    std::string name;
    // Shared rather than unique because the vector copies its rows out of the initializer list.
    std::shared_ptr<AcGeCurve3d> curve;
    std::vector<double> params;  // of the hits at x = -2 and x = 2, in that order
  };
  // The expected values are in each curve's own parameter. The line's direction has length 2, so x
  // = -5 + 2t gives 1.5 and 3.5, while the segment runs from 0 to 1 over a length of 10 and gives
  // 0.3 and 0.7. Hits past a segment's end or behind a ray's start do not count. The circle of
  // radius 3 surrounds the sphere without touching it.
  const std::vector<Row> rows = {
      {"line", std::make_shared<AcGeLine3d>(AcGePoint3d(-5, 0, 0), AcGeVector3d(2, 0, 0)), {1.5, 3.5}},
      {"segment", std::make_shared<AcGeLineSeg3d>(AcGePoint3d(-5, 0, 0), AcGePoint3d(5, 0, 0)), {0.3, 0.7}},
      {"segment ending inside",
       std::make_shared<AcGeLineSeg3d>(AcGePoint3d(-5, 0, 0), AcGePoint3d(0, 0, 0)),
       {0.6}},
      {"ray from inside", std::make_shared<AcGeRay3d>(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0)), {2}},
      {"external segment",
       std::make_shared<AcGeExternalCurve3d>(new AcGeLineSeg3d(AcGePoint3d(-5, 0, 0), AcGePoint3d(5, 0, 0))),
       {0.3, 0.7}},
      {"line that misses", std::make_shared<AcGeLine3d>(AcGePoint3d(-5, 3, 0), AcGeVector3d(1, 0, 0)), {}},
      {"circle about the sphere",
       std::make_shared<AcGeCircArc3d>(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 3.0),
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcGeCurveSurfInt intersection(*row.curve, sphere);
    AcGe::AcGeIntersectError err = AcGe::kXXUnknown;
    // Asserted because the later comparison indexes the expected values by the number of hits
    // found.
    ASSERT_EQ(intersection.numIntPoints(err), static_cast<int>(row.params.size()));
    // No hits is a valid result: the rows that miss also expect kXXOk. The variable starts as
    // kXXUnknown, so the success code has to come from the call.
    EXPECT_EQ(err, AcGe::kXXOk);
    std::vector<double> params;
    for (int i = 0; i < intersection.numIntPoints(err); ++i) {
      AcGePointOnCurve3d onCurve;
      AcGePointOnSurface onSurface;
      intersection.getPointOnCurve(i, onCurve, err);
      ASSERT_EQ(err, AcGe::kXXOk);
      intersection.getPointOnSurface(i, onSurface, err);
      ASSERT_EQ(err, AcGe::kXXOk);
      EXPECT_TRUE(Near(onCurve.point(), onSurface.point(), 1e-7));
      EXPECT_NEAR(std::fabs(onCurve.point().x), 2, 1e-7);
      // On a sphere about the origin the outward normal is the point divided by the radius, here
      // (1, 0, 0) or (-1, 0, 0).
      EXPECT_TRUE(Near(onSurface.normal(), AcGeVector3d(onCurve.point().x / 2, 0, 0), 1e-7));
      params.push_back(onCurve.parameter());
    }
    // Sorted so that the test does not depend on the order in which the intersection lists its
    // hits.
    std::sort(params.begin(), params.end());
    for (std::size_t i = 0; i < params.size(); ++i) EXPECT_NEAR(params[i], row.params[i], 1e-7);
  }
}

TEST(HostGeCurveSurfInt, ArcsEllipsesAndNurbsCurvesAnswerTheirOwnParameters) {
  const AcGePlaneSurface plane(AcGePoint3d(0.5, 0, 0), AcGeVector3d::kXAxis);
  AcGeDoubleArray knots;
  // The knots run from 0 to 2 over a segment 2 long, so the parameter equals x and the hit is at
  // 0.5. A parameter scaled to 0 to 1 would give 0.25 and fail.
  for (double k : {0.0, 0.0, 2.0, 2.0}) knots.append(k);
  AcGePoint3dArray points;
  points.append(AcGePoint3d(0, 0, 0));
  points.append(AcGePoint3d(2, 0, 0));
  struct Row {
    std::string name;
    std::shared_ptr<AcGeCurve3d> curve;
    std::vector<double> params;
  };
  // On the unit circle cos t = 0.5 gives pi/3 and 5 pi/3. The arc starts at pi/2, so pi/3 is
  // before its range and must be answered one turn later as 7 pi/3, which then sorts second. The
  // ellipse has the same parameters as the circle because its x radius is also 1.
  const std::vector<Row> rows = {
      {"circle",
       std::make_shared<AcGeCircArc3d>(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 1.0),
       {kPi / 3, 5 * kPi / 3}},
      {"arc from a quarter turn",
       std::make_shared<AcGeCircArc3d>(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 1.0,
                                       kPi / 2, 2.5 * kPi),
       {5 * kPi / 3, 7 * kPi / 3}},
      {"ellipse",
       std::make_shared<AcGeEllipArc3d>(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis, 1.0,
                                        0.5),
       {kPi / 3, 5 * kPi / 3}},
      {"NURBS segment", std::make_shared<AcGeNurbCurve3d>(1, AcGeKnotVector(knots), points), {0.5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcGeCurveSurfInt intersection(*row.curve, plane);
    AcGe::AcGeIntersectError err = AcGe::kXXUnknown;
    ASSERT_EQ(intersection.numIntPoints(err), static_cast<int>(row.params.size()));
    std::vector<double> params;
    for (int i = 0; i < intersection.numIntPoints(err); ++i) {
      double param = 0;
      AcGePoint2d uv;
      intersection.getIntParams(i, param, uv, err);
      ASSERT_EQ(err, AcGe::kXXOk);
      // Evaluating the curve and the plane at the returned parameters must give the same point, so
      // the curve parameter and the uv pair are checked as belonging to one hit.
      EXPECT_TRUE(Near(row.curve->evalPoint(param), plane.evalPoint(uv), 1e-7));
      EXPECT_NEAR(row.curve->evalPoint(param).x, 0.5, 1e-7);
      params.push_back(param);
    }
    std::sort(params.begin(), params.end());
    for (std::size_t i = 0; i < params.size(); ++i) EXPECT_NEAR(params[i], row.params[i], 1e-7);
  }
}

TEST(HostGeCurveSurfInt, AFailedEvaluationAnswersForItsIndexOnly) {
  const AcGeNurbSurface half = HalfCylinderNurbs();
  // At y = 0.5 the unit circle has x = ±sqrt(1 - 0.25) = ±sqrt(0.75), about 0.866. Both hits have
  // y above 0, so they lie on the half that exists.
  const AcGeLine3d line(AcGePoint3d(-5, 0.5, 1), AcGeVector3d(1, 0, 0));
  AcGe::AcGeIntersectError err = AcGe::kXXOk;
  {
    const AcGeCurveSurfInt intersection(line, half);
    ASSERT_EQ(intersection.numIntPoints(err), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(std::fabs(intersection.intPoint(i, err).x), std::sqrt(0.75), 1e-7);
      EXPECT_EQ(err, AcGe::kXXOk);
    }
    // Two hits have the indices 0 and 1, so 2 is the first index out of range.
    intersection.intPoint(2, err);
    EXPECT_EQ(err, AcGe::kXXIndexOutOfRange);
  }
  // Must stay in scope during the calls below. With it in place hit 1 fails to evaluate, while the
  // count remains 2 and hit 0 still answers.
  const kvs::testing::host::FailedCurveSurfIntPoint failed(1);
  const AcGeCurveSurfInt intersection(line, half);
  ASSERT_EQ(intersection.numIntPoints(err), 2);
  AcGePointOnSurface onSurface;
  AcGePointOnCurve3d onCurve;
  intersection.getPointOnSurface(0, onSurface, err);
  EXPECT_EQ(err, AcGe::kXXOk);
  intersection.getPointOnSurface(1, onSurface, err);
  EXPECT_EQ(err, AcGe::kXXUnknown);
  intersection.getPointOnCurve(1, onCurve, err);
  EXPECT_EQ(err, AcGe::kXXUnknown);
  EXPECT_EQ(onCurve.curve(), nullptr);  // left as it was
  // The line's hits are at about 4.13 and 5.87, so -1 cannot be mistaken for a result. Finding it
  // unchanged shows that a failed call leaves its output alone.
  double param = -1;
  AcGePoint2d uv;
  intersection.getIntParams(1, param, uv, err);
  EXPECT_EQ(err, AcGe::kXXUnknown);
  EXPECT_EQ(param, -1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
