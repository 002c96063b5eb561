// Tests of platform hatches written into host hatches, and of platform contours as wipeout boundaries.
#include "EntCvt/CEntCvt.h"
#include "EntCvt/ConvertWipeout.h"

#include "GateHostFixture.h"
#include "HatchTestShapes.h"

#include <Host/AcDbHatch.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcGeNurbCurve.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;

// Builds platform hatches and contours by hand, passes them to CEntCvt::ConvertHatch or
// ConvertWipeout with a host entity on the stack, and reads the result back through the host's
// getters. Several tests are tables whose rows hold an input and the expected values, with a new
// entity for each row. Polyline loops are read back as vertices and bulges, edge loops as curve
// pointers with type codes. TearDown clears faults before the base teardown, which would otherwise
// run with them still set.
class HatchConvertTest : public GateHostTest {
 protected:
  void TearDown() override {
    kvs::testing::faults().clear();
    GateHostTest::TearDown();
  }
};

// The first vertex is (0,0). Tests that preload a hatch with loops starting at (9,9) use it to
// tell new loops from old ones.
kvsPline3d Square(std::int32_t userData = 0) {
  return Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(4, 4, 0), KvGePoint3d(0, 4, 0)}, {}, true,
                 userData);
}

// ---- Fill settings, associativity, loop removal ------------------------------------------------

