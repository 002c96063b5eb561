// Tests of host entities read as platform geometry: each class's kind and content, pseudo-primitives
// as their host class, derived classes refused, ellipse parameters and the wipeout boundary.
#include "EntCvt/CEntCvt.h"

#include "EntCvtTestSupport.h"
#include "GateHostFixture.h"
#include "HostCurveSamples.h"
#include "Pseudo/PseudoPrimitives.h"

#include <KvsHostBridge.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbWipeout.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;

using kvs::testing::gate::Owned;
using kvs::testing::gate::SampleStraightSpline;

// A line of a class derived from the host line that is no pseudo-primitive.
class KinLine : public AcDbLine {
 public:
  // The class is looked up by name on each call, so TestKinLine must be registered and the class
  // hierarchy built before isA is asked. The C++ base stays AcDbLine, which leaves the runtime
  // class as the thing that sets this entity apart from a plain line.
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"TestKinLine"); }
};

class EntCvtEntityGeometryTest : public GateHostTest {
 protected:
  // The pseudo classes are unregistered before the base fixture is torn down, so the classes
  // behind the pseudo line row do not stay registered for the next test.
  void TearDown() override {
    UnregisterPseudoClasses();
    GateHostTest::TearDown();
  }
};

TEST_F(EntCvtEntityGeometryTest, EachClassGivesItsKindAndContent) {
  // The points are set through AcDbLine::cast, so this row also needs the pseudo-primitive to pass
  // as its host class; a null cast would crash here before any conversion ran.
  auto pseudoLine = [] {
    AcDbEntity* e = MakePseudoPrimitive(PseudoKind::Line);
    AcDbLine::cast(e)->setStartPoint({1, 1, 1});
    AcDbLine::cast(e)->setEndPoint({2, 2, 2});
    return e;
  };
  // The vertices are two-dimensional and the height comes from the elevation alone: (3, 0) with
  // elevation 2 must be read back as (3, 0, 2). The bulge belongs to vertex 0, the start of the
  // curved segment.
  auto polyline = [] {
    auto* pl = new AcDbPolyline;
    pl->addVertexAt(0, {0, 0}, 0.5);
    pl->addVertexAt(1, {3, 0});
    pl->setElevation(2.0);
    return pl;
  };
  // Each row pairs a factory with the expected kind and a check of the content. The factories
  // return raw pointers from new or from a helper, and the loop below hands them to Owned.
  struct Row {
    const char* name;
    std::function<AcDbEntity*()> make;
    std::int32_t kind;
    std::function<void(const KvsEntityGeometry&)> check;
  } rows[] = {
      {"line", [] { return new AcDbLine({1, 2, 3}, {4, 5, 6}); }, KvsEntityGeometry::kLine,
       [](const KvsEntityGeometry& g) {
         EXPECT_TRUE(g.line().startPoint().isEqualTo({1, 2, 3}));
         EXPECT_TRUE(g.line().endPoint().isEqualTo({4, 5, 6}));
       }},
      {"pseudo line", pseudoLine, KvsEntityGeometry::kLine,
       [](const KvsEntityGeometry& g) { EXPECT_TRUE(g.line().endPoint().isEqualTo({2, 2, 2})); }},
      {"arc about -Y", [] { return new AcDbArc({1, 0, 0}, {0, -1, 0}, 2.0, 0.5, 2.0); }, KvsEntityGeometry::kCircArc,
       [](const KvsEntityGeometry& g) {
         const KvGeCircArc3d& arc = g.circarc();
         // Start and end angles mean something only together with the reference vector checked
         // below: another vector could describe the same arc with both angles shifted.
         EXPECT_NEAR(arc.startAng(), 0.5, kTol);
         EXPECT_NEAR(arc.endAng(), 2.0, kTol);
         EXPECT_DOUBLE_EQ(arc.radius(), 2.0);
         // The reference vector is the plane frame's x axis: for -Y, Z × n = +X.
         EXPECT_TRUE(arc.refVec().isEqualTo({1, 0, 0}));
       }},
      {"circle", [] { return new AcDbCircle({1, 2, 0}, {0, 0, 1}, 3.0); }, KvsEntityGeometry::kCircArc,
       [](const KvsEntityGeometry& g) {
         // A circle shares the kind of the arc, so closedness is what shows that the full turn
         // survived.
         EXPECT_TRUE(g.circarc().isClosed());
         EXPECT_DOUBLE_EQ(g.circarc().radius(), 3.0);
       }},
      {"lightweight polyline", polyline, KvsEntityGeometry::kPolyline,
       [](const KvsEntityGeometry& g) {
         ASSERT_EQ(g.polyline().numVerts(), 2);
         EXPECT_TRUE(g.polyline().vertexAt(1).isEqualTo({3, 0, 2}));
         EXPECT_DOUBLE_EQ(g.polyline().bulgeAt(0), 0.5);
       }},
      {"ellipse", [] { return new AcDbEllipse({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 0.5, 0.0, kPi / 2); },
       KvsEntityGeometry::kEllipArc,
       [](const KvsEntityGeometry& g) {
         EXPECT_DOUBLE_EQ(g.elliparc().majorRadius(), 2.0);
         // The host stores a ratio instead of a second radius: 2.0 * 0.5 gives the minor radius
         // 1.0.
         EXPECT_DOUBLE_EQ(g.elliparc().minorRadius(), 1.0);
         EXPECT_NEAR(g.elliparc().endAng(), kPi / 2, kTol);
       }},
      {"spline",
       [] { return SampleStraightSpline(); },
       KvsEntityGeometry::kSpline, [](const KvsEntityGeometry& g) { EXPECT_EQ(g.spline().numControlPoints(), 2); }},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Owned entity(row.make());
    // A new geometry for each row keeps the content of the previous row from satisfying a check.
    KvsEntityGeometry geometry;
    // This has to be an assertion that stops the test, because row.check reads the content as one
    // particular kind, which a failed conversion would not have supplied.
    ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, entity.get()), S_OK);
    EXPECT_EQ(geometry.geometryType(), row.kind);
    row.check(geometry);
  }
}

