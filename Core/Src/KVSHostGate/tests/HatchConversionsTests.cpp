// Tests of host hatches read into platform hatch records, and of records made into wipeouts.
#include "GateUtils/HatchConversions.h"

#include "EntCvt/CEntCvt.h"

#include "GateHostFixture.h"
#include "HatchTestShapes.h"

#include <Host/AcDbHatch.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcGeNurbCurve.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;

// Checks host hatches read into platform records, a round trip from record to host hatch and back,
// and wipeouts built from a record. Hatches are put together from small loops whose corners,
// bulges and flags can be worked out by hand, then the converted contours are compared with those
// values. Failing input is judged by the returned code, by what the record still holds and by the
// failed condition found in the log. The fixture removes injected faults before the base teardown,
// so a test that stops early leaves none behind.
class HatchToPlatformTest : public GateHostTest {
 protected:
  void TearDown() override {
    kvs::testing::faults().clear();
    GateHostTest::TearDown();
  }
};

void AppendTriangle(AcDbHatch& pH, Adesk::Int32 type, AcGeDoubleArray bulges = {}) {
  // The bulge at index i belongs to the segment leaving vertex i, so {0, 0.5, 0} curves only the
  // side from (4,0) to (4,4). An empty list leaves all sides straight. A failed assertion here
  // returns from this helper only, not from the calling test.
  ASSERT_EQ(pH.appendLoop(type, Points2d({AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 4)}), bulges),
            Acad::eOk);
}

// A spline edge of a kind other than NURBS.
class OtherSpline : public AcGeCurve2d {
 public:
  // Names the general spline type, so the edge passes as a spline by its edge type but fails the
  // converter's check for a NURBS curve.
  AcGe::EntityId type() const override { return AcGe::kSplineEnt2d; }
  AcGeEntity2d* copy() const override { return new OtherSpline(*this); }
  AcGePoint2d evalPoint(double) const override { return AcGePoint2d(); }
  bool hasStartPoint(AcGePoint2d&) const override { return false; }
  bool hasEndPoint(AcGePoint2d&) const override { return false; }
};

// A hatch whose second loop answers one edge type more than it has edges.
class MiscountingHatch : public AcDbHatch {
 public:
  using AcDbHatch::getLoopAt;
  Acad::ErrorStatus getLoopAt(int loopIndex, Adesk::Int32& loopType, AcGeVoidPointerArray& edgePtrs,
                              AcGeIntArray& edgeTypes) const override {
    const Acad::ErrorStatus status = AcDbHatch::getLoopAt(loopIndex, loopType, edgePtrs, edgeTypes);
    // Only loop 1 is altered: its single edge is answered with two types, while loop 0 stays
    // readable.
    if (loopIndex == 1) edgeTypes.append(AcDbHatch::kLine);
    return status;
  }
};

TEST_F(HatchToPlatformTest, PolylineLoopsBecomeClosedContoursWithoutTheEdgeFlag) {
  AcDbHatch pH;
  pH.setAssociative(true);
  AppendTriangle(pH, AcDbHatch::kExternal, Doubles({0, 0.5, 0}));
  AppendTriangle(pH, AcDbHatch::kOutermost);
  kvsHatch hatch;
  // Preset to 1 so that the 0 expected below must have been written by the conversion, although
  // the host hatch is associative.
  hatch.associative = 1;
  ASSERT_EQ(HatchToPlatformHatch(hatch, &pH), S_OK);
  EXPECT_EQ(hatch.associative, 0) << "the associations stay with the host";
  ASSERT_EQ(hatch.contours.GetSize(), 2);
  const std::int32_t types[] = {AcDbHatch::kExternal, AcDbHatch::kOutermost};
  const double middleBulge[] = {0.5, 0.0};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const kvsPline3d& contour = hatch.contours[i];
    // The loops were appended without the polyline bit, yet the contour's flags carry it next to
    // the loop type.
    EXPECT_EQ(contour.userData(), types[i] | AcDbHatch::kPolyline);
    EXPECT_TRUE(contour.isClosedLogically());
    EXPECT_TRUE(contour.normal().isEqualTo(KvGeVector3d(0, 0, 1)));
    ASSERT_EQ(contour.numVerts(), 3);
    EXPECT_TRUE(contour.vertexAt(2).isEqualTo(KvGePoint3d(4, 4, 0)));
    EXPECT_EQ(contour.bulgeAt(1), middleBulge[i]);
  }

  AcDbHatch plain;
  AppendTriangle(plain, 0);
  hatch.associative = 1;
  // The record still holds two contours from the first hatch; a count of one afterwards shows they
  // were replaced, not added to.
  ASSERT_EQ(HatchToPlatformHatch(hatch, &plain), S_OK);
  EXPECT_EQ(hatch.associative, 0);
  ASSERT_EQ(hatch.contours.GetSize(), 1) << "the record holds this hatch's loops only";
}

