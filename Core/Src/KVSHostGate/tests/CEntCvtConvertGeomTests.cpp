// Tests of platform geometry made into host entities: the class each kind becomes and its key fields,
// the filling form's pairings, the lightweight polyline filler, failed fills leaving nothing behind,
// and the display properties.
#include "EntCvt/CEntCvt.h"

#include "EntCvtTestSupport.h"
#include "GateHostFixture.h"
#include "StyleManagerScope.h"

#include <KvsHostBridge.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcDbXline.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
constexpr double kPi = std::numbers::pi;
// Slack for angles, bulges and elevations that pass through arithmetic; radii, widths and scales
// expected to arrive unchanged are compared with EXPECT_DOUBLE_EQ.
constexpr double kTol = 1e-9;

using kvs::testing::gate::Owned;
using kvs::testing::gate::ContextObject;

// These two ids are given to context objects. The context's class id steers a polyline geometry to
// the old 2D or the 3D host polyline instead of the lightweight one.
constexpr GUID kPolyline2dId = {0x3930C846, 0x7826, 0x42C8, {0xBB, 0x55, 0xB8, 0x48, 0x6A, 0xAC, 0x35, 0x75}};
constexpr GUID kPolyline3dId = {0xE3F735B6, 0x2BDA, 0x4EA5, {0xB9, 0xAF, 0x2A, 0x48, 0xBD, 0x66, 0xF9, 0x40}};

// Bulges may be left out for a straight polyline. Callers that need a closed one call setClosed
// afterwards.
kvsPline3d Pline(std::initializer_list<KvGePoint3d> points, std::initializer_list<double> bulges = {},
                 KvGeVector3d normal = KvGeVector3d(0, 0, 1)) {
  KvsArray<KvGePoint3d> p;
  for (const KvGePoint3d& point : points) p.Add(point);
  KvsArray<double> b;
  for (double bulge : bulges) b.Add(bulge);
  kvsPline3d pline;
  pline.set(p, b, normal);
  return pline;
}

// The kind decides the host class: 0 becomes a hatch, 2 a wipeout. The other fields are the same,
// so a differing result comes from the kind alone.
kvsHatch Square(std::int32_t kind) {
  kvsHatch hatch;
  kvsPline3d contour = Pline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  // The fourth side comes from this flag; the first corner is not repeated as a fifth vertex.
  contour.setClosed(true);
  hatch.contours.Add(contour);
  hatch.patternName = KvsStringW(u"SOLID");
  hatch.kind = kind;
  return hatch;
}

// Kind 2 asks for a wipeout, but with no contour there is no outline to give it.
KvsEntityGeometry EmptyWipeout() {
  kvsHatch hatch;
  hatch.kind = 2;
  return KvsEntityGeometry(hatch);
}

class EntCvtConvertGeomTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // Asks for a heap check at the end of the test, which can show a half-filled entity left
    // behind by a failed conversion even when the output pointer is correctly null.
    kvs::testing::host::checkHeapBlocksAtEnd();
  }

  // Runs the creating form and checks its result code. The expectations are non-fatal because the
  // function returns a value, where ASSERT macros cannot be used, so callers that go on to use the
  // entity must test it for null.
  Owned Create(const KvsEntityGeometry& ent, HRESULT expected = S_OK, IKvObject* context = nullptr) {
    // A non-null start value shows whether a failing call really resets the output.
    AcDbEntity* made = reinterpret_cast<AcDbEntity*>(0x1);
    EXPECT_EQ(CEntCvt::ConvertGeom(made, ent, 0, nullptr, m_db, context), expected);
    if (expected != S_OK) {
      // After a refusal the pointer must be null; the wrapper returned below would otherwise try
      // to free the marker value.
      EXPECT_EQ(made, nullptr);
    }
    return Owned(made);
  }
};

// ---- Creating form: the class of each kind and its key fields --------------------------------------

