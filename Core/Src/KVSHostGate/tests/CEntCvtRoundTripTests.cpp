// Tests of the two directions together: host entities read as geometry and made again give the same
// geometry and class; the NURBS exchange keeps the curve; platform curves handed to the host library.
#include "EntCvt/CEntCvt.h"

#include "EntCvtTestSupport.h"
#include "GateHostFixture.h"

#include <KvsHostBridge.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXline.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcGeCurves.h>
#include <Host/AcGeNurbSurface.h>
#include <KvGeL/KvGeSurfaces.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
// Checks that CEntCvt loses nothing when geometry crosses between host and platform. Entities are
// read with GetEntityGeometry, made or filled again with ConvertGeom, and read once more, so that
// two platform-side reads can be compared. The NURBS tests send curves through NurbsToSpline and
// SplineToNurbs and compare points along them, because the knots may come back in another form.
// The last tests hand platform curves and surfaces to host classes and check the error codes for
// null, unknown or inconsistent input.
constexpr double kPi = std::numbers::pi;

using kvs::testing::gate::Owned;
using kvs::testing::gate::ContextObject;


class EntCvtRoundTripTest : public GateHostTest {};

// Both kinds share three corners. The 3D one lifts each vertex by its own x, giving (0,0,0),
// (4,0,4) and (4,3,4), so it does not lie in a plane of constant z; the 2D one gives each vertex a
// bulge of 0.25. The caller owns the result.
AcDbEntity* HeavyPolyline(bool threeD) {
  const AcGePoint3d points[] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
  if (threeD) {
    auto* pl = new AcDb3dPolyline;
    for (const AcGePoint3d& p : points) pl->appendVertex(new AcDb3dPolylineVertex(p + AcGeVector3d(0, 0, p.x)));
    return pl;
  }
  auto* pl = new AcDb2dPolyline;
  for (const AcGePoint3d& p : points) pl->appendVertex(new AcDb2dVertex(p, 0.25));
  return pl;
}

// The spline is rational exactly when weights are given, and its periodic flag is always false; a
// test that needs a periodic spline calls the constructor itself. The knots are passed on
// unchecked, so a row can use a knot count that is not the clamped one. The caller owns the
// result.
AcDbSpline* Spline(int degree, std::vector<AcGePoint3d> points, std::vector<double> knots,
                   std::vector<double> weights = {}, bool closed = false) {
  AcGePoint3dArray p;
  for (const AcGePoint3d& point : points) p.append(point);
  AcGeDoubleArray k, w;
  for (double knot : knots) k.append(knot);
  for (double weight : weights) w.append(weight);
  return new AcDbSpline(degree, !weights.empty(), closed, false, p, k, w);
}

