// The standard property getters of the curve rows: lines, arcs, circles, both polylines, the 3D
// polyline, ellipses, splines, construction lines and rays.
#include "GateHostFixture.h"
#include "StdValueRulesTesting.h"

#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyKeys.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbXline.h>
#include <KvsIds.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::stdrules::ExpectRows;
using kvs::testing::stdrules::FillNames;

constexpr double kPi = 3.141592653589793;

// Checks real rows of the key against the entity within 1e-9.
void ExpectNearRows(const GUID& key, const AcDbEntity* entity,
                    std::initializer_list<std::pair<const char16_t*, double>> rows) {
  // Used for values such as multiples of pi, where the exact text comparison of ExpectRows would
  // depend on the last digit.
  for (const auto& [row, expected] : rows) {
    KVSVariant value;
    // The getter is looked up by the object's key and the row's name. A misspelt row gives null,
    // and the ASSERT then ends the helper, leaving the remaining rows unchecked.
    const StdPropertyGetter getter = kvs::testing::stdrules::FindRowGetter(key, row);
    ASSERT_NE(getter, nullptr);
    getter(entity, value);
    // The type is checked before the cast, so a getter that returns a whole number or a text fails
    // here and is not converted silently.
    ASSERT_EQ(value.GetType(), KVSVariant::kKvsReal);
    EXPECT_NEAR(static_cast<double>(value), expected, 1e-9) << kvs::standin::ToUtf8(row);
  }
}

// Fills the name lists from which the getters take the texts for the polyline's smoothing and the
// spline's method.
class StdCurveRowsTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // The order is significant: the polyline type's number picks the entry, so 0 is "None", 1
    // "Quadratic" and 2 "Cubic".
    FillNames(gPropertyState.stdMaps.poly3dTypeNames, {u"None", u"Quadratic", u"Cubic"});
    FillNames(gPropertyState.stdMaps.splineMethodNames, {u"Fit", u"Control vertices"});
  }
};

TEST_F(StdCurveRowsTest, LinesArcsAndCircles) {
  // The expected strings start with a letter for the value's type: d for a real, i for a whole
  // number, b for a flag and s for a text. Angles are expected in degrees.
  const AcDbLine up(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 3, 0));
  ExpectRows(kStdPropertyKeyLine, &up,
             {{u"Angle", "d:90"},
              {u"Delta X", "d:0"},
              {u"Delta Y", "d:2"},
              {u"Delta Z", "d:0"},
              {u"Length", "d:2"},
              {u"Start Y", "d:1"},
              {u"End Y", "d:3"}});
  // Pointing left and then down covers the other directions: the angle has to run on to 180 and
  // 270 and not turn negative.
  const AcDbLine left(AcGePoint3d(1, 1, 0), AcGePoint3d(0, 1, 0));
  ExpectRows(kStdPropertyKeyLine, &left, {{u"Angle", "d:180"}, {u"Delta X", "d:-1"}});
  const AcDbLine down(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 0, 0));
  ExpectRows(kStdPropertyKeyLine, &down, {{u"Angle", "d:270"}});

  // A quarter circle of radius 2 around (5, 0): it starts at x = 5 + 2 = 7 and ends at y = 2. Its
  // length is 2 * pi/2 = pi. The area is the sector, pi, less the right triangle with legs of 2,
  // which gives pi - 2.
  const AcDbArc arc(AcGePoint3d(5, 0, 0), AcGeVector3d::kZAxis, 2.0, 0.0, 1.5707963267948966);
  ExpectRows(kStdPropertyKeyArc, &arc,
             {{u"Start angle", "d:0"},
              {u"End angle", "d:90"},
              {u"Total angle", "d:90"},
              {u"Radius", "d:2"},
              {u"Center X", "d:5"},
              {u"Start X", "d:7"},
              {u"End Y", "d:2"},
              {u"Normal Z", "d:1"}});
  // The quarter arc closed by its chord.
  ExpectNearRows(kStdPropertyKeyArc, &arc, {{u"Arc length", kPi}, {u"Area", kPi - 2}});

  // The circumference is 2 pi * 2 = 4 pi, and the center lies off the XY plane so that Center Z
  // has a value to show.
  const AcDbCircle circle(AcGePoint3d(0, 0, 4), AcGeVector3d::kZAxis, 2.0);
  ExpectRows(kStdPropertyKeyCircle, &circle,
             {{u"Diameter", "d:4"},
              {u"Circumference", "d:12.566370614359172"},
              {u"Radius", "d:2"},
              {u"Center Z", "d:4"}});
}