TEST_F(EntCvtConvertGeomTest, EachKindBecomesItsHostClass) {
  const KvGeVector3d z(0, 0, 1);
  // Declared ahead of the table because two rows store their addresses.
  ContextObject as2d(kPolyline2dId), as3d(kPolyline3dId);
  struct Row {
    const char* name;
    KvsEntityGeometry ent;
    AcRxClass* cls;
    // Left null where the class alone is the point of the row.
    std::function<void(AcDbEntity*)> check;
    IKvObject* context = nullptr;
  } rows[] = {
      {"line", KvsEntityGeometry(KvGeLineSeg3d({1, 2, 3}, {4, 5, 6})), AcDbLine::desc(),
       [](AcDbEntity* e) {
         EXPECT_TRUE(AcDbLine::cast(e)->startPoint().isEqualTo({1, 2, 3}));
         EXPECT_TRUE(AcDbLine::cast(e)->endPoint().isEqualTo({4, 5, 6}));
       }},
      {"closed arc", KvsEntityGeometry(KvGeCircArc3d({1, 1, 0}, {0, 0, -1}, {1, 0, 0}, 2.0, 0.0, 2 * kPi)),
       AcDbCircle::desc(),
       [](AcDbEntity* e) {
         EXPECT_DOUBLE_EQ(AcDbCircle::cast(e)->radius(), 2.0);
         // The downward normal is kept as given; it is not turned to +Z as the lightweight
         // polyline filler does.
         EXPECT_TRUE(AcDbCircle::cast(e)->normal().isEqualTo({0, 0, -1}));
       }},
      {"open arc, reference vector along Y",
       KvsEntityGeometry(KvGeCircArc3d({1, 1, 0}, z, {0, 1, 0}, 2.0, 0.25, 1.0)), AcDbArc::desc(),
       [](AcDbEntity* e) {
         // The host measures arc angles from +X for this normal, while the geometry measures from
         // its reference vector +Y. A quarter turn is therefore added: 0.25 becomes about 1.821.
         EXPECT_NEAR(AcDbArc::cast(e)->startAngle(), 0.25 + kPi / 2, kTol);
         EXPECT_NEAR(AcDbArc::cast(e)->endAngle(), 1.0 + kPi / 2, kTol);
       }},
      {"ellipse, minor radius above major",
       KvsEntityGeometry(KvGeEllipArc3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 3.0, kPi / 2, kPi)),
       AcDbEllipse::desc(),
       [](AcDbEntity* e) {
         const AcDbEllipse* el = AcDbEllipse::cast(e);
         // The host wants the longer axis as the major one, so the axes swap: the Y direction with
         // radius 3 becomes major and the ratio is 1/3.
         EXPECT_TRUE(el->majorAxis().isEqualTo({0, 3, 0}));
         EXPECT_NEAR(el->radiusRatio(), 1.0 / 3.0, kTol);
         EXPECT_NEAR(el->startAngle(), 0.0, kTol);  // pi/2 turned back by pi/2
         // The end parameter pi is turned back by the same quarter, leaving pi/2. There the host
         // angle and the parameter agree whatever the ratio is.
         EXPECT_NEAR(el->endAngle(), std::atan2(1.0, 0.0), kTol);
       }},
      // The host's angles follow the ratio it keeps, so the ends stay where the parameters put them and
      // a short arc stays one.
      {"ellipse, minor radius 0",
       KvsEntityGeometry(KvGeEllipArc3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 0.0, 0.5, 1.0)),
       AcDbEllipse::desc(),
       [](AcDbEntity* e) {
         const AcDbEllipse* el = AcDbEllipse::cast(e);
         // The host cannot keep a ratio of 0, so the flat ellipse is given this smallest one.
         EXPECT_DOUBLE_EQ(el->radiusRatio(), 1e-6);
         // Parameters 0.5 to 1.0 span half a radian. A span of pi or more would mean that the
         // complementary arc was made.
         EXPECT_LT(el->endAngle() - el->startAngle(), kPi);
         for (const auto& [angle, parameter] :
              {std::pair{el->startAngle(), 0.5}, std::pair{el->endAngle(), 1.0}}) {
           // Turns the host's angle back into the ellipse parameter, since tan(angle) equals the
           // ratio times tan(p). With a ratio of 1e-6 the two differ greatly, so comparing the
           // angles with 0.5 and 1.0 directly would be wrong.
           const double p = std::atan2(std::sin(angle), el->radiusRatio() * std::cos(angle));
           // Evaluates the ellipse at that parameter, so the comparison is between points and does
           // not depend on how the angles are stored.
           const AcGePoint3d end =
               el->center() + el->majorAxis() * std::cos(p) + el->minorAxis() * std::sin(p);
           // The flat ellipse keeps a minor radius of 2e-6.
           EXPECT_LT(end.distanceTo(AcGePoint3d(2 * std::cos(parameter), 0, 0)), 1e-5) << end.x;
         }
       }},
      {"ellipse, start and end meeting",
       KvsEntityGeometry(KvGeEllipArc3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 1.0, 0.5, 0.5 + 2 * kPi)),
       AcDbEllipse::desc(),
       [](AcDbEntity* e) {
         const AcDbEllipse* el = AcDbEllipse::cast(e);
         // A sweep of 2 pi must stay a full turn. Reducing both angles to one period would make
         // them equal and the ellipse empty.
         EXPECT_NEAR(el->endAngle() - el->startAngle(), 2 * kPi, kTol);
       }},
      {"polyline", KvsEntityGeometry(Pline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})), AcDbPolyline::desc(),
       [](AcDbEntity* e) { EXPECT_EQ(AcDbPolyline::cast(e)->numVerts(), 3u); }},
      {"polyline for a 2D polyline object", KvsEntityGeometry(Pline({{0, 0, 0}, {1, 0, 0}})),
       AcDb2dPolyline::desc(), nullptr, &as2d},
      {"polyline for a 3D polyline object", KvsEntityGeometry(Pline({{0, 0, 0}, {1, 0, 2}})),
       AcDb3dPolyline::desc(), nullptr, &as3d},
      {"hatch", KvsEntityGeometry(Square(0)), AcDbHatch::desc(),
       [](AcDbEntity* e) { EXPECT_EQ(AcDbHatch::cast(e)->numLoops(), 1); }},
      {"hatch of kind 2", KvsEntityGeometry(Square(2)), AcDbWipeout::desc(),
       [](AcDbEntity* e) { EXPECT_TRUE(AcDbWipeout::cast(e)->isClipped()); }},
      {"NURBS curve",
       KvsEntityGeometry(KvGeNurbCurve3d(1, {0, 0, 1, 1}, {KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0)})),
       AcDbSpline::desc(), [](AcDbEntity* e) { EXPECT_EQ(AcDbSpline::cast(e)->numControlPoints(), 2); }},
      {"arrow", KvsEntityGeometry(kvsArrow{{0, 0, 0}, {1, 0, 0}, 1, 2.0, 0.0}), AcDbSolid::desc(), nullptr},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Owned made = Create(row.ent, S_OK, row.context);
    // Stops here on null, because the lines below dereference the entity.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->isA(), row.cls);
    EXPECT_EQ(made->database(), nullptr) << "handed out in no database";
    if (row.check) row.check(made.get());
  }
}

