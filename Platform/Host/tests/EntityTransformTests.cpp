// transformBy of each entity class: translations exact, rotations and mirrors where the class can take
// them, refused matrices leaving the entity unchanged.
#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbWipeout.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

std::string Text(const AcGePoint3d& p) {
  std::ostringstream out;
  out << std::round(p.x * 1e9) / 1e9 + 0.0 << "," << std::round(p.y * 1e9) / 1e9 + 0.0 << ","
      << std::round(p.z * 1e9) / 1e9 + 0.0;
  return out.str();
}
std::string Text(double value) { return std::to_string(std::round(value * 1e6) / 1e6 + 0.0); }

AcGeMatrix3d Translation() { return AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0)); }
AcGeMatrix3d QuarterTurn() { return AcGeMatrix3d::rotation(kHalfPi, AcGeVector3d::kZAxis); }
AcGeMatrix3d Stretch() {
  AcGeMatrix3d m;
  m(0, 0) = 2.0;
  return m;
}
AcGeMatrix3d MirrorX() {
  AcGeMatrix3d m;
  m(0, 0) = -1.0;
  return m;
}

AcDbHatch* BulgedHatch() {
  auto* hatch = new AcDbHatch;
  AcGePoint2dArray points;
  AcGeDoubleArray bulges;
  for (const AcGePoint2d& p : {AcGePoint2d(1, 0), AcGePoint2d(3, 0), AcGePoint2d(3, 2)}) points.append(p);
  for (double b : {0.5, 0.0, 0.0}) bulges.append(b);
  hatch->appendLoop(AcDbHatch::kExternal, points, bulges);
  hatch->setPatternAngle(0.25);
  return hatch;
}

std::string HatchState(const AcDbEntity& entity) {
  const auto& hatch = static_cast<const AcDbHatch&>(entity);
  Adesk::Int32 type = 0;
  AcGePoint2dArray points;
  AcGeDoubleArray bulges;
  hatch.getLoopAt(0, type, points, bulges);
  return Text(AcGePoint3d(points[0].x, points[0].y, 0)) + " bulge " + Text(bulges[0]) + " angle " +
         Text(hatch.patternAngle());
}