TEST_F(EntCvtRoundTripTest, EntitiesComeBackAsTheyWereRead) {
  // These two objects are the context for the heavy polyline rows; the other rows pass null. With
  // them the class check in the loop expects a 2D or 3D polyline back instead of a lightweight
  // one.
  ContextObject as2d({0x3930C846, 0x7826, 0x42C8, {0xBB, 0x55, 0xB8, 0x48, 0x6A, 0xAC, 0x35, 0x75}});
  ContextObject as3d({0xE3F735B6, 0x2BDA, 0x4EA5, {0xB9, 0xAF, 0x2A, 0x48, 0xBD, 0x66, 0xF9, 0x40}});
  // The tilted normal, the elevation, a bulge on the first vertex, an identifier of 9 on the
  // second and the closed flag give the reading several properties to carry besides the points.
  auto polyline = [] {
    auto* pl = new AcDbPolyline;
    pl->setNormal(AcGeVector3d(0, 1, 1).normal());
    pl->setElevation(1.5);
    pl->addVertexAt(0, {0, 0}, 0.4);
    pl->addVertexAt(1, {2, 0}, 0, -1, -1, 9);
    pl->addVertexAt(2, {2, 2});
    pl->setClosed(true);
    return pl;
  };
  // The wipeout comes from the converter itself: CreateEntity turns a hatch of kind 2 with one
  // closed triangle into the host entity that the row then reads.
  auto wipeout = [] {
    kvsHatch hatch;
    KvsArray<KvGePoint3d> points;
    for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0), KvGePoint3d(0, 2, 0)}) points.Add(p);
    kvsPline3d contour;
    contour.set(points, KvsArray<double>());
    contour.setClosed(true);
    hatch.contours.Add(contour);
    hatch.kind = 2;
    AcDbEntity* made = nullptr;
    CEntCvt::CreateEntity(made, KvsEntityGeometry(hatch), 0, nullptr, nullptr);
    return made;
  };
  struct Row {
    const char* name;
    std::function<AcDbEntity*()> make;
    IKvObject* context = nullptr;
  } rows[] = {
      {"line", [] { return new AcDbLine({1, 2, 3}, {-4, 5, 6}); }},
      {"point", [] { return new AcDbPoint({1, 2, 3}); }},
      {"ray", [] {
         auto* r = new AcDbRay;
         r->setBasePoint({1, 2, 3});
         r->setUnitDir(AcGeVector3d(1, 1, 0).normal());
         return r;
       }},
      {"construction line", [] {
         auto* x = new AcDbXline;
         x->setBasePoint({-1, 0, 2});
         x->setUnitDir({0, 0, 1});
         return x;
       }},
      {"text, centred at the top", [] {
         // The alignment point counts only for a text that is not left and baseline aligned, so
         // both modes are set before it.
         auto* t = new AcDbText({1, 1, 0}, u"Round", AcDbObjectId::kNull, 2.0, 0.5);
         t->setHorizontalMode(AcDb::kTextCenter);
         t->setVerticalMode(AcDb::kTextTop);
         t->setAlignmentPoint({1, 1, 0});
         return t;
       }},
      {"arc, tilted", [] { return new AcDbArc({1, 0, 2}, AcGeVector3d(1, 1, 1).normal(), 2.5, 0.3, 4.0); }},
      {"circle", [] { return new AcDbCircle({1, 2, 3}, {0, 0, -1}, 0.75); }},
      {"ellipse arc", [] { return new AcDbEllipse({1, 1, 0}, {0, 0, 1}, {0, 3, 0}, 0.4, 0.5, 2.0); }},
      {"whole ellipse", [] { return new AcDbEllipse({0, 0, 0}, {0, 1, 0}, {2, 0, 0}, 0.5); }},
      {"lightweight polyline", polyline},
      {"2D polyline", [] { return HeavyPolyline(false); }, &as2d},
      {"3D polyline", [] { return HeavyPolyline(true); }, &as3d},
      {"clamped spline", [] { return Spline(2, {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}}, {0, 0, 0, 0.5, 1, 1, 1}); }},
      {"rational spline",
       [] { return Spline(2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 0, 1, 1, 1}, {1, std::sqrt(0.5), 1}); }},
      {"wipeout", wipeout},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Owned original(row.make());
    KvsEntityGeometry first;
    // The later steps need this geometry, so a failed read ends the test here instead of comparing
    // empty values.
    ASSERT_EQ(CEntCvt::GetEntityGeometry(first, original.get()), S_OK);
    AcDbEntity* made = nullptr;
    ASSERT_EQ(CEntCvt::ConvertGeom(made, first, 0, nullptr, m_db, row.context), S_OK);
    // ConvertGeom hands back a new entity through the raw pointer; the wrapper takes it over
    // before the checks, so it is released whatever they find.
    Owned again(made);
    // The class is checked apart from the geometry, because equal geometry alone would not tell
    // which host class was made.
    EXPECT_EQ(again->isA(), original->isA());
    KvsEntityGeometry second;
    ASSERT_EQ(CEntCvt::GetEntityGeometry(second, again.get()), S_OK);
    // The comparison is between two platform-side reads, so it covers what GetEntityGeometry reads
    // and no other host property.
    EXPECT_TRUE(second == first);
  }
}