// Two codes are told apart: E_FAIL for a triangle or a null item, E_INVALIDARG where the kind is
// handled but its content is refused. In the polyline row the first three points fix the plane z =
// y, and the fourth, with y = 1 and z = 3, lies off it.
TEST_F(EntCvtConvertGeomTest, RefusedKindsMakeNothing) {
  struct Row {
    const char* name;
    KvsEntityGeometry ent;
    HRESULT hr;
  } rows[] = {
      {"empty text", KvsEntityGeometry(kvsText(KvsStringW(u""), {0, 0, 0}, {1, 0, 0}, KvsStringW(u""), 2.5)),
       E_INVALIDARG},
      {"text below the least height",
       KvsEntityGeometry(kvsText(KvsStringW(u"A"), {0, 0, 0}, {1, 0, 0}, KvsStringW(u""), 0.00009)), E_INVALIDARG},
      {"triangle", KvsEntityGeometry(kvsTriangle{}), E_FAIL},
      {"null item", KvsEntityGeometry(), E_FAIL},
      {"arrow of kind 0", KvsEntityGeometry(kvsArrow{{0, 0, 0}, {1, 0, 0}, 0, 1.0, 0.0}), E_INVALIDARG},
      {"polyline that fails its fill", KvsEntityGeometry(Pline({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 3}})),
       E_INVALIDARG},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The returned wrapper is dropped at once; the checks have already been made inside Create.
    Create(row.ent, row.hr);
  }
}