TEST_F(EntCvtEntityGeometryTest, ClassesWithoutGeometryAreRefused) {
  // Registration comes before the entities are used, since KinLine::isA finds its class by name.
  // AcDbLine is named as the parent, so the refusal is tested on a class that really derives from
  // a convertible one.
  newAcRxClass(u"TestKinLine", u"AcDbLine");
  acrxBuildClassHierarchy();
  KinLine kin;
  AcDbBlockReference reference;
  // No boundary is ever given to this wipeout. It is refused for lack of content, while the last
  // test shows that a wipeout with a contour converts.
  AcDbWipeout emptyWipeout;
  for (const AcDbEntity* entity : std::initializer_list<const AcDbEntity*>{&kin, &reference, &emptyWipeout}) {
    SCOPED_TRACE(entity->isA()->name() ? kvs::standin::ToUtf8(entity->isA()->name()) : "");
    // Starting from a point makes a change visible: no entity in the list would give a point, so
    // any partial write of another kind on the failing path shows up in the check below.
    KvsEntityGeometry geometry(KvGePoint3d(7, 7, 7));
    EXPECT_EQ(CEntCvt::GetEntityGeometry(geometry, entity), E_FAIL);
    EXPECT_EQ(geometry.geometryType(), KvsEntityGeometry::kPoint) << "left as it was";
  }
}