TEST_F(StdCurveRowsTest, Polylines) {
  AcDbPolyline light;
  // A right triangle with legs 4 and 3. Closing it adds the side of 5, so the length is 12, and
  // the area is 4 * 3 / 2 = 6.
  light.addVertexAt(0, AcGePoint2d(0, 0));
  light.addVertexAt(1, AcGePoint2d(4, 0));
  light.addVertexAt(2, AcGePoint2d(4, 3));
  ASSERT_EQ(light.setConstantWidth(0.5), Acad::eOk);
  light.setElevation(1.5);
  light.setClosed(true);
  light.setPlinegen(true);
  ExpectRows(kStdPropertyKeyPolyline, &light,
             {{u"Global width", "d:0.5"},
              {u"Elevation", "d:1.5"},
              {u"Closed", "b:1"},
              {u"Linetype generation", "b:1"},
              {u"Length", "d:12"},
              {u"Area", "d:6"}});
  AcDbPolyline square;
  for (const AcGePoint2d& corner : {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 10), AcGePoint2d(0, 10)})
    square.addVertexAt(square.numVerts(), corner);
  square.setClosed(true);
  ExpectRows(kStdPropertyKeyPolyline, &square, {{u"Length", "d:40"}, {u"Area", "d:100"}});
  // Opening the square removes the closing side, so the length falls from 40 to 30. The area is
  // expected to be 0, although the same four corners remain.
  square.setClosed(false);
  ExpectRows(kStdPropertyKeyPolyline, &square, {{u"Length", "d:30"}, {u"Area", "d:0"}});

  // The third argument is the elevation. The polyline starts open and without linetype generation,
  // so the next check can show the flag changing.
  AcDb2dPolyline heavy(AcDb::k2dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(3, 0, 0)}, 2.0);
  ExpectRows(kStdPropertyKeyPolyline2d, &heavy,
             {{u"Elevation", "d:2"}, {u"Closed", "b:0"}, {u"Linetype generation", "b:0"}});
  ASSERT_EQ(heavy.setLinetypeGenerationOn(), Acad::eOk);
  ExpectRows(kStdPropertyKeyPolyline2d, &heavy, {{u"Linetype generation", "b:1"}, {u"Length", "d:3"}, {u"Area", "d:0"}});
  // Closed: a 4 by 3 right triangle, and a square of side 2 whose top edge is a half circle outwards.
  const AcDb2dPolyline triangle(AcDb::k2dSimplePoly,
                                {AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(4, 3, 0)}, 0.0, true);
  ExpectRows(kStdPropertyKeyPolyline2d, &triangle, {{u"Length", "d:12"}, {u"Area", "d:6"}});
  // A bulge is the tangent of a quarter of the arc's angle, so 1 means a half circle. It belongs
  // to the third vertex and bends the edge from (2, 2) to (0, 2). With radius 1 the length is 3 *
  // 2 + pi, and the area 2 * 2 + pi/2.
  const std::vector<double> bulges = {0.0, 0.0, 1.0, 0.0};
  const AcDb2dPolyline arched(AcDb::k2dSimplePoly,
                              {AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(2, 2, 0), AcGePoint3d(0, 2, 0)},
                              0.0, true, 0.0, 0.0, &bulges);
  ExpectNearRows(kStdPropertyKeyPolyline2d, &arched, {{u"Length", 6.0 + kPi}, {u"Area", 4.0 + kPi / 2}});

  // Closed, so the single segment of 5 counts there and back, which gives 10.
  const AcDb3dPolyline quadratic(AcDb::k3dQuadSplinePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 5)}, true);
  ExpectRows(kStdPropertyKeyPolyline3d, &quadratic,
             {{u"Fit/Smooth", "s:Quadratic"}, {u"Closed", "b:1"}, {u"Length", "d:10"}});
  // The first segment is 5 long (3 and 4 in the plane) and the second rises by 2, so the length is
  // 7 and has to include z.
  const AcDb3dPolyline steps(AcDb::k3dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0), AcGePoint3d(3, 4, 2)});
  ExpectRows(kStdPropertyKeyPolyline3d, &steps, {{u"Length", "d:7"}});
  // Type 5 has no entry in the three names. The ASSERT makes sure the entity really holds 5, so
  // that "None" below tests the getter's fallback and not a value already changed by the entity.
  const AcDb3dPolyline other(static_cast<AcDb::Poly3dType>(5), {AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 5)});
  ASSERT_EQ(static_cast<int>(other.polyType()), 5);
  ExpectRows(kStdPropertyKeyPolyline3d, &other, {{u"Fit/Smooth", "s:None"}});
}