// Curves and points the host refuses (a zero or NaN radius, a NaN point, a zero or parallel axis, a zero
// direction) are refused by both forms and CreateEntity; an existing entity keeps what it had.
TEST_F(EntCvtConvertGeomTest, DegenerateCurvesAreRefused) {
  // Comparisons with NaN are false, so a test such as "radius <= 0" lets it through. That is why
  // NaN rows stand beside the zero ones.
  const double nan = std::nan("");
  // The existing entities sit at (1, 2, 3), away from the rows' (5, 5, 5), so a fill that stores
  // the centre before refusing the radius shows up as a change.
  const auto circle = [] { return new AcDbCircle(AcGePoint3d(1, 2, 3), AcGeVector3d::kZAxis, 3.0); };
  const auto arc = [] { return new AcDbArc(AcGePoint3d(1, 2, 3), AcGeVector3d::kZAxis, 3.0, 0.0, 1.0); };
  const auto ellipse = [] {
    return new AcDbEllipse(AcGePoint3d(1, 2, 3), AcGeVector3d::kZAxis, {3, 0, 0}, 0.5);
  };
  const auto line = [] { return new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)); };
  const auto ray = [] {
    auto* r = new AcDbRay;
    r->setBasePoint(AcGePoint3d(1, 2, 3));
    r->setUnitDir(AcGeVector3d(0, 1, 0));
    return r;
  };
  const auto xline = [] {
    auto* x = new AcDbXline;
    x->setBasePoint(AcGePoint3d(1, 2, 3));
    x->setUnitDir(AcGeVector3d(0, 1, 0));
    return x;
  };
  const auto point = [] { return new AcDbPoint(AcGePoint3d(1, 2, 3)); };
  struct Row {
    const char* name;
    KvsEntityGeometry ent;
    // A function rather than an object, because each row needs two equal entities: one to be
    // attacked by the fill and one to compare with.
    std::function<AcDbEntity*()> existing;
  } rows[] = {
      {"circle of radius 0",
       KvsEntityGeometry(KvGeCircArc3d({5, 5, 5}, {0, 0, 1}, {1, 0, 0}, 0.0, 0.0, 2 * kPi)), circle},
      {"arc of NaN radius", KvsEntityGeometry(KvGeCircArc3d({5, 5, 5}, {0, 0, 1}, {1, 0, 0}, nan, 0.0, 1.0)),
       arc},
      {"ellipse of radii 0",
       KvsEntityGeometry(KvGeEllipArc3d({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, 0.0, 0.0, 0.0, 1.0)), ellipse},
      {"ellipse of NaN radius",
       KvsEntityGeometry(KvGeEllipArc3d({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, nan, 1.0, 0.0, 1.0)), ellipse},
      {"ellipse of parallel axes",
       KvsEntityGeometry(KvGeEllipArc3d({5, 5, 5}, {1, 0, 0}, {1, 0, 0}, 2.0, 1.0, 0.0, 1.0)), ellipse},
      {"line to a NaN point", KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {nan, 0, 0})), line},
      {"ray of zero direction", KvsEntityGeometry(KvGeRay3d({5, 5, 5}, {0, 0, 0})), ray},
      {"ray from a NaN point", KvsEntityGeometry(KvGeRay3d({nan, 5, 5}, {1, 0, 0})), ray},
      {"construction line of zero direction", KvsEntityGeometry(KvGeLine3d({5, 5, 5}, {0, 0, 0})), xline},
      {"construction line through a NaN point", KvsEntityGeometry(KvGeLine3d({5, nan, 5}, {1, 0, 0})), xline},
      {"NaN point", KvsEntityGeometry(KvGePoint3d(5, 5, nan)), point},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Create(row.ent, E_INVALIDARG);
    AcDbEntity* made = reinterpret_cast<AcDbEntity*>(0x1);
    // CreateEntity reports E_FAIL where ConvertGeom reports E_INVALIDARG for the same geometry.
    EXPECT_EQ(CEntCvt::CreateEntity(made, row.ent, 0, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(made, nullptr);

    Owned entity(row.existing());
    // An untouched twin gives the reference for comparison, so the test needs no list of expected
    // fields per class.
    Owned before(row.existing());
    EXPECT_EQ(CEntCvt::ConvertGeom(entity.get(), row.ent, nullptr, m_db), E_INVALIDARG);
    KvsEntityGeometry kept, original;
    // Both entities are read back through the same conversion, so whatever that conversion changes
    // or rounds affects both sides alike.
    ASSERT_EQ(CEntCvt::GetEntityGeometry(kept, entity.get()), S_OK);
    ASSERT_EQ(CEntCvt::GetEntityGeometry(original, before.get()), S_OK);
    EXPECT_TRUE(kept == original) << "the entity is unchanged";
  }
}

// ---- Filling form ---------------------------------------------------------------------------------

TEST_F(EntCvtConvertGeomTest, FillingPairsKindsWithClasses) {
  // The geometries are named here because the rows hold references to them, and several rows share
  // one.
  const KvsEntityGeometry line(KvGeLineSeg3d({0, 0, 0}, {1, 0, 0}));
  const KvsEntityGeometry arc(KvGeCircArc3d({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 0.0, 1.0));
  const KvsEntityGeometry hatch(Square(0));
  const KvsEntityGeometry wipe(Square(2));
  const KvsEntityGeometry text(kvsText(KvsStringW(u"A"), {0, 0, 0}, {1, 0, 0}, KvsStringW(u""), 2.5));
  struct Row {
    const char* name;
    // A reference, so the geometry must outlive the table. The temporary in the ellipse row does,
    // since brace initialization of an aggregate extends its life to that of the array.
    const KvsEntityGeometry& ent;
    std::function<AcDbEntity*()> make;
    HRESULT hr;
  } rows[] = {
      {"line into a line", line, [] { return new AcDbLine; }, S_OK},
      {"arc into a circle", arc, [] { return new AcDbCircle; }, S_OK},
      {"arc into an arc", arc, [] { return new AcDbArc; }, S_OK},
      {"hatch into a hatch", hatch, [] { return new AcDbHatch; }, S_OK},
      {"hatch of kind 2 into a wipeout", wipe, [] { return new AcDbWipeout; }, S_OK},
      {"text into a line: accepted, nothing done", text, [] { return new AcDbLine; }, S_OK},
      {"line into an arc", line, [] { return new AcDbArc; }, E_INVALIDARG},
      {"arc into a line", arc, [] { return new AcDbLine; }, E_INVALIDARG},
      {"hatch into a wipeout", hatch, [] { return new AcDbWipeout; }, E_INVALIDARG},
      {"hatch of kind 2 into a hatch", wipe, [] { return new AcDbHatch; }, E_INVALIDARG},
      {"ellipse kind into a spline", KvsEntityGeometry(KvGeEllipArc3d()), [] { return new AcDbSpline; },
       E_INVALIDARG},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Owned entity(row.make());
    // The filling form never picks a class: the open arc is accepted by a circle as well as by an
    // arc, whereas the creating form would choose the arc.
    EXPECT_EQ(CEntCvt::ConvertGeom(entity.get(), row.ent, nullptr, m_db), row.hr);
  }
  EXPECT_EQ(CEntCvt::ConvertGeom(nullptr, line, nullptr, m_db), E_INVALIDARG);
  Owned other(new AcDbLine);
  // With no working database and a null argument there is no drawing to fall back on. The same
  // text into a line was accepted above, where m_db was passed.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(CEntCvt::ConvertGeom(other.get(), text, nullptr, nullptr), E_INVALIDARG) << "a text needs a database";
}

// ---- The lightweight polyline filler --------------------------------------------------------------

struct ExpectedVertex {
  AcGePoint2d point;
  double bulge;
  // 0 is the expected value for a vertex that carries no identifier.
  Adesk::Int32 id;
};

// Compares plane, vertex count and then each vertex in the polyline's own 2D frame. World points
// must be translated into that frame by the caller.
void ExpectPolyline(const AcDbPolyline* pl, const AcGeVector3d& normal, double elevation,
                    std::initializer_list<ExpectedVertex> vertices) {
  EXPECT_TRUE(pl->normal().isEqualTo(normal));
  EXPECT_NEAR(pl->elevation(), elevation, kTol);
  // Ends this helper, but not the calling test, on a wrong count, so the loop never asks for a
  // vertex that is not there.
  ASSERT_EQ(pl->numVerts(), vertices.size());
  unsigned i = 0;
  for (const ExpectedVertex& v : vertices) {
    SCOPED_TRACE(i);
    AcGePoint2d point;
    double bulge = 0.0;
    // No caller expects this value, so a getter that leaves its output alone is noticed.
    Adesk::Int32 id = -5;
    pl->getPointAt(i, point);
    pl->getBulgeAt(i, bulge);
    pl->getVertexIdentifierAt(i, id);
    EXPECT_TRUE(point.isEqualTo(v.point)) << point.x << "," << point.y;
    EXPECT_NEAR(bulge, v.bulge, kTol);
    EXPECT_EQ(id, v.id);
    ++i;
  }
}

TEST_F(EntCvtConvertGeomTest, LightweightPolylineFill) {
  // Counter-clockwise about -Z at z = 2: the host keeps it about +Z, the bulges' signs turned.
  kvsPline3d down = Pline({{0, 0, 2}, {2, 0, 2}, {2, 2, 2}}, {0.5, 0.0, 0.0}, KvGeVector3d(0, 0, -1));
  // -1 means that the vertex has no identifier, and the host polyline must show 0 for it, the same
  // as for the third vertex, which is never given one. The 7 set on the second must come through.
  down.setVertexPersistentData(0, -1);
  down.setVertexPersistentData(1, 7);
  down.setClosed(true);
  down.setConstantWidth(0.25);
  Owned made = Create(KvsEntityGeometry(down));
  ASSERT_NE(made, nullptr);
  const AcDbPolyline* pl = AcDbPolyline::cast(made.get());
  // Turning the normal from -Z to +Z changes the bulge 0.5 to -0.5, because the same arc is now
  // seen from the other side. The points keep their x and y, and the height 2 becomes the
  // elevation.
  ExpectPolyline(pl, {0, 0, 1}, 2.0, {{{0, 0}, -0.5, 0}, {{2, 0}, 0.0, 7}, {{2, 2}, 0.0, 0}});
  EXPECT_TRUE(pl->isClosed());
  double width = 0.0;
  // The host returns a constant width when all segments share it, so eOk is part of the result
  // being checked.
  EXPECT_EQ(pl->getConstantWidth(width), Acad::eOk);
  EXPECT_DOUBLE_EQ(width, 0.25);

  // Refilling an existing polyline replaces its vertices; a plane off the axes goes into the plane's
  // own frame (x axis Z × n).
  Owned tilted(new AcDbPolyline);
  AcDbPolyline* target = AcDbPolyline::cast(tilted.get());
  // Starts with more vertices than the new geometry has; five against three means that a fill
  // which merely overwrites leaves two behind and fails the count.
  for (unsigned i = 0; i < 5; ++i) target->addVertexAt(i, AcGePoint2d(i, i));
  // The points share x = 3, which becomes the elevation, and their (y, z) pairs become the 2D
  // points: (3, 2, 5) turns into (2, 5). The bulge keeps its sign because this normal is not
  // reversed.
  const kvsPline3d slanted = Pline({{3, 0, 0}, {3, 2, 0}, {3, 2, 5}}, {0.25, 0, 0}, KvGeVector3d(1, 0, 0));
  ASSERT_EQ(CEntCvt::ConvertGeom(tilted.get(), KvsEntityGeometry(slanted), nullptr, m_db), S_OK);
  // Normal +X: the frame's x axis is +Y and its y axis +Z; the plane lies 3 along the normal.
  ExpectPolyline(target, {1, 0, 0}, 3.0, {{{0, 0}, 0.25, 0}, {{2, 0}, 0.0, 0}, {{2, 5}, 0.0, 0}});

  // A straight polyline along its own normal goes into a plane through the line and keeps its points.
  Owned upright = Create(KvsEntityGeometry(Pline({{0, 0, 0}, {0, 0, 5}})));
  // Projected along the default normal +Z, both ends of this line would fall on one point, so the
  // filler has to choose another plane.
  ASSERT_NE(upright, nullptr);
  AcGePoint3d top;
  // The 3D overload returns the point in world space, which is independent of the plane that was
  // chosen.
  ASSERT_EQ(AcDbPolyline::cast(upright.get())->getPointAt(1, top), Acad::eOk);
  EXPECT_TRUE(top.isEqualTo({0, 0, 5})) << top.x << "," << top.y << "," << top.z;
}

TEST_F(EntCvtConvertGeomTest, LightweightPolylineRefusals) {
  kvsPline3d withSpline = Pline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  // Puts a spline in place of the first straight segment. If this failed, the row would hold an
  // ordinary polyline and its refusal would not be tested, hence the assertion.
  ASSERT_TRUE(withSpline.setSegmentCurve(
      0, KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1}, {KvGePoint3d(0, 0, 0), KvGePoint3d(0.5, 1, 0), KvGePoint3d(1, 0, 0)})));
  struct Row {
    const char* name;
    kvsPline3d pline;
  } rows[] = {
      {"no vertices", kvsPline3d()},
      {"a spline segment", withSpline},
      {"not planar", Pline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}})},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Owned pl(new AcDbPolyline);
    // The filling form is tried first, on an empty host polyline; CreateEntity then has to turn
    // the same refusal into E_FAIL and a null output.
    EXPECT_EQ(CEntCvt::ConvertGeom(pl.get(), KvsEntityGeometry(row.pline), nullptr, m_db), E_INVALIDARG);
    AcDbEntity* made = reinterpret_cast<AcDbEntity*>(0x1);
    EXPECT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(row.pline), 0, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(made, nullptr);
  }
}

