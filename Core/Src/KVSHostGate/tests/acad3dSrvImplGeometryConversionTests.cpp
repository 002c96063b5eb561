// Host face surfaces and edge curves as platform geometry: each surface kind with the orientation of
// its face (planes and NURBS surfaces turning their normal, closed surfaces turning inner), each curve
// kind, NURBS curves with and without simplification, and the kinds and inputs that convert to nothing.
#include "acad3dSrvImpl/KvHostGeometryConversion.h"

#include "GateHostFixture.h"

#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGeSurfaces.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypSurfaces.h>

#include <Host/AcGeExternalCurve3d.h>
#include <Host/AcGeNurbCurve.h>
#include <Host/AcGeNurbSurface.h>
#include <Host/AcGeSurfaces.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Host geometry is built with known numbers, passed to a converter along with an orientation or
// simplification flag, and the platform item is then compared field by field. Most tests reuse a
// single item for several conversions, so they also show that a new result replaces the old
// payload. The geometry type is asserted before a typed accessor is used, because SurfaceOf casts
// without looking. Refused input must return false and leave the item null, and the log text tells
// which refusal took place.
constexpr double kTwoPi = 2.0 * M_PI;

class KvHostSurfaceConversionTest : public kvs::testing::gate::GateHostTest {};
class KvHostCurveConversionTest : public kvs::testing::gate::GateHostTest {};