TEST_F(HatchToPlatformTest, EdgeLoopCarriesTheEdgeFlagWithEachEdgeKind) {
  AcDbHatch pH;
  auto* line = new AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(4, 0));
  // A bulge of -1 is a clockwise half circle: centre (4,2), radius 2, passing through (2,2).
  auto* clockwise = new AcGeCircArc2d(AcGePoint2d(4, 0), AcGePoint2d(4, 4), -1.0);
  // Half an ellipse from (4,4) over (2,5) to (0,4), so it starts where the arc ends and stops
  // where the spline begins.
  auto* ellipse = new AcGeEllipArc2d(AcGePoint2d(2, 4), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 2.0, 1.0, 0.0,
                                     3.141592653589793);
  AcGeKnotVector knots(1e-7);
  // Two control points at degree 1 need 2 + 1 + 1 = 4 knots.
  for (double knot : {0.0, 0.0, 1.0, 1.0}) knots.append(knot);
  auto* spline = new AcGeNurbCurve2d(1, knots, Points2d({AcGePoint2d(0, 4), AcGePoint2d(0, 0)}));
  ASSERT_EQ(pH.appendLoop(AcDbHatch::kExternal, Edges({line, clockwise, ellipse, spline}), EdgeTypes({1, 2, 3, 4})),
            Acad::eOk);
  kvsHatch hatch;
  ASSERT_EQ(HatchToPlatformHatch(hatch, &pH), S_OK);
  ASSERT_EQ(hatch.contours.GetSize(), 1);
  const kvsPline3d& contour = hatch.contours[0];
  EXPECT_EQ(contour.userData(), AcDbHatch::kExternal | 0x80000);
  EXPECT_TRUE(contour.isClosedLogically());
  ASSERT_EQ(contour.numVerts(), 4) << "the ring's end is its start";
  const KvGePoint3d corners[] = {KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(4, 4, 0), KvGePoint3d(0, 4, 0)};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(contour.vertexAt(i).isEqualTo(corners[i])) << i;
  EXPECT_EQ(contour.segmentType(0), kvsPline3d::kLineSeg);
  ASSERT_EQ(contour.segmentType(1), kvsPline3d::kArcSeg);
  // Parameter 1.5 is the middle of segment 1. A counterclockwise arc would give (6,2) there
  // instead.
  EXPECT_TRUE(contour.evalPoint(1.5).isEqualTo(KvGePoint3d(2, 2, 0))) << "clockwise: bulging into the square";
  EXPECT_EQ(contour.segmentType(2), kvsPline3d::kEllipSeg);
  EXPECT_TRUE(contour.evalPoint(2.5).isEqualTo(KvGePoint3d(2, 5, 0)));
  ASSERT_EQ(contour.segmentType(3), kvsPline3d::kSplineSeg);
  const std::unique_ptr<KvGeCurve3d> segment(contour.getSegmentCurve(3));
  // The cast relies on the segment type asserted just above.
  const auto& nurbs = static_cast<const KvGeNurbCurve3d&>(*segment);
  EXPECT_EQ(nurbs.degree(), 1);
  EXPECT_EQ(nurbs.knots(), (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(nurbs.knotTolerance(), 1e-7);
  EXPECT_FALSE(nurbs.isRational());
}

TEST_F(HatchToPlatformTest, AnUnreadableLoopFailsKeepingTheEarlierContours) {
  struct Row {
    const char* name;
    std::function<AcDbHatch*()> make;
    const char* logged;
  } rows[] = {
      {"spline that is not NURBS",
       [] {
         auto* pH = new AcDbHatch;
         AppendTriangle(*pH, 0);
         pH->appendLoop(0, Edges({new OtherSpline}), EdgeTypes({AcDbHatch::kSpline}));
         return pH;
       },
       "pS->type() != AcGe::kNurbCurve2d"},
      {"loop that cannot be read",
       [] {
         auto* pH = new AcDbHatch;
         AppendTriangle(*pH, 0);
         AppendTriangle(*pH, 0);
         // The fault is keyed to "1", the second loop, so the first one still converts. It is set
         // after both loops are appended and stays on until the row ends.
         kvs::testing::faults().failAlways("host.hatch.getLoop", Acad::eOutOfMemory, "1");
         return pH;
       },
       "Acad::eOk != pH->getLoopAt(i, iLoopType, apEdges, aiTypes)"},
      {"edge and type counts differ",
       [] {
         auto* pH = new MiscountingHatch;
         AppendTriangle(*pH, 0);
         pH->appendLoop(0, Edges({new AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(1, 1))}), EdgeTypes({1}));
         return pH;
       },
       "apEdges.length() == 0 || apEdges.length() != aiTypes.length()"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<AcDbHatch> pH(row.make());
    // The lambdas return a value and so cannot use ASSERT_EQ on their own appends; this count
    // confirms that both loops went in.
    ASSERT_EQ(pH->numLoops(), 2);
    kvsHatch hatch;
    EXPECT_EQ(HatchToPlatformHatch(hatch, pH.get()), E_FAIL);
    // Loop 0 is a good triangle in each row, so one contour is kept when loop 1 fails.
    EXPECT_EQ(hatch.contours.GetSize(), 1);
    EXPECT_TRUE(Logged(row.logged));
    kvs::testing::faults().clear();
  }
  kvsHatch hatch;
  EXPECT_EQ(HatchToPlatformHatch(hatch, nullptr), E_INVALIDARG);
  EXPECT_TRUE(Logged("!pH"));
}

// A platform hatch taken to the host and back: loops (polyline and edge form, spline from fit data) and
// settings as they were.
TEST_F(HatchToPlatformTest, PlatformToHostAndBackKeepsLoopsAndSettings) {
  // Each row sets only the fields its kind of fill uses, on top of the origin, style and contours
  // shared by all rows.
  struct Row {
    const char* name;
    std::function<void(kvsHatch&)> set;
  } rows[] = {
      {"user lines",
       [](kvsHatch& h) {
         h.patternType = 0;
         h.patternSpacing = 1.5;
         h.patternAngle = 0.25;
         h.isDouble = 1;
       }},
      {"predefined",
       [](kvsHatch& h) {
         h.patternType = 1;
         h.patternName = u"GRID";
         h.patternScale = 3.0;
         h.patternAngle = 0.5;
       }},
      {"two-colour gradient",
       [](kvsHatch& h) {
         h.kind = 1;
         h.gradientName = u"SPHERICAL";
         h.gradientAngle = 1.25;
         h.gradientColor1 = CEntCvt::ColorFromIndex(1);
         h.gradientValue1 = 0.25;
         h.gradientColor2 = CEntCvt::ColorFromIndex(5);
         h.gradientValue2 = 0.75;
         h.shadeTint = 0.5;
         h.gradientShift = 0.125;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvsHatch original;
    original.origin = KvGePoint2d(1, 2);
    original.hatchStyle = AcDbHatch::kIgnore;
    const KvGePoint3d a(0, 0, 0), b(4, 0, 0), c(4, 4, 0);
    // The three contours cover the polyline form with a bulge from b to c, an ellipse in edge
    // form, and a spline in edge form.
    original.contours.Add(Contour({a, b, c, a}, {0, 0.5, 0, 0}, true, AcDbHatch::kExternal | AcDbHatch::kPolyline));
    original.contours.Add(EllipseContour(AcDbHatch::kOutermost | 0x80000));
    original.contours.Add(CurveContour(FitCurve(), 0x80000));
    row.set(original);

    AcDbHatch pH;
    ASSERT_EQ(CEntCvt::ConvertHatch(&pH, original), S_OK);
    kvsHatch back;
    ASSERT_EQ(HatchToPlatformHatch(back, &pH), S_OK);
    EXPECT_TRUE(back == original);
    ASSERT_EQ(back.contours.GetSize(), 3);
    const std::unique_ptr<KvGeCurve3d> segment(back.contours[2].getSegmentCurve(0));
    std::vector<KvGePoint3d> points;
    // These start at values other than the expected ones, so the checks below pass only if the fit
    // data was really read.
    double tol = 0.0;
    bool tangents = false;
    KvGeVector3d start, end;
    ASSERT_TRUE(static_cast<const KvGeNurbCurve3d&>(*segment).getFitData(points, tol, tangents, start, end));
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(tol, 0.01);
    EXPECT_TRUE(tangents && end.isEqualTo(KvGeVector3d(1, -1, 0)));
  }
}

TEST_F(HatchToPlatformTest, WipeoutFromTheFirstContour) {
  kvsHatch hatch;
  AcDbWipeout wipeout;
  EXPECT_EQ(WipeoutFromPlatformHatch(&wipeout, hatch), E_INVALIDARG);
  EXPECT_TRUE(Logged("hatch.contours.GetSize() == 0"));
  // An empty record is refused before the wipeout gets a boundary.
  EXPECT_EQ(wipeout.clipBoundaryType(), AcDbRasterImage::kInvalid);

  hatch.contours.Add(Contour({KvGePoint3d(2, 2, 0), KvGePoint3d(4, 2, 0), KvGePoint3d(4, 4, 0)}));
  // A larger second contour, placed so that using it would show: the origin would be (0,0) and the
  // width 9, not (2,2) and 2.
  hatch.contours.Add(Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(9, 0, 0), KvGePoint3d(9, 9, 0)}));
  ASSERT_EQ(WipeoutFromPlatformHatch(&wipeout, hatch), S_OK);
  // Three vertices give four boundary points, because the polygon closes by repeating its first.
  EXPECT_EQ(wipeout.clipBoundary().length(), 4);
  AcGePoint3d origin;
  AcGeVector3d u, v;
  wipeout.getOrientation(origin, u, v);
  EXPECT_TRUE(origin.isEqualTo(AcGePoint3d(2, 2, 0)));
  EXPECT_TRUE(u.isEqualTo(AcGeVector3d(2, 0, 0)));
}

}  // namespace KVS_UNITY_ID
}  // namespace