// ---- CreateEntity ----------------------------------------------------------------------------------

TEST_F(EntCvtConvertGeomTest, CreateEntityMakesAndDressesOrRefuses) {
  KvsEntityGeometry line(KvGeLineSeg3d({0, 0, 0}, {1, 0, 0}));
  // The low byte is red, so the expected colour index on the entity is 1.
  line.setColor(0x000000FF);
  AcDbEntity* made = nullptr;
  ASSERT_EQ(CEntCvt::CreateEntity(made, line, 0, nullptr, nullptr), S_OK);
  // Takes ownership as soon as the call is known to have succeeded, before the expectations on the
  // entity.
  Owned owned(made);
  EXPECT_EQ(made->isA(), AcDbLine::desc());
  EXPECT_EQ(made->colorIndex(), 1) << "display properties applied";

  struct Row {
    const char* name;
    KvsEntityGeometry ent;
    // Point, ray and construction line are refused here although their values are sound, so it is
    // the kind that CreateEntity turns down. The spline fails for its data: degree 3 needs at
    // least four control points and it has one.
    AcRxClass* cls;  // null: E_FAIL
  } rows[] = {
      {"closed arc", KvsEntityGeometry(KvGeCircArc3d({0, 0, 0}, {0, 0, 1}, 1.0)), AcDbCircle::desc()},
      {"open arc", KvsEntityGeometry(KvGeCircArc3d({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1, 0, 1)), AcDbArc::desc()},
      {"ellipse", KvsEntityGeometry(KvGeEllipArc3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 0, 1)),
       AcDbEllipse::desc()},
      {"hatch", KvsEntityGeometry(Square(0)), AcDbHatch::desc()},
      {"wipeout", KvsEntityGeometry(Square(2)), AcDbWipeout::desc()},
      {"arrow", KvsEntityGeometry(kvsArrow{{0, 0, 0}, {1, 0, 0}, 1, 2.0, 0.0}), AcDbSolid::desc()},
      {"point", KvsEntityGeometry(KvGePoint3d(1, 2, 3)), nullptr},
      {"ray", KvsEntityGeometry(KvGeRay3d({0, 0, 0}, {1, 0, 0})), nullptr},
      {"construction line", KvsEntityGeometry(KvGeLine3d({0, 0, 0}, {1, 0, 0})), nullptr},
      {"wipeout without contours", EmptyWipeout(), nullptr},
      {"spline the host refuses", KvsEntityGeometry(KvGeNurbCurve3d(3, {0, 1}, {KvGePoint3d(0, 0, 0)})), nullptr},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbEntity* entity = reinterpret_cast<AcDbEntity*>(0x1);
    EXPECT_EQ(CEntCvt::CreateEntity(entity, row.ent, 0, nullptr, nullptr), row.cls ? S_OK : E_FAIL);
    // Wrapped before the checks so that an assertion that leaves the test still frees the entity.
    Owned held(entity);
    if (row.cls) {
      ASSERT_NE(entity, nullptr);
      EXPECT_EQ(entity->isA(), row.cls);
    } else {
      EXPECT_EQ(entity, nullptr);
    }
  }
}