TEST_F(HatchConvertTest, FillSettingsByKindAndPatternType) {
  const DWORD red = CEntCvt::ColorFromIndex(1);
  const DWORD blue = CEntCvt::ColorFromIndex(5);
  // The second colour is set in one-colour mode too, so getting a single colour back shows that
  // the mode decides. The fractions are exact in binary and survive the narrowing to float, so the
  // check can compare them with EXPECT_EQ.
  auto gradient = [&](kvsHatch& h, BYTE oneColour) {
    h.kind = 1;
    h.gradientType = 0;
    h.gradientName = u"CYLINDER";
    h.gradientAngle = 0.7;
    h.oneColorMode = oneColour;
    h.gradientColor1 = red;
    h.gradientValue1 = 0.25;
    h.gradientColor2 = blue;
    h.gradientValue2 = 0.75;
    h.shadeTint = 0.5;
    h.gradientShift = 0.125;
  };
  auto checkGradient = [&](const AcDbHatch& pH, unsigned int colours) {
    EXPECT_TRUE(pH.isGradient());
    EXPECT_EQ(pH.gradientType(), AcDbHatch::kPreDefinedGradient);
    EXPECT_EQ(std::u16string(pH.gradientName()), u"CYLINDER");
    EXPECT_DOUBLE_EQ(pH.gradientAngle(), 0.7);
    EXPECT_EQ(pH.getGradientOneColorMode(), colours == 1);
    AcArray<AcCmColor> colors;
    AcArray<float> values;
    pH.getGradientColors(colors, values);
    ASSERT_EQ(colors.length(), static_cast<int>(colours));
    EXPECT_EQ(CEntCvt::ColorFromAc(colors[0]), red);
    EXPECT_EQ(values[0], 0.25f);
    if (colours == 2) {
      EXPECT_EQ(CEntCvt::ColorFromAc(colors[1]), blue);
      EXPECT_EQ(values[1], 0.75f);
    }
    EXPECT_EQ(pH.getShadeTintValue(), 0.5f);
    EXPECT_EQ(pH.getGradientShift(), 0.125f);
  };
  struct Row {
    const char* name;
    std::function<void(kvsHatch&)> set;
    std::function<void(const AcDbHatch&)> check;
  } rows[] = {
      {"spacing 0 is solid",
       [](kvsHatch& h) {
         h.patternType = 0;
         // A spacing this small counts as zero and turns pattern type 0 into the predefined SOLID
         // fill. The next row has the same type with spacing 2.5 and gets user-defined lines.
         h.patternSpacing = 0.00005;
       },
       [](const AcDbHatch& pH) {
         EXPECT_FALSE(pH.isGradient());
         EXPECT_EQ(pH.patternType(), AcDbHatch::kPreDefined);
         EXPECT_EQ(std::u16string(pH.patternName()), u"SOLID");
       }},
      {"user lines",
       [](kvsHatch& h) {
         h.patternType = 0;
         h.patternSpacing = 2.5;
         h.patternAngle = 0.3;
         h.isDouble = 1;
       },
       [](const AcDbHatch& pH) {
         EXPECT_EQ(pH.patternType(), AcDbHatch::kUserDefined);
         EXPECT_EQ(pH.patternSpace(), 2.5);
         EXPECT_EQ(pH.patternAngle(), 0.3);
         EXPECT_TRUE(pH.patternDouble());
       }},
      {"predefined",
       [](kvsHatch& h) {
         h.patternType = 1;
         h.patternScale = 2.0;
         h.patternAngle = 0.5;
         h.patternName = u"GRID";
       },
       [](const AcDbHatch& pH) {
         EXPECT_EQ(pH.patternType(), AcDbHatch::kPreDefined);
         EXPECT_EQ(pH.patternScale(), 2.0);
         EXPECT_EQ(pH.patternAngle(), 0.5);
         EXPECT_EQ(std::u16string(pH.patternName()), u"GRID");
       }},
      {"custom",
       [](kvsHatch& h) {
         h.patternType = 2;
         h.patternName = u"MINE";
       },
       [](const AcDbHatch& pH) {
         EXPECT_EQ(pH.patternType(), AcDbHatch::kCustomDefined);
         EXPECT_EQ(std::u16string(pH.patternName()), u"MINE");
       }},
      {"gradient, one colour", [&](kvsHatch& h) { gradient(h, 1); },
       [&](const AcDbHatch& pH) { checkGradient(pH, 1); }},
      {"gradient, two colours", [&](kvsHatch& h) { gradient(h, 0); },
       [&](const AcDbHatch& pH) { checkGradient(pH, 2); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvsHatch hatch;
    hatch.origin = KvGePoint2d(3, 4);
    hatch.hatchStyle = AcDbHatch::kOuter;
    hatch.contours.Add(Square());
    row.set(hatch);
    AcDbHatch pH;
    ASSERT_EQ(CEntCvt::ConvertHatch(&pH, hatch), S_OK);
    EXPECT_TRUE(pH.originPoint().isEqualTo(AcGePoint2d(3, 4)));
    EXPECT_EQ(pH.hatchStyle(), AcDbHatch::kOuter);
    EXPECT_EQ(pH.numLoops(), 1);
    row.check(pH);
  }
}

// There are two contours, so the hatch becomes associative only with the flag set and exactly two
// boundary ids. One or three ids, or flag 0 with the right number, give a hatch that is not
// associative.
TEST_F(HatchConvertTest, AssociativeOnlyWithOneBoundaryIdPerLoopAndOwnLoopsReplaced) {
  struct Row {
    BYTE flag;
    int ids;
    bool associative;
  } rows[] = {{1, 2, true}, {1, 1, false}, {1, 3, false}, {0, 2, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.flag) << " " << row.ids);
    AcDbHatch pH;
    // Three old loops against two new contours make the count telling: 5 would mean that the new
    // loops were appended, 3 that the old ones stayed.
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(pH.appendLoop(0, Points2d({AcGePoint2d(9, 9), AcGePoint2d(9, 10), AcGePoint2d(10, 9)}), Doubles({})),
                Acad::eOk);
    kvsHatch hatch;
    hatch.associative = row.flag;
    for (int i = 0; i < row.ids; ++i) hatch.boundaryIds.Add(NewWorkId());
    hatch.contours.Add(Square());
    hatch.contours.Add(Square());
    ASSERT_EQ(CEntCvt::ConvertHatch(&pH, hatch), S_OK);
    EXPECT_EQ(pH.associative(), row.associative);
    ASSERT_EQ(pH.numLoops(), 2) << "the hatch's own loops are gone";
    Adesk::Int32 type = 0;
    AcGePoint2dArray vertices;
    AcGeDoubleArray bulges;
    ASSERT_EQ(pH.getLoopAt(0, type, vertices, bulges), Acad::eOk);
    EXPECT_TRUE(vertices.first().isEqualTo(AcGePoint2d(0, 0)));
  }
}

TEST_F(HatchConvertTest, NoHatchIsRefused) {
  EXPECT_EQ(CEntCvt::ConvertHatch(nullptr, kvsHatch()), E_INVALIDARG);
  EXPECT_TRUE(Logged("!pH"));
}

// ---- Loops -------------------------------------------------------------------------------------

TEST_F(HatchConvertTest, PolylineLoopsCloseByTheFirstVertexAndKeepBulgesOnlyWhenTheyHaveArcs) {
  const KvGePoint3d a(0, 0, 0), b(4, 0, 0), c(4, 4, 0);
  const AcGePoint2d a2(0, 0), b2(4, 0), c2(4, 4);
  // A bulge's sign follows the contour's normal: +0.5 about -Z is the same arc as -0.5 about +Z,
  // which is what the row using this contour expects.
  kvsPline3d reversedNormal = Contour({a, b, c, a}, {0.5});
  reversedNormal.setNormal(KvGeVector3d(0, 0, -1));
  // The first vertex is expected once more at the end, whether the input repeats it, is closed or
  // is open. As soon as there is an arc, each written vertex needs a bulge: closed a, b, c with
  // {0, 0, 1} gives four vertices and {0, 0, 1, 0}. Without arcs the bulge array stays empty. In
  // the last row 0x10 is kept while 0x100 and 0x4 are dropped.
  struct Row {
    const char* name;
    kvsPline3d loop;
    std::vector<AcGePoint2d> vertices;
    std::vector<double> bulges;
    Adesk::Int32 type;
  } rows[] = {
      {"ring ending at its first vertex", Contour({a, b, c, a}, {}, false, 0x1), {a2, b2, c2, a2}, {}, 0x1},
      {"open ring without arcs", Contour({a, b, c}), {a2, b2, c2, a2}, {}, 0},
      {"closed ring without arcs", Contour({a, b, c}, {}, true), {a2, b2, c2, a2}, {}, 0},
      {"open ring with an arc", Contour({a, b, c}, {0, 0.5}), {a2, b2, c2, a2}, {0, 0.5, 0, 0}, 0},
      {"closed ring arcing home", Contour({a, b, c}, {0, 0, 1}, true), {a2, b2, c2, a2}, {0, 0, 1, 0}, 0},
      {"bulges measured about +Z", reversedNormal, {a2, b2, c2, a2}, {-0.5, 0, 0, 0}, 0},
      {"only the loop type bits", Contour({a, b, c, a}, {}, false, 0x100 | 0x10 | 0x4), {a2, b2, c2, a2}, {}, 0x10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvsHatch hatch;
    hatch.contours.Add(row.loop);
    AcDbHatch pH;
    ASSERT_EQ(CEntCvt::ConvertHatch(&pH, hatch), S_OK);
    ASSERT_EQ(pH.numLoops(), 1);
    Adesk::Int32 type = 0;
    AcGePoint2dArray vertices;
    AcGeDoubleArray bulges;
    ASSERT_EQ(pH.getLoopAt(0, type, vertices, bulges), Acad::eOk);
    EXPECT_EQ(type, row.type | AcDbHatch::kPolyline);
    ASSERT_EQ(vertices.length(), static_cast<int>(row.vertices.size()));
    for (int i = 0; i < vertices.length(); ++i) EXPECT_TRUE(vertices[i].isEqualTo(row.vertices[i])) << i;
    EXPECT_EQ(bulges.items(), row.bulges);
  }
}

// The host's edge codes are 1 for a line, 2 for a circular arc, 3 for an elliptical arc and 4 for
// a spline. Closed a, b, c with bulges {0, -1} gives line a-b, arc b-c and the closing line c-a,
// hence {1, 2, 1}. The flag 0x80000 must not appear in the host's loop type.
TEST_F(HatchConvertTest, EdgeLoopsByFlagOrByAnEllipticalSegment) {
  const KvGePoint3d a(0, 0, 0), b(4, 0, 0), c(4, 4, 0);
  struct Row {
    const char* name;
    kvsPline3d loop;
    std::vector<int> types;
  } rows[] = {
      {"flag 0x80000", Contour({a, b, c}, {0, -1}, true, 0x80000 | 0x1), {1, 2, 1}},
      {"one elliptical segment", EllipseContour(0x1), {3, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvsHatch hatch;
    hatch.contours.Add(row.loop);
    AcDbHatch pH;
    ASSERT_EQ(CEntCvt::ConvertHatch(&pH, hatch), S_OK);
    ASSERT_EQ(pH.numLoops(), 1);
    Adesk::Int32 type = 0;
    AcGeVoidPointerArray edges;
    AcGeIntArray types;
    ASSERT_EQ(pH.getLoopAt(0, type, edges, types), Acad::eOk);
    EXPECT_EQ(type, 0x1) << "an edge loop";
    EXPECT_EQ(types.items(), row.types);
  }

  // The arc's bulge of -1 runs clockwise from (4,0) to (4,4), through (2,2).
  kvsHatch hatch;
  hatch.contours.Add(rows[0].loop);
  hatch.contours.Add(rows[1].loop);
  AcDbHatch pH;
  ASSERT_EQ(CEntCvt::ConvertHatch(&pH, hatch), S_OK);
  Adesk::Int32 type = 0;
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  ASSERT_EQ(pH.getLoopAt(0, type, edges, types), Acad::eOk);
  // The void pointer goes back to the base curve type first and only then down to the arc, because
  // a cast from void straight to a derived class makes no pointer adjustment.
  const auto* arc = static_cast<const AcGeCircArc2d*>(static_cast<AcGeCurve2d*>(edges[1]));
  EXPECT_TRUE(arc->isClockWise());
  // A bulge of size 1 is a half circle, here with centre (4,2) and radius 2. The point at the
  // middle angle shows on which side of the chord the arc lies, which its end points cannot tell.
  EXPECT_TRUE(arc->evalPoint((arc->startAng() + arc->endAng()) / 2).isEqualTo(AcGePoint2d(2, 2)));
  AcGePoint2d start, end;
  ASSERT_TRUE(arc->hasStartPoint(start) && arc->hasEndPoint(end));
  EXPECT_TRUE(start.isEqualTo(AcGePoint2d(4, 0)));
  EXPECT_TRUE(end.isEqualTo(AcGePoint2d(4, 4)));

  ASSERT_EQ(pH.getLoopAt(1, type, edges, types), Acad::eOk);
  const auto* ellipse = static_cast<const AcGeEllipArc2d*>(static_cast<AcGeCurve2d*>(edges[0]));
  EXPECT_TRUE(ellipse->center().isEqualTo(AcGePoint2d(0, 0)));
  EXPECT_TRUE(ellipse->majorAxis().isEqualTo(AcGeVector2d(1, 0)));
  EXPECT_TRUE(ellipse->minorAxis().isEqualTo(AcGeVector2d(0, 1)));
  EXPECT_EQ(ellipse->majorRadius(), 2.0);
  EXPECT_EQ(ellipse->minorRadius(), 1.0);
  EXPECT_NEAR(ellipse->endAng() - ellipse->startAng(), 3.141592653589793, 1e-12);
}

// One contour is backed by fit points and the other by control points, and each must reach the
// host in its own form. A line closes the first spline, hence {4, 1}.
TEST_F(HatchConvertTest, SplineEdgesFromFitDataAndFromControlData) {
  kvsHatch hatch;
  hatch.contours.Add(CurveContour(FitCurve()));
  hatch.contours.Add(CurveContour(ControlCurve()));
  AcDbHatch pH;
  ASSERT_EQ(CEntCvt::ConvertHatch(&pH, hatch), S_OK);
  ASSERT_EQ(pH.numLoops(), 2);
  Adesk::Int32 type = 0;
  AcGeVoidPointerArray edges;
  AcGeIntArray types;

  ASSERT_EQ(pH.getLoopAt(0, type, edges, types), Acad::eOk);
  // The static_cast below is valid only for a spline edge, so a wrong code has to end the test
  // here.
  ASSERT_EQ(types.items(), (std::vector<int>{4, 1}));
  const auto* fit = static_cast<const AcGeNurbCurve2d*>(static_cast<AcGeCurve2d*>(edges[0]));
  AcGePoint2dArray points;
  AcGeTol tol;
  bool tangents = false;
  AcGeVector2d startTangent, endTangent;
  ASSERT_EQ(fit->getFitData(points, tol, tangents, startTangent, endTangent), Acad::eOk);
  ASSERT_EQ(points.length(), 3);
  EXPECT_TRUE(points[1].isEqualTo(AcGePoint2d(1, 1)));
  EXPECT_EQ(fit->degree(), 3);
  EXPECT_EQ(tol.equalPoint(), 0.01);
  EXPECT_TRUE(tangents);
  // The tangents are compared with their lengths: (1,1) is about 1.41 long, so scaling it to a
  // unit vector on the way would fail here.
  EXPECT_TRUE(startTangent.isEqualTo(AcGeVector2d(1, 1)));
  EXPECT_TRUE(endTangent.isEqualTo(AcGeVector2d(1, -1)));

  ASSERT_EQ(pH.getLoopAt(1, type, edges, types), Acad::eOk);
  const auto* nurbs = static_cast<const AcGeNurbCurve2d*>(static_cast<AcGeCurve2d*>(edges[0]));
  EXPECT_FALSE(nurbs->hasFitData());
  EXPECT_EQ(nurbs->degree(), 2);
  // A quadratic with three control points needs 3 + 2 + 1 = 6 knots.
  EXPECT_EQ(nurbs->knots().items(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(nurbs->knots().tolerance(), 1e-6);
  ASSERT_EQ(nurbs->numControlPoints(), 3);
  EXPECT_TRUE(nurbs->controlPointAt(1).isEqualTo(AcGePoint2d(1, 2)));
  ASSERT_TRUE(nurbs->isRational());
  EXPECT_EQ(nurbs->weightAt(1), 0.5);
  EXPECT_FALSE(nurbs->isPeriodic());
}

// The conversion fails as a whole and the hatch keeps its own loops: none of the new ones is half
// written over them.
TEST_F(HatchConvertTest, UnreadableFitDataFailsLeavingTheHatchAsItWas) {
  // The unreadable curve sits between two good squares, so the failure comes with one good loop
  // before it and another after it.
  kvsHatch hatch;
  hatch.contours.Add(Square());
  hatch.contours.Add(CurveContour(FitCurve()));
  hatch.contours.Add(Square());
  AcDbHatch pH;
  ASSERT_EQ(pH.appendLoop(0, Points2d({AcGePoint2d(9, 9), AcGePoint2d(9, 10), AcGePoint2d(10, 9)}), Doubles({})),
            Acad::eOk);
  // Set only after the host hatch has its own loop, so that the fault meets the conversion and not
  // the preparation.
  kvs::testing::faults().failAlways("kvgel.fitData");
  EXPECT_EQ(CEntCvt::ConvertHatch(&pH, hatch), E_FAIL);
  ASSERT_EQ(pH.numLoops(), 1);
  Adesk::Int32 type = 0;
  AcGePoint2dArray vertices;
  AcGeDoubleArray bulges;
  ASSERT_EQ(pH.getLoopAt(0, type, vertices, bulges), Acad::eOk);
  EXPECT_TRUE(vertices.first().isEqualTo(AcGePoint2d(9, 9))) << "the hatch's own loop";
  EXPECT_TRUE(Logged("!pS->getFitData(fitPoints, fitTolerance, tangentsExist, startTangent, endTangent)"));
}

// ---- Wipeouts ----------------------------------------------------------------------------------

TEST_F(HatchConvertTest, StraightContourFitsTheImageFrameClosedByItsFirstVertex) {
  // The corners span 4 by 2, and the image frame is a square of the larger side with its origin at
  // the lower-left corner (1,1). So c becomes ((5-1)/4, (3-1)/4) = (1, 0.5), and u and v are both
  // 4 long.
  const KvGePoint3d a(1, 1, 0), b(5, 1, 0), c(5, 3, 0);
  // The same triangle left open, with its first vertex repeated, and flagged as closed. The
  // boundary must be closed exactly once in each case, which makes four points.
  for (const kvsPline3d& contour : {Contour({a, b, c}), Contour({a, b, c, a}), Contour({a, b, c}, {}, true)}) {
    AcDbWipeout wipeout;
    ASSERT_EQ(ConvertWipeout(&wipeout, contour, 0.0), S_OK);
    EXPECT_EQ(wipeout.clipBoundaryType(), AcDbRasterImage::kPoly);
    const AcGePoint2dArray boundary = wipeout.clipBoundary();
    ASSERT_EQ(boundary.length(), 4);
    const AcGePoint2d expected[] = {AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 0.5), AcGePoint2d(0, 0)};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(boundary[i].isEqualTo(expected[i])) << i;
    AcGePoint3d origin;
    AcGeVector3d u, v;
    wipeout.getOrientation(origin, u, v);
    EXPECT_TRUE(origin.isEqualTo(AcGePoint3d(1, 1, 0)));
    EXPECT_TRUE(u.isEqualTo(AcGeVector3d(4, 0, 0)));
    EXPECT_TRUE(v.isEqualTo(AcGeVector3d(0, 4, 0)));
  }
}

TEST_F(HatchConvertTest, WipeoutContoursThatEncloseNothingAreRefused) {
  const KvGePoint3d a(1, 1, 0), b(5, 1, 0);
  const double inf = std::numeric_limits<double>::infinity();
  // The logged text names the check that must stop the row. The contour a, b, a has three points
  // but still falls under the limit, since the return to the first point does not count. The
  // contour with the infinite point has three distinct points, so it passes the count and is
  // stopped when the points are fitted to the image.
  struct Row {
    const char* name;
    kvsPline3d contour;
    const char* logged;
  } rows[] = {
      {"two points", Contour({a, b}), "acpoints.length() < 3"},
      {"two points back to the first", Contour({a, b, a}), "acpoints.length() < 3"},
      {"no points", Contour({}), "acpoints.length() < 3"},
      {"a point not finite", Contour({a, b, KvGePoint3d(inf, 3, 0)}), "fitPointsToImage"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbWipeout wipeout;
    EXPECT_EQ(ConvertWipeout(&wipeout, row.contour, 0.0), E_FAIL);
    EXPECT_TRUE(Logged(row.logged));
    EXPECT_EQ(wipeout.clipBoundaryType(), AcDbRasterImage::kInvalid);
  }
  // The contour is valid here, so the null target alone causes the answer.
  EXPECT_EQ(ConvertWipeout(nullptr, Contour({a, b, KvGePoint3d(5, 3, 0)}), 0.0), E_INVALIDARG);
}

// A circle of radius 2 sampled with deviation 0 comes out within 4/400 of the circle, and not much finer.
TEST_F(HatchConvertTest, CircularContourSampledAtAFourHundredthOfItsSize) {
  // Two bulges of 1 make two half circles between (0,0) and (4,0): centre (2,0), radius 2 and a
  // size of 4, so the limit is 4/400 = 0.01.
  const kvsPline3d circle = Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0)}, {1, 1}, true);
  AcDbWipeout wipeout;
  ASSERT_EQ(ConvertWipeout(&wipeout, circle, 0.0), S_OK);
  AcGePoint3d origin;
  AcGeVector3d u, v;
  wipeout.getOrientation(origin, u, v);
  EXPECT_NEAR(origin.x, 0.0, 0.011);  // the lower-left corner of the samples
  EXPECT_NEAR(origin.y, -2.0, 0.011);
  const AcGePoint2dArray boundary = wipeout.clipBoundary();
  ASSERT_GE(boundary.length(), 3);
  double worst = 0.0;
  for (int i = 0; i + 1 < boundary.length(); ++i) {
    const AcGePoint2d p = boundary[i], q = boundary[i + 1];
    // The frame's axes lie along X and Y, so u.x and v.y are enough to turn image coordinates back
    // into drawing ones. The middle of a chord is where it is farthest from its arc.
    const double mx = origin.x + (p.x + q.x) / 2 * u.x, my = origin.y + (p.y + q.y) / 2 * v.y;
    worst = std::max(worst, 2.0 - std::hypot(mx - 2.0, my));  // the chord's distance from the circle
  }
  EXPECT_LE(worst, 0.01 + 1e-9);
  // A chord is off by r(1 - cos(half its angle)). With r = 2 and equal chords, 32 to 70 of them
  // meet both bounds: 31 would be too coarse and 71 too fine.
  EXPECT_GT(worst, 0.002);
}

}  // namespace KVS_UNITY_ID
}  // namespace