// A linked host text written back through the filling form (as a platform-side move or string edit is)
// keeps its rotation in its own plane, whichever way its plane faces.
TEST_F(EntCvtRoundTripTest, TextsWrittenBackKeepTheirRotation) {
  // Returns a maker for the row table. The inner lambda copies the normal, since it runs after
  // this call has ended and a reference to the parameter would dangle.
  const auto text = [](AcGeVector3d normal) {
    return [normal]() -> AcDbEntity* {
      auto* t = new AcDbText({1, 1, 0}, u"Turned", AcDbObjectId::kNull, 2.0, 0.5);
      t->setNormal(normal);
      return t;
    };
  };
  // The entity must be one of the two text classes: when it is no multiline text, the result of
  // the second cast is used without a check.
  const auto rotation = [](const AcDbEntity* e) {
    if (const auto* m = AcDbMText::cast(e)) return m->rotation();
    return AcDbText::cast(e)->rotation();
  };
  struct Row {
    const char* name;
    std::function<AcDbEntity*()> make;
  } rows[] = {
      {"text facing +z", text({0, 0, 1})},
      {"text facing -z", text({0, 0, -1})},
      {"text, tilted", text(AcGeVector3d(1, 2, 2).normal())},
      {"multiline text, tilted",
       [] {
         auto* m = new AcDbMText;
         m->setContents(u"Turned");
         m->setTextHeight(2.0);
         m->setNormal(AcGeVector3d(1, 2, 2).normal());
         m->setRotation(0.5);
         return m;
       }},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Owned entity(row.make());
    KvsEntityGeometry read;
    ASSERT_EQ(CEntCvt::GetEntityGeometry(read, entity.get()), S_OK);
    // This overload writes into the entity it is given instead of making one, so ownership stays
    // with the wrapper and the old values are those being overwritten.
    ASSERT_EQ(CEntCvt::ConvertGeom(entity.get(), read, nullptr, m_db), S_OK);
    // The angle is measured in the text's own plane. For a text facing -z, 0.5 there is pi - 0.5
    // when seen from +z, so mixing up the two frames would show here.
    EXPECT_NEAR(rotation(entity.get()), 0.5, 1e-9);
    KvsEntityGeometry again;
    ASSERT_EQ(CEntCvt::GetEntityGeometry(again, entity.get()), S_OK);
    EXPECT_TRUE(again == read);
  }
}

// ---- The NURBS exchange ---------------------------------------------------------------------------

void ExpectSameCurve(const KvGeNurbCurve3d& a, const KvGeNurbCurve3d& b) {
  // The two curves may run over different parameter ranges, so points are compared at equal
  // fractions of each curve's own interval rather than at equal parameters.
  KvGeInterval ia, ib;
  a.getInterval(ia);
  b.getInterval(ib);
  // The loop includes 0 and 20, so both ends are compared as well as 19 points between them.
  for (int i = 0; i <= 20; ++i) {
    const double t = i / 20.0;
    const KvGePoint3d pa = a.evalPoint(ia.lowerBound() + t * ia.length());
    const KvGePoint3d pb = b.evalPoint(ib.lowerBound() + t * ib.length());
    EXPECT_LT(pa.distanceTo(pb), 1e-9) << t;
  }
}