// ---- Display properties -----------------------------------------------------------------------------

class EntCvtPropertiesTest : public EntCvtConvertGeomTest {
 protected:
  void SetUp() override {
    EntCvtConvertGeomTest::SetUp();
    m_styles.emplace();
    // Comes after the style scope is in place, so nothing looked up under earlier styles can
    // answer for line code 3.
    CEntCvt::ResetCaches();
    // Line code 3 is expected to resolve to this linetype; the dotted one is used where a name or
    // a reference entity supplies the linetype.
    m_dashed = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"KV_DASHED");
    m_dotted = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"KV_DOTTED");
    m_layer = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
    m_refLayer = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Ref");
    auto& styles = kvs::testing::kvxctl::styleManagerAnswers().styles;
    // The entity's index 3 follows from this green, not from the line code, which merely happens
    // to be 3 as well.
    styles.setLineTypeColor(3, 0x0000FF00);  // index 3
    styles.setLineTypeWeight(3, 50);
  }
  void TearDown() override {
    // What was cached from these styles is dropped before the scope that supplied them ends, and
    // the base fixture goes last.
    CEntCvt::ResetCaches();
    m_styles.reset();
    EntCvtConvertGeomTest::TearDown();
  }

  // Optional so that the scope can begin after the base SetUp and end before the base TearDown; as
  // a plain member it would span both.
  std::optional<kvs::testing::gate::StyleManagerScope> m_styles;
  AcDbObjectId m_dashed, m_dotted, m_layer, m_refLayer;
};