::testing::AssertionResult Near(const KvGePoint3d& actual, const KvGePoint3d& expected) {
  // An absolute distance, which suits the small coordinates used here. The failure message carries
  // both points, since a plain boolean would hide them.
  if (actual.distanceTo(expected) <= 1e-9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
::testing::AssertionResult Near(const KvGeVector3d& actual, const KvGeVector3d& expected) {
  // Compares the components as if they were points, so length counts as well as direction: (2, 0,
  // 0) is not near (1, 0, 0).
  return Near(KvGePoint3d(actual.x, actual.y, actual.z), KvGePoint3d(expected.x, expected.y, expected.z));
}

template <class T>
const T& SurfaceOf(const KvsEntityGeometry& geometry) {
  // The cast is unchecked, so the caller asserts geometryType first. The reference points into the
  // item and must not be used after another conversion into that item.
  return static_cast<const T&>(*geometry.asSurface());
}

TEST_F(KvHostSurfaceConversionTest, APlaneTurnsItsNormalForTheHostFlagAndTheOrientation) {
  struct Case {
    bool hostReversed;
    bool orient;
    double normalZ;
  };
  // The two flags cancel each other: the normal stays +z when exactly one of "host reversed" and
  // "orientation true" holds, and turns to -z when both or neither do. Reversed with orientation
  // false, for example, gives 1.0 again.
  const Case cases[] = {{false, true, 1.0}, {true, true, -1.0}, {false, false, -1.0}, {true, false, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "reversed " << c.hostReversed << ", orientation " << c.orient);
    AcGePlaneSurface plane;
    // The axes have lengths 2 and 3 on purpose. The result must have unit axes, and a turned
    // normal must leave both axes as they were.
    plane.set(AcGePoint3d(1, 2, 3), AcGeVector3d(2, 0, 0), AcGeVector3d(0, 3, 0));
    if (c.hostReversed) plane.reverseNormal();
    // An item used before: the conversion leaves none of its old payload or properties.
    KvsEntityGeometry geometry(KvGePoint3d(1, 1, 1));
    geometry.setIProperty(256, 5);
    ASSERT_TRUE(KvConvertHostSurface(&plane, geometry, c.orient));
    ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kPlane);
    EXPECT_FALSE(geometry.hasProperty(256));
    const auto& result = SurfaceOf<kvsPlane>(geometry);
    EXPECT_TRUE(Near(result.origin(), KvGePoint3d(1, 2, 3)));
    EXPECT_TRUE(Near(result.xAxis(), KvGeVector3d(1, 0, 0)));
    EXPECT_TRUE(Near(result.yAxis(), KvGeVector3d(0, 1, 0)));
    EXPECT_TRUE(Near(result.normal(), KvGeVector3d(0, 0, c.normalZ)));
  }
}

TEST_F(KvHostSurfaceConversionTest, ClosedSurfacesKeepTheirShapeAndTurnInnerAgainstTheFace) {
  const AcGeVector3d z(0, 0, 1), x(1, 0, 0);
  // The orientation does not alter the centre, axis or radii of a closed surface; it shows only in
  // isInner, which is true when the orientation is false. The same item takes the sphere, the
  // cylinder and the torus in turn.
  for (bool orient : {true, false}) {
    SCOPED_TRACE(orient);
    KvsEntityGeometry geometry;
    const AcGeSphere sphere(2.0, AcGePoint3d(1, 1, 1), z, x, -M_PI / 2, M_PI / 2, 0, kTwoPi);
    ASSERT_TRUE(KvConvertHostSurface(&sphere, geometry, orient));
    ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kSphere);
    EXPECT_TRUE(Near(SurfaceOf<kvsSphere>(geometry).center(), KvGePoint3d(1, 1, 1)));
    EXPECT_DOUBLE_EQ(SurfaceOf<kvsSphere>(geometry).radius(), 2.0);
    EXPECT_EQ(SurfaceOf<kvsSphere>(geometry).isInner(), !orient);

    // The cylinder's base is the axis point level with the lower height bound; its height the span.
    const AcGeCylinder cylinder(1.5, AcGePoint3d(0, 0, 1), z, x, AcGeInterval(2, 5), 0, kTwoPi);
    ASSERT_TRUE(KvConvertHostSurface(&cylinder, geometry, orient));
    ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kCylinder);
    const auto& cyl = SurfaceOf<kvsCylinder>(geometry);
    // The host origin is at z = 1 and the height range is 2 to 5, so the base lies at 1 + 2 = 3
    // and the height is 5 - 2 = 3. Taking the origin itself as the base would give z = 1.
    EXPECT_TRUE(Near(cyl.basePoint(), KvGePoint3d(0, 0, 3)));
    EXPECT_TRUE(Near(cyl.axis(), KvGeVector3d(0, 0, 1)));
    EXPECT_DOUBLE_EQ(cyl.radius(), 1.5);
    EXPECT_NEAR(cyl.height(), 3.0, 1e-12);
    EXPECT_EQ(cyl.isInner(), !orient);

    // The torus's circle runs over its angle range about the axis.
    const AcGeTorus torus(5.0, 1.0, AcGePoint3d(0, 0, 2), z, x, -M_PI, M_PI, 0, M_PI);
    ASSERT_TRUE(KvConvertHostSurface(&torus, geometry, orient));
    ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kTorus);
    const auto& tor = SurfaceOf<kvsTorus>(geometry);
    EXPECT_TRUE(Near(tor.circle().center(), KvGePoint3d(0, 0, 2)));
    EXPECT_TRUE(Near(tor.circle().normal(), KvGeVector3d(0, 0, 1)));
    EXPECT_TRUE(Near(tor.circle().refVec(), KvGeVector3d(1, 0, 0)));
    EXPECT_DOUBLE_EQ(tor.circle().radius(), 5.0);
    // The host torus has two angle ranges. The circle about the axis takes the last pair, 0 to pi,
    // and not the -pi to pi of the tube.
    EXPECT_NEAR(tor.circle().startAng(), 0.0, 1e-12);
    EXPECT_NEAR(tor.circle().endAng(), M_PI, 1e-12);
    EXPECT_DOUBLE_EQ(tor.minorRadius(), 1.0);
    EXPECT_EQ(tor.isInner(), !orient);
  }
}

