// The pieces of host dimensions: the extension lines and the dimension line or arc of every class, in
// the order stored gap records rely on, and the classes without pieces.
#include "Dimensions/KvDimensionPieces.h"

#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"
#include "GateHostFixture.h"

#include <Host/AcDbDimensions.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = std::numbers::pi;

// A point with z left out lies in the xy plane, as do all the points of these tests.
AcGePoint3d P(double x, double y, double z = 0.0) { return {x, y, z}; }

// Values below 1e-9 in size become plain 0. A sine or cosine of a right angle leaves residues near
// 6e-17, and a negative zero would print as "-0"; either would break the exact text comparison.
double Clean(double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; }

std::string Text(const KvGePoint3d& p) {
  char buffer[96];
  // Six significant digits hide rounding noise, so expected values such as 6.32456 can be written
  // by hand.
  std::snprintf(buffer, sizeof buffer, "(%.6g,%.6g,%.6g)", Clean(p.x), Clean(p.y), Clean(p.z));
  return buffer;
}

// A piece as one line: "line start-end", "arc c=centre r=radius start-end" or "none".
std::string Describe(const KvsEntityGeometry& g) {
  // The null test comes first, because an empty geometry has no type to ask for.
  if (g.isNull()) return "none";
  if (g.geometryType() == KvsEntityGeometry::kLine)
    return "line " + Text(g.line().startPoint()) + "-" + Text(g.line().endPoint());
  if (g.geometryType() == KvsEntityGeometry::kCircArc) {
    char radius[32];
    std::snprintf(radius, sizeof radius, "%.6g", g.circarc().radius());
    return "arc c=" + Text(g.circarc().center()) + " r=" + radius + " " + Text(g.circarc().startPoint()) + "-" +
           Text(g.circarc().endPoint());
  }
  // No expected text starts with "kind", so a geometry of another type, such as the point the
  // tests put in beforehand, fails the comparison and shows its type number.
  return "kind " + std::to_string(g.geometryType());
}

// A new dimension of the class with k = 2, DIMEXE 0.5 and DIMDLE 0.25: extension lines go 1 past their
// meeting points, straight dimension lines 0.5 past both ends.
template <class T>
std::function<AcDbDimension*()> Make(std::function<void(T&)> fill) {
  // The common values are set before fill runs, so a case can still override them, as the test
  // with DIMSCALE 0 does. Each call makes a new dimension that belongs to the caller.
  return [fill] {
    auto* d = new T;
    d->setDimscale(2.0);
    d->setDimexe(0.5);
    d->setDimdle(0.25);
    fill(*d);
    return d;
  };
}

class DimensionPiecesTest : public kvs::testing::gate::GateHostTest {
 protected:
  // The platform's own classes need their runtime class registered before a test makes or casts
  // one, so this follows the host setup and precedes every test body.
  void SetUp() override {
    GateHostTest::SetUp();
    KvArcDimension::rxInit();
    KvHugeRadius::rxInit();
    KvOffsetDimension::rxInit();
  }
};