// Each property is settled on its own: an override first, then the geometry's value, then the
// reference entity, then the defaults the line already had.
TEST_F(EntCvtPropertiesTest, GeometryPropertiesWithFallBacks) {
  AcDbLine reference;
  // Must come before the setters below, since it would overwrite the values they give.
  reference.setDatabaseDefaults(m_db);
  reference.setColorIndex(5);
  reference.setLineWeight(AcDb::kLnWt035);
  reference.setLinetype(m_dotted);
  reference.setLinetypeScale(2.0);
  reference.setLayer(m_refLayer);

  struct Expect {
    Adesk::UInt16 color;
    AcDb::LineWeight weight;
    AcDbObjectId linetype;
    double scale;
    AcDbObjectId layer;
  };
  // The expected defaults are read from an untouched line, so the test does not depend on the
  // drawing's current settings.
  AcDbLine fresh;
  fresh.setDatabaseDefaults(m_db);
  const Expect defaults{fresh.colorIndex(), fresh.lineWeight(), fresh.linetypeId(), fresh.linetypeScale(),
                        fresh.layerId()};
  const Expect fromRef{5, AcDb::kLnWt035, m_dotted, 2.0, m_refLayer};
  // The flag names the colour alone, so the 0 in the weight field has no effect.
  const KvsPropertyOverride colorOverride{KvsPropertyOverride::kColor, 0x000000FF, 0};
  // Also holds a colour, but it is not flagged; the row that uses this override expects colour 5
  // from the reference and weight 18 from here.
  const KvsPropertyOverride weightOverride{KvsPropertyOverride::kLineWeight, 0x000000FF, 18};

  struct Row {
    const char* name;
    std::function<void(KvsEntityGeometry&)> set;
    bool withRef;
    const KvsPropertyOverride* override;
    Expect expected;
  } rows[] = {
      {"nothing set, no reference", [](KvsEntityGeometry&) {}, false, nullptr, defaults},
      {"nothing set, reference", [](KvsEntityGeometry&) {}, true, nullptr, fromRef},
      {"own values",
       [](KvsEntityGeometry& e) {
         e.setColor(0x000000FF);
         e.setLineWeight(25);
         e.setSProperty(kGEP_LinetypeName, KvsStringW(u"KV_DASHED"));
         e.setRProperty(kGEP_LinetypeScale, 3.0);
         e.setSProperty(kGEP_LayerName, KvsStringW(u"Walls"));
       },
       true, nullptr, {1, AcDb::kLnWt025, m_dashed, 3.0, m_layer}},
      {"line code: its linetype, colour and weight by line style",
       [](KvsEntityGeometry& e) {
         // Colour and weight both defer to the line style, so code 3 supplies green and 50 along
         // with its linetype. Scale and layer are not part of a line style and come from the
         // reference.
         e.setLinetypeCode(3);
         e.setColor(KVS_COLOR_BYLINESTYLE);
         e.setLineWeight(KVS_LINEWEIGHT_BYLINESTYLE);
       },
       true, nullptr, {3, AcDb::kLnWt050, m_dashed, 2.0, m_refLayer}},
      {"by line style without a code, no reference",
       [](KvsEntityGeometry& e) { e.setColor(KVS_COLOR_BYLINESTYLE); }, false, nullptr, defaults},
      {"by line style without a code, reference", [](KvsEntityGeometry& e) { e.setColor(KVS_COLOR_BYLINESTYLE); },
       true, nullptr, fromRef},
      {"linetype name beats the code",
       [](KvsEntityGeometry& e) {
         // The code alone would give KV_DASHED; the expected KV_DOTTED shows that the name wins
         // when both are set.
         e.setLinetypeCode(3);
         e.setSProperty(kGEP_LinetypeName, KvsStringW(u"KV_DOTTED"));
       },
       false, nullptr, {defaults.color, defaults.weight, m_dotted, defaults.scale, defaults.layer}},
      {"colour override", [](KvsEntityGeometry& e) { e.setColor(0x0000FF00); }, false, &colorOverride,
       {1, defaults.weight, defaults.linetype, defaults.scale, defaults.layer}},
      {"lineweight override over unset", [](KvsEntityGeometry&) {}, true, &weightOverride,
       {5, AcDb::kLnWt018, m_dotted, 2.0, m_refLayer}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    KvsEntityGeometry ent(KvGeLineSeg3d({0, 0, 0}, {1, 0, 0}));
    row.set(ent);
    AcDbLine line;
    // Gives the line the same starting values as fresh, which is what the rows without a reference
    // fall back to.
    line.setDatabaseDefaults(m_db);
    CEntCvt::ApplyGeometryProperties(&line, ent, 0x8000, row.withRef ? &reference : nullptr, row.override);
    EXPECT_EQ(line.colorIndex(), row.expected.color);
    EXPECT_EQ(line.lineWeight(), row.expected.weight);
    EXPECT_EQ(line.linetypeId(), row.expected.linetype);
    EXPECT_DOUBLE_EQ(line.linetypeScale(), row.expected.scale);
    EXPECT_EQ(line.layerId(), row.expected.layer);
  }
}

// A new entity made for a drawing that is not the working one (the export explodes in its new drawing)
// takes the layer and linetypes of its reference entity's drawing, not the working drawing's records of
// the same names.
TEST_F(EntCvtPropertiesTest, AnEntityForASideDrawingTakesThatDrawingsRecords) {
  // A complete second drawing beside the working one. Its records repeat the names that SetUp
  // added to the working drawing, so the object ids alone tell which drawing a lookup used.
  auto* side = new AcDbDatabase(true, true);
  const AcDbObjectId dashed =
      AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"KV_DASHED", side);
  const AcDbObjectId dotted =
      AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"KV_DOTTED", side);
  const AcDbObjectId walls =
      AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls", side);
  // Made on the heap because the drawing owns it once it has been added to model space.
  auto* reference = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  reference->setDatabaseDefaults(side);
  AcDbObjectId referenceId;
  ASSERT_TRUE(AddToSpace(reference, referenceId, side->modelSpaceId()));

  struct Row {
    const char* name;
    std::function<void(KvsEntityGeometry&)> set;
    AcDbObjectId linetype;
  } rows[] = {
      {"linetype by code", [](KvsEntityGeometry& e) { e.setLinetypeCode(3); }, dashed},
      {"linetype by name",
       [](KvsEntityGeometry& e) { e.setSProperty(kGEP_LinetypeName, KvsStringW(u"KV_DOTTED")); }, dotted},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    KvsEntityGeometry ent(KvGeLineSeg3d({0, 0, 0}, {1, 0, 0}));
    row.set(ent);
    ent.setSProperty(kGEP_LayerName, KvsStringW(u"Walls"));
    AcDbEntity* made = nullptr;
    // No database is passed, so the reference entity is the call's one link to the side drawing.
    ASSERT_EQ(CEntCvt::CreateEntity(made, ent, 0x8000, reference, nullptr), S_OK);
    Owned held(made);
    // A lookup in the working drawing would also succeed, but would return the id of that
    // drawing's record.
    EXPECT_EQ(made->linetypeId(), row.linetype);
    EXPECT_EQ(made->layerId(), walls);
  }
  // The reference must be closed before its drawing is deleted, because the drawing destroys it
  // along with its other objects.
  reference->close();
  delete side;
}