TEST_F(KvHostSurfaceConversionTest, ConesBoundedByTheirEnvelopeOrByTheirHalfAngle) {
  // Radius 2 at the base, growing by 0.5 per unit of height (tan of the half angle).
  const double cosine = 2.0 / std::sqrt(5.0), sine = 1.0 / std::sqrt(5.0);
  const AcGeVector3d z(0, 0, 1), x(1, 0, 0);
  const AcGeCone bounded(cosine, sine, AcGePoint3d(0, 0, 1), 2.0, z, x, AcGeInterval(1, 3), 0, kTwoPi);
  KvsEntityGeometry geometry;
  // The height range is 1 to 3 above an origin at z = 1 where the radius is 2. The base is thus at
  // z = 2 with radius 2 + 0.5 * 1 = 2.5, the top radius is 2 + 0.5 * 3 = 3.5, and the height is 2.
  ASSERT_TRUE(KvConvertHostSurface(&bounded, geometry, true));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kCone);
  const auto& cone = SurfaceOf<kvsCone>(geometry);
  EXPECT_TRUE(cone.isBounded());
  EXPECT_TRUE(Near(cone.basePoint(), KvGePoint3d(0, 0, 2)));
  EXPECT_TRUE(Near(cone.axis(), KvGeVector3d(0, 0, 1)));
  EXPECT_NEAR(cone.baseRadius(), 2.5, 1e-9);
  EXPECT_NEAR(cone.topRadius(), 3.5, 1e-9);
  EXPECT_NEAR(cone.height(), 2.0, 1e-9);
  EXPECT_FALSE(cone.isInner());

  // A default interval has no bounds, so there is no top radius to work out. The cone then keeps
  // the host origin and radius as they are and carries its half angle instead, atan(0.5) or about
  // 0.464.
  const AcGeCone unbounded(cosine, sine, AcGePoint3d(1, 0, 0), 2.0, z, x, AcGeInterval(), 0, kTwoPi);
  ASSERT_TRUE(KvConvertHostSurface(&unbounded, geometry, false));
  const auto& open = SurfaceOf<kvsCone>(geometry);
  EXPECT_FALSE(open.isBounded());
  EXPECT_TRUE(Near(open.basePoint(), KvGePoint3d(1, 0, 0)));
  EXPECT_DOUBLE_EQ(open.baseRadius(), 2.0);
  EXPECT_NEAR(open.halfAngle(), std::atan2(sine, cosine), 1e-12);
  EXPECT_TRUE(open.isInner());
}

// A rational bilinear patch over the unit square, z rising along v, weights 1 2 2 1.
AcGeNurbSurface RationalPatch() {
  AcGePoint3dArray points;
  for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 1), AcGePoint3d(1, 1, 1)})
    points.append(p);
  AcGeDoubleArray weights;
  for (double w : {1.0, 2.0, 2.0, 1.0}) weights.append(w);
  // Clamped knots for degree 1 with two control points: 2 + 1 + 1 = 4 values, the same in both
  // directions.
  const double knots[] = {0, 0, 1, 1};
  const int rational = AcGeNurbSurface::Value::kRational;
  return AcGeNurbSurface(1, 1, rational, rational, 2, 2, points, weights, AcGeKnotVector(4, knots),
                         AcGeKnotVector(4, knots));
}