// The rows cover three cases. Equal ends must stay an empty span and not turn into a full ellipse;
// ends a whole turn apart must keep the difference of 2π; and 0 and π/2 map to themselves because
// the axes are fixed points of the conversion.
TEST_F(EntCvtEntityGeometryTest, EllipseParametersAtTheirEnds) {
  struct Row {
    double start, end;
    // The factor 2 in the rows is 1 / 0.5, the inverse of the radius ratio. Angle 1.0 becomes
    // atan2(2 * sin 1, cos 1), about 1.2601, and angle 0.5 becomes about 0.8296. As atan2 returns
    // at most π, the end of the full turn needs 2π added, giving about 7.1128.
    double expectedStart, expectedEnd;
  } rows[] = {
      {1.0, 1.0, std::atan2(std::sin(1.0) * 2, std::cos(1.0)), std::atan2(std::sin(1.0) * 2, std::cos(1.0))},
      {0.5, 0.5 + 2 * kPi, std::atan2(std::sin(0.5) * 2, std::cos(0.5)),
       std::atan2(std::sin(0.5) * 2, std::cos(0.5)) + 2 * kPi},
      {0.0, kPi / 2, 0.0, kPi / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.end);
    AcDbEllipse ellipse({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 0.5, row.start, row.end);
    KvsEntityGeometry geometry;
    ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, &ellipse), S_OK);
    EXPECT_NEAR(geometry.elliparc().startAng(), row.expectedStart, kTol);
    EXPECT_NEAR(geometry.elliparc().endAng(), row.expectedEnd, kTol);
  }
}

TEST_F(EntCvtEntityGeometryTest, WipeoutBoundaryAndHatchPartKey) {
  // A wipeout made from a platform square comes back as that square, closed, kind field 2.
  kvsHatch square;
  KvsArray<KvGePoint3d> points;
  // Three corners are given, and the closing edge comes from setClosed, not from a repeated first
  // point. The contour read back must therefore have three vertices as well.
  for (const KvGePoint3d& p : {KvGePoint3d(1, 1, 0), KvGePoint3d(5, 1, 0), KvGePoint3d(5, 3, 0)}) points.Add(p);
  kvsPline3d contour;
  contour.set(points, KvsArray<double>());
  contour.setClosed(true);
  square.contours.Add(contour);
  // The kind field selects what CreateEntity builds from the same contour: 2 gives the wipeout
  // here, and 0 with a pattern name gives the hatch further down.
  square.kind = 2;
  AcDbEntity* made = nullptr;
  ASSERT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(square), 0, nullptr, nullptr), S_OK);
  // Owned takes over the entity while made goes on being used as a plain pointer. Because of this,
  // the second CreateEntity call may overwrite made without losing the wipeout.
  Owned wipeout(made);
  KvsEntityGeometry geometry;
  ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, made), S_OK);
  ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kHatch);
  EXPECT_EQ(geometry.hatch().kind, 2);
  std::int32_t key = 0;
  EXPECT_TRUE(geometry.getIProperty(kGEP_PartKey, key));
  EXPECT_EQ(key, 1);
  ASSERT_EQ(geometry.hatch().contours.GetSize(), 1);
  const kvsPline3d& back = geometry.hatch().contours[0];
  // Closedness is checked apart from the vertex count, since three vertices alone would also fit
  // an open contour.
  EXPECT_TRUE(back.isClosedLogically());
  ASSERT_EQ(back.numVerts(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_LT(back.vertexAt(i).distanceTo(points[i]), 1e-9) << i;

  // Only the kind and the pattern name change, so a different result comes from these two fields
  // and not from the contour.
  square.kind = 0;
  square.patternName = KvsStringW(u"SOLID");
  ASSERT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(square), 0, nullptr, nullptr), S_OK);
  Owned hatch(made);
  // The same geometry object is filled again, so the kind check below also proves that the 2 left
  // by the wipeout was replaced.
  ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, made), S_OK);
  EXPECT_EQ(geometry.geometryType(), KvsEntityGeometry::kHatch);
  EXPECT_EQ(geometry.hatch().kind, 0);
  EXPECT_TRUE(geometry.getIProperty(kGEP_PartKey, key));
}

}  // namespace KVS_UNITY_ID
}  // namespace