// The same rules, fed from a property list instead of a geometry. Colour defers to line code 3 and
// becomes green. The weight is simply absent, so it comes from the reference as 35 and not from
// the line style, whose weight is 50.
TEST_F(EntCvtPropertiesTest, ExtendedPropertiesThroughTheSameRules) {
  AcDbLine reference;
  reference.setDatabaseDefaults(m_db);
  reference.setColorIndex(5);
  reference.setLineWeight(AcDb::kLnWt035);

  KvGeomExtendedPropArray properties;
  properties.setIProperty(kGEP_LinetypeCode, 3);
  // The list stores colours as signed integers, so the constant is cast to keep its bit pattern.
  properties.setIProperty(kGEP_Color, static_cast<std::int32_t>(KVS_COLOR_BYLINESTYLE));
  properties.setRProperty(kGEP_LinetypeScale, 4.0);
  properties.setSProperty(kGEP_LayerName, KvsStringW(u"Walls"));
  AcDbLine line;
  line.setDatabaseDefaults(m_db);
  CEntCvt::ApplyExtendedProperties(&line, properties, 0x8000, &reference);
  EXPECT_EQ(line.colorIndex(), 3) << "the code's colour";
  EXPECT_EQ(line.lineWeight(), AcDb::kLnWt035) << "no lineweight: the reference's";
  EXPECT_EQ(line.linetypeId(), m_dashed);
  EXPECT_DOUBLE_EQ(line.linetypeScale(), 4.0);
  EXPECT_EQ(line.layerId(), m_layer);
}

}  // namespace KVS_UNITY_ID
}  // namespace