TEST_F(StdCurveRowsTest, EllipsesAndSplines) {
  // The ratio 0.5 applies to the major axis of length 3, which gives a minor radius of 1.5.
  // Without end parameters the ellipse is complete and ends at 360 degrees.
  const AcDbEllipse ellipse(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 0, 0), 0.5);
  ExpectRows(kStdPropertyKeyEllipse, &ellipse,
             {{u"Major radius", "d:3"},
              {u"Minor radius", "d:1.5"},
              {u"Radius ratio", "d:0.5"},
              {u"Major axis vector X", "d:3"},
              {u"Minor axis vector Y", "d:1.5"},
              {u"Center X", "d:1"},
              {u"End angle", "d:360"}});
  ExpectNearRows(kStdPropertyKeyEllipse, &ellipse, {{u"Area", kPi * 3 * 1.5}});
  // Parameters 0 to pi cover half of the ellipse, so half of the full area is expected.
  const AcDbEllipse half(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 0, 0), 0.5, 0.0, kPi);
  ExpectNearRows(kStdPropertyKeyEllipse, &half, {{u"Area", kPi * 3 * 1.5 / 2}});

  AcGePoint3dArray fitPoints;
  for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0)}) fitPoints.append(p);
  // The argument 4 is the order, one more than the expected degree of 3. The tangents differ in
  // axis and sign, so start and end cannot be confused. A spline defined by fit points is expected
  // to show no control points.
  const AcDbSpline fitted(fitPoints, AcGeVector3d(1, 0, 0), AcGeVector3d(0, -1, 0), 4, 0.25);
  ExpectRows(kStdPropertyKeySpline, &fitted,
             {{u"Method", "s:Fit"},
              {u"Number of fit points", "i:3"},
              {u"Number of control points", "i:0"},
              {u"Fit tolerance", "d:0.25"},
              {u"Start tangent vector X", "d:1"},
              {u"End tangent vector Y", "d:-1"},
              {u"Degree", "i:3"}});

  AcGePoint3dArray controls;
  for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 0), AcGePoint3d(3, 2, 0), AcGePoint3d(4, 0, 0)})
    controls.append(p);
  AcGeDoubleArray knots, weights;
  // A cubic with four control points needs 4 + 3 + 1 = 8 knots. Four equal knots at each end make
  // the curve start and end exactly on the outer control points.
  for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
  // The empty weights go with the first flag, which says the spline is not rational. As a single
  // cubic piece the curve is x = 3t + 3t^2 - 2t^3 and y = 6t(1 - t), and integrating y over x
  // gives 3 + 1.2 = 4.2, the area expected below.
  const AcDbSpline controlled(3, false, false, false, controls, knots, weights);
  // With no fit data, the tolerance and both tangents have to read as zeros instead of failing or
  // keeping stale values.
  ExpectRows(kStdPropertyKeySpline, &controlled,
             {{u"Method", "s:Control vertices"},
              {u"Number of fit points", "i:0"},
              {u"Number of control points", "i:4"},
              {u"Fit tolerance", "d:0"},
              {u"Start tangent vector X", "d:0"},
              {u"Start tangent vector Y", "d:0"},
              {u"End tangent vector X", "d:0"},
              {u"End tangent vector Y", "d:0"},
              {u"Closed", "b:0"},
              {u"Periodic", "b:0"},
              {u"Planar", "b:1"}});
  // The region between the curve and the chord from (4, 0) back to (0, 0).
  ExpectNearRows(kStdPropertyKeySpline, &controlled, {{u"Area", 4.2}});
}

TEST_F(StdCurveRowsTest, ConstructionLinesAndRays) {
  // The second point is the base point plus the unit direction: (1, 2) + (0, 1) = (1, 3).
  AcDbRay ray;
  ASSERT_EQ(ray.setBasePoint(AcGePoint3d(1, 2, 0)), Acad::eOk);
  ASSERT_EQ(ray.setUnitDir(AcGeVector3d(0, 1, 0)), Acad::eOk);
  ExpectRows(kStdPropertyKeyRay, &ray,
             {{u"Second point X", "d:1"}, {u"Second point Y", "d:3"}, {u"Basepoint Y", "d:2"}, {u"Direction vector Y", "d:1"}});
  // The same rule for a line without ends: x is -1 + 1 = 0, and z stays at the base point's 2.
  AcDbXline xline;
  ASSERT_EQ(xline.setBasePoint(AcGePoint3d(-1, 0, 2)), Acad::eOk);
  ASSERT_EQ(xline.setUnitDir(AcGeVector3d(1, 0, 0)), Acad::eOk);
  ExpectRows(kStdPropertyKeyXline, &xline, {{u"Second point X", "d:0"}, {u"Second point Z", "d:2"}});
}

}  // namespace KVS_UNITY_ID
}  // namespace