// The degree is set to 3 with no knots or control points before the fit data goes in. The end
// directions are passed in both cases, and the flag says whether they apply. The fit tolerance is
// 0.
KvGeNurbCurve3d FitCurve(std::vector<KvGePoint3d> points, bool tangents) {
  KvGeNurbCurve3d curve;
  curve.set(3, {}, {});
  curve.setFitData(points, 0.0, tangents, KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
  return curve;
}

// Curve → spline → curve. Knots not in the clamped form go through the host's split and join and come
// back clamped (count = control points + degree + 1), the periodic flag kept; fit data comes back as the
// control data fitted through it.
TEST_F(EntCvtRoundTripTest, NurbsExchangeKeepsTheCurve) {
  // Six points with 7 knots make the layout with one knot more than control points; the periodic
  // rows of degree 3 and degree 2 both use it.
  const std::vector<KvGePoint3d> hexagon = {{2, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {-2, 0, 1}, {-1, -2, 0}, {1, -2, 0}};
  struct Row {
    const char* name;
    KvGeNurbCurve3d curve;
  } rows[] = {
      {"clamped", KvGeNurbCurve3d(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                                  {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 1, 1}, {4, 0, 0}})},
      {"rational", KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 0.5, 1})},
      {"closed", KvGeNurbCurve3d(2, {0, 0, 0, 1, 2, 3, 3, 3},
                                 {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}})},
      {"periodic, one knot more than control points", KvGeNurbCurve3d(3, {0, 1, 2, 3, 4, 5, 6}, hexagon, {}, true)},
      {"periodic rational",
       KvGeNurbCurve3d(2, {0, 1, 2.5, 3, 4, 5, 6}, hexagon, {1, 2, 1, 0.5, 1, 1}, true)},
      {"open, as many knots as control points",
       KvGeNurbCurve3d(2, {0, 1, 2, 3, 5}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 1}, {4, 0, 0}})},
      {"fit data with tangents", FitCurve({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 0, 0}}, true)},
      {"closed fit data", FitCurve({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}, {0, 0, 0}}, false)},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbSpline spline;
    ASSERT_EQ(CEntCvt::NurbsToSpline(&spline, row.curve), S_OK);
    // Fit data has to arrive in the spline as fit data; the flags are compared on the host side
    // first, so a loss can be placed in one direction or the other.
    EXPECT_EQ(spline.hasFitData(), row.curve.hasFitData());
    EXPECT_EQ(spline.isClosed(), row.curve.isClosed());
    EXPECT_EQ(spline.isPeriodic(), row.curve.isPeriodic());
    EXPECT_EQ(spline.isRational(), row.curve.isRational());
    KvGeNurbCurve3d back;
    ASSERT_EQ(CEntCvt::SplineToNurbs(back, &spline), S_OK);
    EXPECT_EQ(back.isRational(), row.curve.isRational());
    EXPECT_EQ(back.isPeriodic(), row.curve.isPeriodic());
    EXPECT_EQ(back.isClosed(), row.curve.isClosed());
    // The clamped row gives 5 + 3 + 1 = 9 knots. Rows that went in with fewer knots must meet the
    // same rule on the way back.
    EXPECT_EQ(back.numKnots(), back.numControlPoints() + back.degree() + 1);
    // The knot tolerance is expected to be 1e-9 for every row, whichever form the curve had
    // before.
    EXPECT_DOUBLE_EQ(back.knotTolerance(), 1e-9);
    ExpectSameCurve(back, row.curve);
  }
}

// A spline flagged closed whose control data is open is closed on the way: the curve ends where it starts.
TEST_F(EntCvtRoundTripTest, NurbsExchangeClosesASplineFlaggedClosed) {
  // The last point lies at (0,2,1) and the first at the origin, so only the flag says closed. Four
  // points of degree 2 take 4 + 2 + 1 = 7 knots in the clamped row and 4 in the other.
  const std::vector<AcGePoint3d> points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 1}};
  const struct {
    const char* name;
    std::vector<double> knots;
  } rows[] = {
      {"clamped", {0, 0, 0, 1, 2, 2, 2}},
      {"as many knots as control points", {0, 1, 2, 3}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<AcDbSpline> spline(Spline(2, points, row.knots, {}, true));
    KvGeNurbCurve3d back;
    ASSERT_EQ(CEntCvt::SplineToNurbs(back, spline.get()), S_OK);
    EXPECT_TRUE(back.isClosed());
    // Closing the curve must not make it periodic.
    EXPECT_FALSE(back.isPeriodic());
  }
}