TEST_F(KvHostSurfaceConversionTest, ANurbsSurfaceCarriesItsDataAndTurnsItsNormalAsAPlane) {
  // Each row holds the host's reversal, the orientation and the expected reversal flag. The flag
  // is set when the first two are equal, the same cases in which a plane's normal points to -z.
  const bool flags[][3] = {{false, true, false}, {true, true, true}, {false, false, true}, {true, false, false}};
  for (const auto& f : flags) {
    SCOPED_TRACE(::testing::Message() << "reversed " << f[0] << ", orientation " << f[1]);
    AcGeNurbSurface host = RationalPatch();
    if (f[0]) host.reverseNormal();
    KvsEntityGeometry geometry;
    ASSERT_TRUE(KvConvertHostSurface(&host, geometry, f[1]));
    ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kNurbSurface);
    const KvGeNurbSurface::Value& value = SurfaceOf<KvGeNurbSurface>(geometry).value();
    EXPECT_EQ(value.isNormalReversed(), f[2]);
    EXPECT_EQ(value.degreeInU(), 1);
    EXPECT_EQ(value.numControlPointsInU(), 2);
    EXPECT_EQ(value.numControlPointsInV(), 2);
    // The properties are a bit mask, so the rational bit is tested alone and other bits may be set
    // beside it.
    EXPECT_TRUE(value.propertiesInU() & KvGeNurbSurface::Value::kRational);
    EXPECT_EQ(value.weights(), (std::vector<double>{1, 2, 2, 1}));
    EXPECT_EQ(value.knotsInV(), (std::vector<double>{0, 0, 1, 1}));
    // The patch is built without naming a knot tolerance, and the converted data must still carry
    // 1e-9.
    EXPECT_DOUBLE_EQ(value.knotTolerance(), 1e-9);
    ASSERT_EQ(value.controlPoints().size(), 4u);
    // Point 2 settles the order of the grid: with rows and columns exchanged, (1, 0, 0) would
    // stand here.
    EXPECT_TRUE(Near(value.controlPoints()[2], KvGePoint3d(0, 1, 1)));
  }
}

TEST_F(KvHostSurfaceConversionTest, UnknownKindsMissingSurfacesAndBoundedFaces) {
  // The item starts with a sphere and a property, so the null surface below has something to
  // clear. Returning false without emptying the item would leave stale geometry for a caller to
  // pick up.
  KvsEntityGeometry geometry(kvsSphere(KvGePoint3d(), 1.0, false));
  geometry.setIProperty(256, 5);
  EXPECT_FALSE(KvConvertHostSurface(nullptr, geometry, true));
  EXPECT_TRUE(geometry.isNull());
  EXPECT_FALSE(geometry.hasProperty(256));
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: !pAcSurf "));

  // A face's bounded surface converts through its base; one without a base, or a bounded surface
  // handed in as a plain surface, gives nothing.
  const AcGeExternalBoundedSurface face(new AcGeSphere(3.0, AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1),
                                                       AcGeVector3d(1, 0, 0), -M_PI / 2, M_PI / 2, 0, kTwoPi),
                                        AcGeInterval(-1, 1), AcGeInterval(0, 1));
  // The orientation passes through to the base surface: false makes the sphere inner, as for a
  // sphere converted directly.
  ASSERT_TRUE(KvConvertBoundedSurface(&face, geometry, false));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kSphere);
  EXPECT_DOUBLE_EQ(SurfaceOf<kvsSphere>(geometry).radius(), 3.0);
  EXPECT_TRUE(SurfaceOf<kvsSphere>(geometry).isInner());
  EXPECT_FALSE(KvConvertHostSurface(&face, geometry, true));
  EXPECT_TRUE(geometry.isNull());
  // A bounded surface given as a plain one is refused for its kind, not for a missing base. This
  // has to stand ahead of the empty face below, which does log that text.
  EXPECT_FALSE(Logged("RETERRIF3 marco, expr: !_pAcSurf "));
  const AcGeExternalBoundedSurface empty;
  EXPECT_FALSE(KvConvertBoundedSurface(&empty, geometry, true));
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: !_pAcSurf "));
  EXPECT_FALSE(KvConvertBoundedSurface(nullptr, geometry, true));
  EXPECT_TRUE(geometry.isNull());
}

// The native curve converted as an edge's curve holding a copy of it.
bool ConvertEdge(const AcGeCurve3d& native, KvsEntityGeometry& geometry, bool simplify) {
  // Only the copy goes into the edge, so callers may pass temporaries. The edge ends with this
  // call, and the tests read the item afterwards, so the result must not depend on the edge.
  const AcGeExternalCurve3d edge(static_cast<AcGeCurve3d*>(native.copy()));
  return KvConvertHostCurve(&edge, geometry, simplify);
}