TEST_F(DimensionPiecesTest, PiecesByClass) {
  struct Case {
    const char* name;
    std::function<AcDbDimension*()> make;
    // The index is the piece number: 0 and 1 are the extension lines, 2 is the dimension line or
    // arc. Start and end are compared in order, so a reversed line fails too.
    std::array<const char*, 3> pieces;
  } cases[] = {
      {"rotated: piece 0 from the second point, the line along the rotation",
       Make<AcDbRotatedDimension>([](auto& d) {
         // The dimension line is x = 6, so the extension lines meet it at (6,10) and (6,0) and end
         // 1 further, at x = 7.
         d.setXLine1Point(P(0, 0)), d.setXLine2Point(P(2, 10)), d.setDimLinePoint(P(6, 5));
         d.setRotation(kPi / 2);
       }),
       {"line (2,10,0)-(7,10,0)", "line (0,0,0)-(7,0,0)", "line (6,10.5,0)-(6,-0.5,0)"}},
      {"rotated with an oblique angle: the extension lines slanted",
       Make<AcDbRotatedDimension>([](auto& d) {
         // From (10,2) the 45 degree slant reaches y = 6 at (14,6); 1 more along the slant adds
         // 0.7071 to x and y.
         d.setXLine1Point(P(0, 0)), d.setXLine2Point(P(10, 2)), d.setDimLinePoint(P(5, 6));
         d.setOblique(kPi / 4);
       }),
       {"line (10,2,0)-(14.7071,6.70711,0)", "line (0,0,0)-(6.70711,6.70711,0)", "line (14.5,6,0)-(5.5,6,0)"}},
      {"aligned: piece 0 from the first point, the line along the points",
       Make<AcDbAlignedDimension>([](auto& d) {
         // The points' direction is (0.8,0.6) and the line lies 5 away along (-0.6,0.8). The
         // meeting points are therefore (-3,4) and (5,10), and the extension lines are 6 long.
         d.setXLine1Point(P(0, 0)), d.setXLine2Point(P(8, 6)), d.setDimLinePoint(P(-3, 4));
       }),
       {"line (0,0,0)-(-3.6,4.8,0)", "line (8,6,0)-(4.4,10.8,0)", "line (-3.4,3.7,0)-(5.4,10.3,0)"}},
      {"platform arc dimension: a circle of the measured radius through the arc point",
       Make<KvArcDimension>([](auto& d) {
         // The radius is 5, the distance from the centre to (4,3). The circle's centre moves to
         // (0,2) so that it passes through (0,7), and x = 4 meets it at y = 5.
         d.setCenterPoint(P(0, 0)), d.setXLine1Point(P(4, 3)), d.setXLine2Point(P(-4, 3)), d.setArcPoint(P(0, 7));
       }),
       {"line (4,3,0)-(4,6,0)", "line (-4,3,0)-(-4,6,0)", "arc c=(0,2,0) r=5 (4,5,0)-(-4,5,0)"}},
      {"platform arc dimension: the second extension line misses the circle",
       Make<KvArcDimension>([](auto& d) {
         // The line x = -6 lies outside the circle of radius 5 about (0,2). Without that meeting
         // point the arc is missing as well, while piece 0 is still given.
         d.setCenterPoint(P(0, 0)), d.setXLine1Point(P(4, 3)), d.setXLine2Point(P(-6, 0)), d.setArcPoint(P(0, 7));
       }),
       {"line (4,3,0)-(4,6,0)", "none", "none"}},
      {"arc length below 90 degrees: extension lines along the bisector",
       Make<AcDbArcDimension>([](auto& d) {
         // The angle is about 74 degrees. The line x = 3 meets radius 7 at y = sqrt(49 - 9) =
         // 6.32456.
         d.setCenterPoint(P(0, 0)), d.setXLine1Point(P(3, 4)), d.setXLine2Point(P(-3, 4)), d.setArcPoint(P(0, 7));
       }),
       {"line (3,4,0)-(3,7.32456,0)", "line (-3,4,0)-(-3,7.32456,0)",
        "arc c=(0,0,0) r=7 (3,6.32456,0)-(-3,6.32456,0)"}},
      {"arc length at 106 degrees: radial extension lines, the arc between the bisector crossings",
       Make<AcDbArcDimension>([](auto& d) {
         // The extension lines run radially to 7 + 1 = 8, but the arc ends where x = 4 and x = -4
         // cross radius 7, at y = sqrt(49 - 16) = 5.74456.
         d.setCenterPoint(P(0, 0)), d.setXLine1Point(P(4, 3)), d.setXLine2Point(P(-4, 3)), d.setArcPoint(P(0, 7));
       }),
       {"line (4,3,0)-(6.4,4.8,0)", "line (-4,3,0)-(-6.4,4.8,0)",
        "arc c=(0,0,0) r=7 (4,5.74456,0)-(-4,5.74456,0)"}},
      {"three-point angular: piece 0 from the second point, extension lines meet the arc radially",
       Make<AcDb3PointAngularDimension>([](auto& d) {
         // The radius is 5. The point at distance 3 goes outwards to 6, the one at distance 10
         // inwards to 4, so the prolongation follows the direction of travel.
         d.setCenterPoint(P(0, 0)), d.setXLine1Point(P(10, 0)), d.setXLine2Point(P(0, 3)), d.setArcPoint(P(3, 4));
       }),
       {"line (0,3,0)-(0,6,0)", "line (10,0,0)-(4,0,0)", "arc c=(0,0,0) r=5 (0,5,0)-(5,0,0)"}},
      {"three-point angular: an extension point at the centre",
       Make<AcDb3PointAngularDimension>([](auto& d) {
         // A point at the centre gives no radial direction, so its extension line and the arc are
         // both missing.
         d.setCenterPoint(P(0, 0)), d.setXLine1Point(P(10, 0)), d.setXLine2Point(P(0, 0)), d.setArcPoint(P(3, 4));
       }),
       {"none", "line (10,0,0)-(4,0,0)", "none"}},
      {"radial: the dimension line from the point nearest the text",
       Make<AcDbRadialDimension>([](auto& d) {
         // The text projects onto the direction (0.6,0.8) at distance 10.4. The line runs from
         // 10.4 + 0.5 = 10.9 back to 5 - 0.5 = 4.5.
         d.setCenter(P(0, 0)), d.setChordPoint(P(3, 4)), d.setTextPosition(P(4, 10));
       }),
       {"line (0,0,0)-(3,4,0)", "none", "line (6.54,8.72,0)-(2.7,3.6,0)"}},
      {"diametric: piece 0 across the circle",
       Make<AcDbDiametricDimension>([](auto& d) {
         // Here the text projects to distance 0.8, inside the circle, so the line runs from 0.3 to
         // 5.5.
         d.setFarChordPoint(P(-3, -4)), d.setChordPoint(P(3, 4)), d.setTextPosition(P(0, 1));
       }),
       {"line (-3,-4,0)-(3,4,0)", "none", "line (0.18,0.24,0)-(3.3,4.4,0)"}},
      {"ordinate",
       Make<AcDbOrdinateDimension>([](auto& d) {
         d.setOrigin(P(0, 0)), d.setDefiningPoint(P(5, 5)), d.setLeaderEndPoint(P(5, 9));
       }),
       {"none", "none", "none"}},
      {"two-line angular",
       Make<AcDb2LineAngularDimension>([](auto& d) {
         d.setXLine1Start(P(0, 0)), d.setXLine1End(P(10, 0)), d.setXLine2Start(P(0, 0)), d.setXLine2End(P(0, 10));
         d.setArcPoint(P(4, 4));
       }),
       {"none", "none", "none"}},
      {"huge radius", Make<KvHugeRadius>([](auto& d) { d.setCenter(P(0, 0)), d.setChordPoint(P(3, 4)); }),
       {"none", "none", "none"}},
      {"offset dimension",
       Make<KvOffsetDimension>([](auto& d) {
         // These are the points of the aligned case; the class alone decides that there are no
         // pieces.
         d.setXLine1Point(P(0, 0)), d.setXLine2Point(P(8, 6)), d.setDimLinePoint(P(-3, 4));
       }),
       {"none", "none", "none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dimension is never appended to a drawing, so the test has to free it.
    std::unique_ptr<AcDbDimension> dim(c.make());
    ASSERT_NE(dim, nullptr);
    for (int piece = 0; piece < 3; ++piece) {
      SCOPED_TRACE(piece);
      // The out geometry starts as something else, so a false must clear it.
      KvsEntityGeometry geometry(KvGePoint3d(1, 2, 3));
      const bool has = KvGetDimensionPiece(piece, dim.get(), geometry);
      EXPECT_EQ(Describe(geometry), c.pieces[piece]);
      // The return value and the geometry must agree, whichever pieces the case expects.
      EXPECT_EQ(has, !geometry.isNull());
    }
  }
}

// The prolongations take the effective scale: a dimension of the working drawing with DIMSCALE 0
// follows the drawing's.
TEST_F(DimensionPiecesTest, ScaleZeroTakesTheEffectiveScale) {
  ASSERT_EQ(m_db->setDimscale(4.0), Acad::eOk);
  auto* made = Make<AcDbRotatedDimension>([](auto& d) {
    d.setXLine1Point(P(0, 0)), d.setXLine2Point(P(10, 0)), d.setDimLinePoint(P(5, 6));
    d.setDimscale(0.0);
  })();
  const AcDbObjectId id = Append(made);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
  KvsEntityGeometry extension, line;
  // These checks don't end the test on failure, so the object is closed in either case.
  EXPECT_TRUE(KvGetDimensionPiece(KVS_DIMPIECE_EXTENSION_0, AcDbDimension::cast(object), extension));
  EXPECT_TRUE(KvGetDimensionPiece(KVS_DIMPIECE_DIMENSION_LINE, AcDbDimension::cast(object), line));
  object->close();
  EXPECT_EQ(Describe(extension), "line (10,0,0)-(10,8,0)");
  EXPECT_EQ(Describe(line), "line (11,6,0)-(-1,6,0)");
}

TEST_F(DimensionPiecesTest, NoDimensionOrAPieceOutsideTheLines) {
  std::unique_ptr<AcDbDimension> dim(Make<AcDbAlignedDimension>([](auto& d) { d.setXLine2Point(P(5, 0)); })());
  // The dimension is of a class with pieces, so the refusal comes from the piece number.
  for (const std::int32_t piece : {-1, KVS_DIMPIECE_ARROW_0, KVS_DIMPIECE_ARROW_1}) {
    KvsEntityGeometry geometry(KvGePoint3d(1, 2, 3));
    EXPECT_FALSE(KvGetDimensionPiece(piece, dim.get(), geometry)) << piece;
    EXPECT_TRUE(geometry.isNull()) << piece;
  }
  // A fresh point again, so that clearing is also checked for a null dimension.
  KvsEntityGeometry geometry(KvGePoint3d(1, 2, 3));
  EXPECT_FALSE(KvGetDimensionPiece(KVS_DIMPIECE_EXTENSION_0, nullptr, geometry));
  EXPECT_TRUE(geometry.isNull());
}

}  // namespace KVS_UNITY_ID
}  // namespace