TEST(EntityTransform, EachClassMovesItsDataOrRefusesUnchanged) {
  struct Case {
    const char* name;
    std::function<AcDbEntity*()> make;
    AcGeMatrix3d xform;
    Acad::ErrorStatus status;
    std::function<std::string(const AcDbEntity&)> state;
    std::string expected;  // after an eOk; a refusal must leave the state as it was
  };
  auto lineStart = [](const AcDbEntity& e) { return Text(static_cast<const AcDbLine&>(e).startPoint()); };
  auto circle = [](const AcDbEntity& e) {
    const auto& c = static_cast<const AcDbCircle&>(e);
    return Text(c.center()) + " r " + Text(c.radius());
  };
  auto arc = [](const AcDbEntity& e) {
    const auto& a = static_cast<const AcDbArc&>(e);
    return Text(a.center()) + " " + Text(a.startAngle()) + " " + Text(a.endAngle()) + " n " +
           Text(AcGePoint3d::kOrigin + a.normal());
  };
  auto ellipse = [](const AcDbEntity& e) {
    const auto& el = static_cast<const AcDbEllipse&>(e);
    return Text(el.center()) + " major " + Text(AcGePoint3d::kOrigin + el.majorAxis());
  };
  auto polyline = [](const AcDbEntity& e) {
    AcGePoint3d p;
    double bulge = 0;
    static_cast<const AcDbPolyline&>(e).getPointAt(1, p);
    static_cast<const AcDbPolyline&>(e).getBulgeAt(0, bulge);
    return Text(p) + " bulge " + Text(bulge);
  };
  auto solid = [](const AcDbEntity& e) {
    AcGePoint3d p;
    static_cast<const AcDbSolid&>(e).getPointAt(2, p);
    return Text(p);
  };
  auto reference = [](const AcDbEntity& e) { return Text(static_cast<const AcDbBlockReference&>(e).position()); };
  auto image = [](const AcDbEntity& e) {
    AcGePoint3d origin;
    AcGeVector3d u, v;
    static_cast<const AcDbWipeout&>(e).getOrientation(origin, u, v);
    return Text(origin) + " u " + Text(AcGePoint3d::kOrigin + u);
  };
  auto makePolyline = [](double bulge) {
    return [bulge]() -> AcDbEntity* {
      auto* p = new AcDbPolyline;
      p->addVertexAt(0, AcGePoint2d(0, 0), bulge);
      p->addVertexAt(1, AcGePoint2d(1, 0));
      return p;
    };
  };
  auto makeArc = [] { return new AcDbArc(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 1.0, 0.0, kHalfPi); };
  auto makeWipeout = [] {
    auto* w = new AcDbWipeout;
    w->setOrientation(AcGePoint3d(1, 1, 0), AcGeVector3d(2, 0, 0), AcGeVector3d(0, 2, 0));
    return w;
  };
  const Case cases[] = {
      {"line moved", [] { return new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)); }, Translation(), Acad::eOk,
       lineStart, "11,2,3"},
      {"line stretched", [] { return new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)); }, Stretch(), Acad::eOk,
       lineStart, "2,2,3"},
      {"circle turned", [] { return new AcDbCircle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 2.0); }, QuarterTurn(),
       Acad::eOk, circle, "0,1,0 r 2.000000"},
      {"circle stretched", [] { return new AcDbCircle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 2.0); }, Stretch(),
       Acad::eCannotScaleNonUniformly, circle, ""},
      {"arc turned", makeArc, QuarterTurn(), Acad::eOk, arc, "0,1,0 1.570796 3.141593 n 0,0,1"},
      {"arc mirrored", makeArc, MirrorX(), Acad::eOk, arc, "-1,0,0 0.000000 1.570796 n 0,0,-1"},
      {"ellipse moved",
       [] { return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5); },
       Translation(), Acad::eOk, ellipse, "10,0,0 major 2,0,0"},
      {"polyline turned", makePolyline(0.5), QuarterTurn(), Acad::eOk, polyline, "0,1,0 bulge 0.500000"},
      {"straight polyline stretched", makePolyline(0.0), Stretch(), Acad::eOk, polyline, "2,0,0 bulge 0.000000"},
      {"bulged polyline stretched", makePolyline(0.5), Stretch(), Acad::eCannotScaleNonUniformly, polyline, ""},
      {"solid moved",
       [] { return new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)); }, Translation(),
       Acad::eOk, solid, "10,1,0"},
      {"reference moved", [] { return new AcDbBlockReference(AcGePoint3d(1, 1, 0), AcDbObjectId()); }, Translation(),
       Acad::eOk, reference, "11,1,0"},
      {"reference turned", [] { return new AcDbBlockReference(AcGePoint3d(1, 1, 0), AcDbObjectId()); }, QuarterTurn(),
       Acad::eCannotScaleNonUniformly, reference, ""},
      {"wipeout turned", makeWipeout, QuarterTurn(), Acad::eOk, image, "-1,1,0 u 0,2,0"},
      {"hatch moved", BulgedHatch, Translation(), Acad::eOk, HatchState, "11,0,0 bulge 0.500000 angle 0.250000"},
      {"hatch mirrored", BulgedHatch, MirrorX(), Acad::eOk, HatchState, "-1,0,0 bulge -0.500000 angle 2.891593"},
      {"hatch lifted", BulgedHatch, AcGeMatrix3d::translation(AcGeVector3d(0, 0, 1)), Acad::eCannotScaleNonUniformly,
       HatchState, ""},
      {"hatch stretched", BulgedHatch, Stretch(), Acad::eCannotScaleNonUniformly, HatchState, ""},
      {"spline moved",
       [] {
         AcGePoint3dArray fit;
         fit.append({1, 0, 0});
         fit.append({2, 1, 0});
         return new AcDbSpline(fit);
       },
       Translation(), Acad::eOk,
       [](const AcDbEntity& e) {
         AcGePoint3dArray points;
         int degree = 0;
         double tolerance = 0;
         Adesk::Boolean tangents = false;
         AcGeVector3d start, end;
         static_cast<const AcDbSpline&>(e).getFitData(points, degree, tolerance, tangents, start, end);
         return Text(points.first());
       },
       "11,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AcDbEntity> entity(c.make());
    const std::string before = c.state(*entity);
    EXPECT_EQ(entity->transformBy(c.xform), c.status);
    EXPECT_EQ(c.state(*entity), c.status == Acad::eOk ? c.expected : before);
  }
}

TEST(EntityTransform, SingularOrNonFiniteMatricesAreRefused) {
  AcDbLine line(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
  AcGeMatrix3d flat;
  flat(2, 2) = 0.0;
  AcGeMatrix3d nan;
  nan(0, 3) = std::nan("");
  EXPECT_EQ(line.transformBy(flat), Acad::eInvalidInput);
  EXPECT_EQ(line.transformBy(nan), Acad::eInvalidInput);
  EXPECT_EQ(line.startPoint(), AcGePoint3d(1, 2, 3));
}

}  // namespace