// The number of knots must be points + degree + 1, as in 3 + 2 + 1 = 6 for a quadratic with three
// points. Without weights the curve is not rational.
AcGeNurbCurve3d HostNurbs(int degree, const std::vector<double>& knots, const std::vector<AcGePoint3d>& points,
                          const std::vector<double>& weights = {}) {
  AcGePoint3dArray pointArray;
  for (const AcGePoint3d& p : points) pointArray.append(p);
  AcGeDoubleArray weightArray;
  for (double w : weights) weightArray.append(w);
  return AcGeNurbCurve3d(degree, AcGeKnotVector(static_cast<int>(knots.size()), knots.data()), pointArray,
                         weightArray);
}

// These kinds are recognised directly and carried over value by value. Simplification is on
// throughout, yet it must not change what they become.
TEST_F(KvHostCurveConversionTest, EachNativeCurveKindBecomesItsPlatformCurve) {
  KvsEntityGeometry geometry;
  ASSERT_TRUE(ConvertEdge(AcGeLineSeg3d(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)), geometry, true));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kLine);
  EXPECT_TRUE(Near(geometry.line().startPoint(), KvGePoint3d(1, 2, 3)));
  EXPECT_TRUE(Near(geometry.line().endPoint(), KvGePoint3d(4, 5, 6)));

  // The reference vector is y rather than x because the angles 0.5 and 2.0 are counted from it. An
  // arc that lost the vector would have the right angles in the wrong place.
  const AcGeCircArc3d arc(AcGePoint3d(0, 0, 1), AcGeVector3d(0, 0, 1), AcGeVector3d(0, 1, 0), 2.0, 0.5, 2.0);
  ASSERT_TRUE(ConvertEdge(arc, geometry, true));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kCircArc);
  const KvGeCircArc3d& circarc = geometry.circarc();
  EXPECT_TRUE(Near(circarc.center(), KvGePoint3d(0, 0, 1)));
  EXPECT_TRUE(Near(circarc.normal(), KvGeVector3d(0, 0, 1)));
  EXPECT_TRUE(Near(circarc.refVec(), KvGeVector3d(0, 1, 0)));
  EXPECT_DOUBLE_EQ(circarc.radius(), 2.0);
  EXPECT_DOUBLE_EQ(circarc.startAng(), 0.5);
  EXPECT_DOUBLE_EQ(circarc.endAng(), 2.0);

  // Unequal radii, 3 along x and 1 along y, so that exchanged axes or radii show up.
  const AcGeEllipArc3d ellipse(AcGePoint3d(1, 0, 0), AcGeVector3d(1, 0, 0), AcGeVector3d(0, 1, 0), 3.0, 1.0, 0.0,
                               M_PI);
  ASSERT_TRUE(ConvertEdge(ellipse, geometry, true));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kEllipArc);
  const KvGeEllipArc3d& elliparc = geometry.elliparc();
  EXPECT_TRUE(Near(elliparc.center(), KvGePoint3d(1, 0, 0)));
  EXPECT_TRUE(Near(elliparc.majorAxis(), KvGeVector3d(1, 0, 0)));
  EXPECT_TRUE(Near(elliparc.minorAxis(), KvGeVector3d(0, 1, 0)));
  EXPECT_DOUBLE_EQ(elliparc.majorRadius(), 3.0);
  EXPECT_DOUBLE_EQ(elliparc.minorRadius(), 1.0);
  EXPECT_DOUBLE_EQ(elliparc.endAng(), M_PI);
}