TEST_F(EntCvtRoundTripTest, NurbsExchangeRefusals) {
  KvGeNurbCurve3d curve;
  EXPECT_EQ(CEntCvt::SplineToNurbs(curve, nullptr), E_FAIL);
  EXPECT_EQ(CEntCvt::NurbsToSpline(nullptr, curve), E_FAIL);
  // Flags the curve read disagrees with: a closed curve flagged open, a periodic one flagged open.
  const std::vector<AcGePoint3d> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  // The first and last points coincide, so this curve of degree 1 is closed in fact, while the
  // helper leaves the closed flag false.
  std::unique_ptr<AcDbSpline> closedFlaggedOpen(Spline(1, square, {0, 0, 1, 2, 3, 4, 4}));
  AcGePoint3dArray points;
  for (const AcGePoint3d& p : square) points.append(p);
  // The repeated end point goes, which leaves 4 points for 5 knots, the periodic layout with one
  // knot more than points.
  points.removeLast();
  AcGeDoubleArray knots, none;
  for (double k : {0, 1, 2, 3, 4}) knots.append(k);
  // The flags after the degree are rational, closed and periodic: this spline is periodic but not
  // marked closed.
  const std::unique_ptr<AcDbSpline> periodicFlaggedOpen(new AcDbSpline(2, false, false, true, points, knots, none));
  for (const AcDbSpline* spline : {closedFlaggedOpen.get(), periodicFlaggedOpen.get()}) {
    // A recognisable curve of two points is the output here, so the count afterwards shows whether
    // a refused read has written to it.
    KvGeNurbCurve3d untouched(1, {0, 0, 1, 1}, {{5, 5, 5}, {6, 6, 6}});
    EXPECT_EQ(CEntCvt::SplineToNurbs(untouched, spline), E_FAIL);
    EXPECT_EQ(untouched.numControlPoints(), 2);
  }
  // A fit spline whose points fit no curve answers no control data.
  AcDbSpline unfit;
  // The first two fit points coincide. The host accepts such data when it is set, so the refusal
  // can only show when the control data is asked for.
  AcGePoint3dArray twice;
  for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)}) twice.append(p);
  ASSERT_EQ(unfit.setFitData(twice, 3, 0.0, {}, {}), Acad::eOk);
  EXPECT_EQ(CEntCvt::SplineToNurbs(curve, &unfit), E_FAIL);
  // A definition the host refuses is not reported as written.
  AcDbSpline spline;
  // Degree 3 with one control point and two knots defines no curve; the clamped form would need at
  // least four points.
  EXPECT_EQ(CEntCvt::NurbsToSpline(&spline, KvGeNurbCurve3d(3, {0, 1}, {{0, 0, 0}})), E_FAIL);
}

// ---- Curves handed to the host library -----------------------------------------------------------

TEST_F(EntCvtRoundTripTest, CurvesHandedToTheHostByKind) {
  // One pointer serves all the calls, and a new result replaces and frees the one before it.
  std::unique_ptr<AcGeCurve3d> out;
  const KvGeLine3d line({1, 2, 3}, {0, 1, 0});
  ASSERT_EQ(CEntCvt::ConvertAcCurve(&line, out), S_OK);
  // The casts below are unchecked, so the type has to be confirmed first, with an assertion that
  // stops the test.
  ASSERT_EQ(out->type(), AcGe::kLine3d);
  EXPECT_TRUE(static_cast<AcGeLine3d*>(out.get())->pointOnLine().isEqualTo({1, 2, 3}));
  EXPECT_TRUE(static_cast<AcGeLine3d*>(out.get())->direction().isEqualTo({0, 1, 0}));

  const KvGeLineSeg3d segment({1, 2, 3}, {4, 5, 6});
  ASSERT_EQ(CEntCvt::ConvertAcCurve(&segment, out), S_OK);
  ASSERT_EQ(out->type(), AcGe::kLineSeg3d);
  EXPECT_TRUE(static_cast<AcGeLineSeg3d*>(out.get())->endPoint().isEqualTo({4, 5, 6}));

  const KvGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, 1.0);
  // An arc is a valid curve of a kind that is not handed over, so it answers E_NOTIMPL, while a
  // missing curve answers E_FAIL.
  EXPECT_EQ(CEntCvt::ConvertAcCurve(&arc, out), E_NOTIMPL);
  EXPECT_EQ(CEntCvt::ConvertAcCurve(nullptr, out), E_FAIL);
}

