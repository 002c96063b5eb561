// Geometry setters refuse a value that is not finite (NaN, +inf, -inf) with eInvalidInput and keep
// what they held: polylines, heavy polyline vertices, the solid, the hatch and the text style.
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace {
namespace KVS_UNITY_ID {

// One setter: run(bad) feeds it the value on a fresh object and answers its status and whether the
// object still holds what it held before (braces: the setter runs before the check).
struct SetterCase {
  // Printed with the bad value when a check fails, since one loop runs the whole table and the
  // line number alone would not tell the cases apart.
  const char* name;
  // Status and "kept" travel separately so that a setter which reports the error but stores the
  // value anyway, or keeps its value but answers eOk, still fails one of the two checks.
  std::function<std::pair<Acad::ErrorStatus, bool>(double)> run;
};

// The point, bulge and both widths are distinct and not zero, so a refused setter that resets a
// field to zero or swaps the widths is noticed by SameVertex. The check is an EXPECT because an
// ASSERT cannot be used in a function that returns a value.
std::unique_ptr<AcDbPolyline> OneVertexPolyline() {
  auto polyline = std::make_unique<AcDbPolyline>();
  EXPECT_EQ(Acad::eOk, polyline->addVertexAt(0, AcGePoint2d(1, 2), 0.5, 0.25, 0.75));
  return polyline;
}

// Compares against the exact values OneVertexPolyline puts in, so the two functions must change
// together. The count comes first: a refused addVertexAt that still inserted its vertex would give
// 2 and fail here.
bool SameVertex(const std::unique_ptr<AcDbPolyline>& pointer) {
  const AcDbPolyline& polyline = *pointer;
  AcGePoint2d point;
  double bulge = 0.0, start = 0.0, end = 0.0;
  // Each getter's status is tested before its output, so an untouched local is not taken for the
  // polyline's value. Comparing doubles with == is exact here because 0.5, 0.25 and 0.75 have
  // exact binary forms.
  return polyline.numVerts() == 1 && polyline.getPointAt(0, point) == Acad::eOk && point == AcGePoint2d(1, 2) &&
         polyline.getBulgeAt(0, bulge) == Acad::eOk && bulge == 0.5 &&
         polyline.getWidthsAt(0, start, end) == Acad::eOk && start == 0.25 && end == 0.75;
}

// One row per setter argument under test, each building its own object so that no row depends on
// another. Where the expected old value is a plain default it is written out; where the row should
// not fix what the default is, it is read into "before" first. A NaN that did get stored fails
// these checks too, as NaN equals nothing.
const SetterCase kCases[] = {
    {"polyline addVertexAt point",
     [](double bad) {
       auto p = OneVertexPolyline();
       // Index 1 is the valid append position after one vertex. That matters because a bad index
       // is also answered with eInvalidInput, which would hide a missing check of the coordinate.
       return std::pair{p->addVertexAt(1, AcGePoint2d(0, bad)), SameVertex(p)};
     }},
    {"polyline addVertexAt bulge",
     [](double bad) {
       auto p = OneVertexPolyline();
       return std::pair{p->addVertexAt(1, AcGePoint2d(0, 0), bad), SameVertex(p)};
     }},
    {"polyline addVertexAt widths",
     [](double bad) {
       auto p = OneVertexPolyline();
       // The start width is a good 1.0 and only the end width is bad; the setWidthsAt row does the
       // reverse, so between them both positions are tried.
       return std::pair{p->addVertexAt(1, AcGePoint2d(0, 0), 0.0, 1.0, bad), SameVertex(p)};
     }},
    {"polyline setPointAt",
     [](double bad) {
       auto p = OneVertexPolyline();
       return std::pair{p->setPointAt(0, AcGePoint2d(bad, 0)), SameVertex(p)};
     }},
    {"polyline setBulgeAt",
     [](double bad) {
       auto p = OneVertexPolyline();
       return std::pair{p->setBulgeAt(0, bad), SameVertex(p)};
     }},
    {"polyline setWidthsAt",
     [](double bad) {
       auto p = OneVertexPolyline();
       return std::pair{p->setWidthsAt(0, bad, 1.0), SameVertex(p)};
     }},
    {"polyline setElevation",
     [](double bad) {
       auto p = OneVertexPolyline();
       // Moves the elevation off its default first, so that a refusal which falls back to zero is
       // told apart from one which keeps 3.0.
       EXPECT_EQ(Acad::eOk, p->setElevation(3.0));
       return std::pair{p->setElevation(bad), p->elevation() == 3.0};
     }},
    {"polyline setThickness",
     [](double bad) {
       auto p = OneVertexPolyline();
       return std::pair{p->setThickness(bad), p->thickness() == 0.0};
     }},
    {"polyline setConstantWidth",
     [](double bad) {
       auto p = OneVertexPolyline();
       // A constant width replaces the widths of the vertices, so the check is that the vertex
       // still has its own 0.25 and 0.75.
       return std::pair{p->setConstantWidth(bad), SameVertex(p)};
     }},
    {"2D polyline setElevation",
     [](double bad) {
       AcDb2dPolyline p;
       return std::pair{p.setElevation(bad), p.elevation() == 0.0};
     }},
    {"2D polyline setThickness",
     [](double bad) {
       AcDb2dPolyline p;
       return std::pair{p.setThickness(bad), p.thickness() == 0.0};
     }},
    {"2D polyline setDefaultStartWidth",
     [](double bad) {
       AcDb2dPolyline p;
       return std::pair{p.setDefaultStartWidth(bad), p.defaultStartWidth() == 0.0};
     }},
    {"2D polyline setDefaultEndWidth",
     [](double bad) {
       AcDb2dPolyline p;
       return std::pair{p.setDefaultEndWidth(bad), p.defaultEndWidth() == 0.0};
     }},
    {"2D vertex setPosition",
     [](double bad) {
       AcDb2dVertex v;
       return std::pair{v.setPosition(AcGePoint3d(0, 0, bad)), v.position() == AcGePoint3d::kOrigin};
     }},
    {"2D vertex setBulge",
     [](double bad) {
       AcDb2dVertex v;
       return std::pair{v.setBulge(bad), v.bulge() == 0.0};
     }},
    {"2D vertex setStartWidth",
     [](double bad) {
       AcDb2dVertex v;
       // Read before the call, so the row holds whatever width a new vertex starts with.
       const double before = v.startWidth();
       return std::pair{v.setStartWidth(bad), v.startWidth() == before};
     }},
    {"2D vertex setEndWidth",
     [](double bad) {
       AcDb2dVertex v;
       const double before = v.endWidth();
       return std::pair{v.setEndWidth(bad), v.endWidth() == before};
     }},
    {"2D vertex setTangent",
     [](double bad) {
       AcDb2dVertex v;
       return std::pair{v.setTangent(bad), v.tangent() == 0.0};
     }},
    {"3D vertex setPosition",
     [](double bad) {
       AcDb3dPolylineVertex v;
       return std::pair{v.setPosition(AcGePoint3d(bad, 0, 0)), v.position() == AcGePoint3d::kOrigin};
     }},
    {"solid setPointAt",
     [](double bad) {
       AcDbSolid s;
       AcGePoint3d corner;
       // Corner 1 is a valid index, which leaves the y coordinate as the only reason to refuse.
       const Acad::ErrorStatus es = s.setPointAt(1, AcGePoint3d(0, bad, 0));
       return std::pair{es, s.getPointAt(1, corner) == Acad::eOk && corner == AcGePoint3d::kOrigin};
     }},
    {"solid setThickness",
     [](double bad) {
       AcDbSolid s;
       return std::pair{s.setThickness(bad), s.thickness() == 0.0};
     }},
    {"hatch setOriginPoint",
     [](double bad) {
       AcDbHatch h;
       return std::pair{h.setOriginPoint(AcGePoint2d(bad, 1)), h.originPoint() == AcGePoint2d::kOrigin};
     }},
    {"hatch setPatternAngle",
     [](double bad) {
       AcDbHatch h;
       return std::pair{h.setPatternAngle(bad), h.patternAngle() == 0.0};
     }},
    {"hatch setPatternSpace",
     [](double bad) {
       AcDbHatch h;
       const double before = h.patternSpace();
       return std::pair{h.setPatternSpace(bad), h.patternSpace() == before};
     }},
    {"hatch setGradientAngle",
     [](double bad) {
       AcDbHatch h;
       return std::pair{h.setGradientAngle(bad), h.gradientAngle() == 0.0};
     }},
    {"hatch setShadeTintValue",
     [](double bad) {
       AcDbHatch h;
       // NaN and both infinities survive the narrowing to float, so the setter receives the same
       // kind of bad value as the double setters do.
       return std::pair{h.setShadeTintValue(static_cast<float>(bad)), h.getShadeTintValue() == 0.0f};
     }},
    {"hatch setGradientShift",
     [](double bad) {
       AcDbHatch h;
       return std::pair{h.setGradientShift(static_cast<float>(bad)), h.getGradientShift() == 0.0f};
     }},
    {"hatch appendLoop bulge",
     [](double bad) {
       AcDbHatch h;
       AcGePoint2dArray points;
       AcGeDoubleArray bulges;
       for (const AcGePoint2d& p : {AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1)}) points.append(p);
       // One bulge for each of the three points, with the bad one in the middle, so a check of
       // just the first or last bulge would not catch it.
       for (double b : {0.0, bad, 0.0}) bulges.append(b);
       // The loop must be refused as a whole: a count of 0 shows that no partly built loop stays
       // behind.
       return std::pair{h.appendLoop(AcDbHatch::kExternal, points, bulges), h.numLoops() == 0};
     }},
    {"hatch appendLoop line edge",
     [](double bad) {
       AcDbHatch h;
       // The two segments run from (0, 0) to (1, bad) and back, so the bad coordinate sits in an
       // end point of one edge and a start point of the other. The unique_ptrs keep ownership
       // during the call: on a refusal they free the segments, and they let go only once the hatch
       // has accepted them.
       auto first = std::make_unique<AcGeLineSeg2d>(AcGePoint2d(0, 0), AcGePoint2d(1, bad));
       auto second = std::make_unique<AcGeLineSeg2d>(AcGePoint2d(1, bad), AcGePoint2d(0, 0));
       AcGeVoidPointerArray edges;
       edges.append(first.get());
       edges.append(second.get());
       // Runs parallel to the edges: the entry at an index tells which curve class the untyped
       // pointer at that index refers to, so both arrays need the same length and order.
       AcGeIntArray types;
       types.append(AcDbHatch::kLine);
       types.append(AcDbHatch::kLine);
       const Acad::ErrorStatus es = h.appendLoop(AcDbHatch::kExternal, edges, types);
       if (es == Acad::eOk) {  // taken: the hatch owns the edges
         (void)first.release();
         (void)second.release();
       }
       return std::pair{es, h.numLoops() == 0};
     }},
    {"text style setTextSize",
     [](double bad) {
       AcDbTextStyleTableRecord r;
       // The default size is not assumed, just required to be unchanged.
       const double before = r.textSize();
       return std::pair{r.setTextSize(bad), r.textSize() == before};
     }},
    {"text style setXScale",
     [](double bad) {
       AcDbTextStyleTableRecord r;
       const double before = r.xScale();
       return std::pair{r.setXScale(bad), r.xScale() == before};
     }},
    {"text style setObliquingAngle",
     [](double bad) {
       AcDbTextStyleTableRecord r;
       return std::pair{r.setObliquingAngle(bad), r.obliquingAngle() == 0.0};
     }},
};

// Runs each row with NaN, +inf and -inf. All three are needed: a range test such as "value < 0"
// lets NaN and +inf through, while a NaN test alone misses both infinities.
TEST(HostNonFiniteSetters, EachSetterRefusesNaNAndInfinitiesAndKeepsItsValue) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (const SetterCase& c : kCases)
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf}) {
      // A new object is built inside each call, so a value wrongly stored by one run cannot affect
      // the next.
      const auto [status, kept] = c.run(bad);
      EXPECT_EQ(Acad::eInvalidInput, status) << c.name << " with " << bad;
      EXPECT_TRUE(kept) << c.name << " with " << bad;
    }
}

// The counterpart to the refusals: setters that refused everything would pass the test above.
// Negative values are used on purpose, as a bulge, an elevation, an angle and an origin may all be
// below zero.
TEST(HostNonFiniteSetters, FiniteValuesAreStillTaken) {
  auto polyline = OneVertexPolyline();
  EXPECT_EQ(Acad::eOk, polyline->addVertexAt(1, AcGePoint2d(4, 5), -1.0));
  // Relies on the vertex added at index 1 by the line before; a 2.5 bulge also shows that
  // magnitudes above 1 are accepted.
  EXPECT_EQ(Acad::eOk, polyline->setBulgeAt(1, 2.5));
  EXPECT_EQ(Acad::eOk, polyline->setElevation(-7.0));
  EXPECT_EQ(-7.0, polyline->elevation());
  AcDbHatch hatch;
  EXPECT_EQ(Acad::eOk, hatch.setPatternAngle(-1.0));
  EXPECT_EQ(Acad::eOk, hatch.setOriginPoint(AcGePoint2d(3, -4)));
  EXPECT_EQ(AcGePoint2d(3, -4), hatch.originPoint());
}

}  // namespace KVS_UNITY_ID
}  // namespace