TEST_F(KvHostCurveConversionTest, NurbsCurvesKeepTheirDataOrBecomeSimplerCurves) {
  // A straight quadratic: a segment with simplification, the spline's own data without.
  const AcGeNurbCurve3d straight = HostNurbs(
      2, {0, 0, 0, 1, 1, 1}, {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1), AcGePoint3d(2, 2, 2)});
  KvsEntityGeometry geometry;
  // The control points are evenly spaced on a line, so the curve runs through (2t, 2t, 2t) and is
  // a segment from the origin to (2, 2, 2).
  ASSERT_TRUE(ConvertEdge(straight, geometry, true));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kLine);
  EXPECT_TRUE(Near(geometry.line().endPoint(), KvGePoint3d(2, 2, 2)));
  // The same curve into the same item: the flag alone decides between a line and a spline with its
  // degree and knots unchanged.
  ASSERT_TRUE(ConvertEdge(straight, geometry, false));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kSpline);
  EXPECT_EQ(geometry.spline().degree(), 2);
  EXPECT_EQ(geometry.spline().knots(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  EXPECT_DOUBLE_EQ(geometry.spline().knotTolerance(), 1e-9);
  EXPECT_FALSE(geometry.spline().isRational());

  // A rational quarter circle: an arc with simplification, the weights kept without.
  const double w = std::sqrt(0.5);
  const AcGeNurbCurve3d quarter = HostNurbs(
      2, {0, 0, 0, 1, 1, 1}, {AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(0, 1, 0)}, {1, w, 1});
  // With the middle weight at sqrt(0.5), the curve at t = 0.5 passes through about (0.707, 0.707),
  // which is on the unit circle. With equal weights it would be a parabola, and no arc would fit.
  ASSERT_TRUE(ConvertEdge(quarter, geometry, true));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kCircArc);
  EXPECT_NEAR(geometry.circarc().radius(), 1.0, 1e-9);
  ASSERT_TRUE(ConvertEdge(quarter, geometry, false));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kSpline);
  EXPECT_EQ(geometry.spline().weights(), (std::vector<double>{1, w, 1}));

  // A curve that is neither stays a spline under simplification; a closed one stays closed.
  const AcGeNurbCurve3d wave = HostNurbs(3, {0, 0, 0, 0, 1, 1, 1, 1},
                                         {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 0), AcGePoint3d(2, -2, 0),
                                          AcGePoint3d(3, 0, 0)});
  // Control points at y = 2 and y = -2 bend the curve one way and then the other, so neither a
  // line nor an arc can replace it.
  ASSERT_TRUE(ConvertEdge(wave, geometry, true));
  EXPECT_EQ(geometry.geometryType(), KvsEntityGeometry::kSpline);
  const AcGeNurbCurve3d loop = HostNurbs(2, {0, 0, 0, 1, 2, 2, 2},
                                         {AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(2, 2, 0),
                                          AcGePoint3d(0, 0, 0)});
  // First and last control points are both the origin. This is asserted on the host curve first,
  // so that a failure below points to the conversion and not to the input.
  ASSERT_TRUE(loop.isClosed());
  ASSERT_TRUE(ConvertEdge(loop, geometry, true));
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kSpline);
  EXPECT_TRUE(geometry.spline().isClosed());
}

TEST_F(KvHostCurveConversionTest, OtherKindsAndMissingCurvesGiveNothing) {
  KvsEntityGeometry geometry(KvGePoint3d(1, 1, 1));
  // An unbounded line is a real curve but not one of the converted kinds. It takes the general
  // error path, and the text for a missing native curve must not appear until the empty edge
  // below.
  EXPECT_FALSE(ConvertEdge(AcGeLine3d(AcGePoint3d(), AcGeVector3d(1, 0, 0)), geometry, true));
  EXPECT_TRUE(geometry.isNull());
  EXPECT_TRUE(Logged("LOGERR marco"));
  EXPECT_FALSE(Logged("RETERRIF3 marco, expr: !_pAcCrv "));

  // Filled again because the refusal above emptied it; otherwise the null result below would prove
  // nothing.
  geometry = KvsEntityGeometry(KvGePoint3d(1, 1, 1));
  // An edge curve built by default holds no native curve. That is a different case from the null
  // pointer at the end, though both return false.
  const AcGeExternalCurve3d empty;
  EXPECT_FALSE(KvConvertHostCurve(&empty, geometry, true));
  EXPECT_TRUE(geometry.isNull());
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: !_pAcCrv "));
  EXPECT_FALSE(KvConvertHostCurve(nullptr, geometry, false));
}

}  // namespace KVS_UNITY_ID
}  // namespace