// A surface of a kind the host hand-over does not know.
class OtherSurface : public KvGeSurface {
 public:
  // One past the NURBS kind, so a choice by type finds no match for it.
  std::int32_t type() const override { return KvGe::kNurbSurface + 1; }
  KvGeSurface* copy() const override { return new OtherSurface(*this); }
  KvGeSurface& transformBy(const KvGeMatrix3d&) override { return *this; }
  bool isEqualTo(const KvGeSurface& other, const KvGeTol&) const override { return other.type() == type(); }
};

TEST_F(EntCvtRoundTripTest, SurfacesHandedToTheHost) {
  using Value = KvGeNurbSurface::Value;
  // Rows of constant v follow each other, each with u running from 0 to 1. The height u * v makes
  // the last row (0,2,0) and (1,2,2), so points stored in another order would not match.
  std::vector<KvGePoint3d> points;
  for (int v = 0; v < 3; ++v)
    for (int u = 0; u < 2; ++u) points.emplace_back(u, v, u * v);
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "normal reversed" : "normal as is");
    KvGeNurbSurface surface;
    // U and V differ in degree, count and properties, so swapping them shows. The knots number 2 +
    // 1 + 1 = 4 in U and 3 + 2 + 1 = 6 in V, and the 6 weights match the 2 x 3 points.
    ASSERT_EQ(surface.value().set(1, 2, Value::kOpen, Value::kOpen | Value::kRational, 2, 3, points,
                                  {1, 1, 2, 2, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 2, 2, 2}),
              kvs::standin::GeNurbsStatus::kOk);
    if (reversed) surface.reverseNormal();
    std::unique_ptr<AcGeSurface> out;
    ASSERT_EQ(CEntCvt::ConvertAcSurface(&surface, out), S_OK);
    ASSERT_EQ(out->type(), AcGe::kNurbSurface);
    const auto& host = static_cast<const AcGeNurbSurface&>(*out);
    EXPECT_EQ(host.isNormalReversed(), reversed);
    const AcGeNurbSurface::Value& data = host.kvsValue();
    EXPECT_EQ(data.degreeInU(), 1);
    EXPECT_EQ(data.degreeInV(), 2);
    EXPECT_EQ(data.propertiesInV(), Value::kOpen | Value::kRational);
    EXPECT_EQ(data.numControlPointsInU(), 2);
    EXPECT_EQ(data.numControlPointsInV(), 3);
    // The sizes must agree before the loop below uses one index for both lists.
    ASSERT_EQ(data.controlPoints().size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(kv2ac(points[i]) == data.controlPoints()[i]) << i;
    EXPECT_EQ(data.weights(), surface.value().weights());
    EXPECT_EQ(data.knotsInU(), surface.value().knotsInU());
    EXPECT_EQ(data.knotsInV(), surface.value().knotsInV());
    EXPECT_DOUBLE_EQ(data.knotTolerance(), AcGeKnotVector::kGlobalTolerance);
  }

  std::unique_ptr<AcGeSurface> out;
  EXPECT_EQ(CEntCvt::ConvertAcSurface(nullptr, out), E_FAIL);
  const OtherSurface other;
  EXPECT_EQ(CEntCvt::ConvertAcSurface(&other, out), E_NOTIMPL);
  KvGeNurbSurface miscounted;
  // The surface is declared with 2 x 2 points but given six, and the conversion has to refuse the
  // mismatch.
  miscounted.value().set(1, 1, 0, 0, 2, 2, points, {}, {0, 0, 1, 1}, {0, 0, 1, 1});
  EXPECT_EQ(CEntCvt::ConvertAcSurface(&miscounted, out), E_FAIL);
  // The pointer was empty before the three refusals, and none of them may leave a surface in it.
  EXPECT_EQ(out, nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
