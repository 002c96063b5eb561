// The hatch entity: loops in both forms and their refusals, loop removal, the loop fault point, pattern
// lines clipped to the loops, and a hatch and a wipeout kept through save and reopen.
#include <Host/AcDb.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcGeNurbCurve.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "HatchSamples.h"
#include "container/RecordCodec.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::Doubles;
using kvs::testing::host::Points2d;


// The bytes of an object's filed record.
std::vector<unsigned char> Record(const AcDbObject& object) {
  // The record is whatever dwgOutFields writes, encoded to bytes, so comparing two results
  // compares every filed field at once. A failed filing is only reported here; the function still
  // encodes and returns what the filer holds.
  AcDbMemoryDwgFiler filer;
  EXPECT_EQ(object.dwgOutFields(&filer), Acad::eOk);
  std::vector<unsigned char> bytes;
  kvs::standin::host::RecordCodec::Encode(filer, nullptr, bytes);
  return bytes;
}

// The list's element type turns every argument into an AcGeCurve2d* before it becomes a void*, so
// lines, arcs and splines can be mixed in one call. The array holds bare addresses: who deletes
// the curves depends on whether appendLoop accepts them.
AcGeVoidPointerArray Edges(std::initializer_list<AcGeCurve2d*> curves) {
  AcGeVoidPointerArray array;
  for (AcGeCurve2d* c : curves) array.append(c);
  return array;
}

// Runs parallel to Edges: the type at index i names the kind of the curve at index i.
AcGeIntArray Types(std::initializer_list<int> types) {
  AcGeIntArray array;
  for (int t : types) array.append(t);
  return array;
}

// One hatch serves the whole test, so the order matters: a polyline loop becomes loop 0, the
// refusals must leave it alone, and an edge loop then becomes loop 1. The reads and removals below
// use those indexes.
TEST(AcDbHatch, LoopsInBothFormsAndTheirRefusals) {
  AcDbHatch hatch;
  // Three vertices are enough, and the first is not repeated to close the loop. An empty bulge
  // list is accepted for straight sides.
  EXPECT_EQ(hatch.appendLoop(AcDbHatch::kExternal, Points2d({{0, 0}, {4, 0}, {4, 4}}), Doubles({})), Acad::eOk);
  // Refused polyline loops: one vertex, a bulge list of another length.
  EXPECT_EQ(hatch.appendLoop(0, Points2d({{0, 0}}), Doubles({})), Acad::eInvalidInput);
  // One bulge for three vertices: a list that is not empty does not pass with a length of its own.
  EXPECT_EQ(hatch.appendLoop(0, Points2d({{0, 0}, {1, 0}, {1, 1}}), Doubles({0})), Acad::eInvalidInput);

  // Refused edge loops leave the curves the caller's; none is kept.
  AcGeLineSeg2d line(AcGePoint2d(0, 0), AcGePoint2d(1, 0));
  // The line and the arc live on the stack, which works only because every call that gets them is
  // refused. An accepted loop belongs to the hatch, which would then hold addresses it must not
  // delete.
  AcGeCircArc2d arc(AcGePoint2d(0, 0), 1.0);
  // The two arguments of one refused call.
  struct Refused {
    AcGeVoidPointerArray edges;
    AcGeIntArray types;
  };
  // The rows differ in what they break. In the first both lists are empty, so their counts agree
  // and only the lack of an edge can refuse it; in the second one edge meets no type.
  const Refused refusals[] = {
      {Edges({}), Types({})},                                  // no edge
      {Edges({&line}), Types({})},                             // counts differ
      {Edges({&line}), Types({AcDbHatch::kCirArc})},           // type does not match the curve
      {Edges({&arc}), Types({7})},                             // unknown type
      {Edges({nullptr}), Types({AcDbHatch::kLine})},           // null edge
      {Edges({&line, &line}), Types({AcDbHatch::kLine, AcDbHatch::kLine})},  // the same curve twice
  };
  // All rows go to the same hatch, so a curve kept from one of them would show in the loop count
  // after the loop.
  for (const Refused& r : refusals) EXPECT_EQ(hatch.appendLoop(0, r.edges, r.types), Acad::eInvalidInput);
  // Fatal, because the indexes used from here on are right only if the polyline loop is still the
  // only one.
  ASSERT_EQ(hatch.numLoops(), 1);

  // Made with new, since the accepted loop takes the curves over. The pointers are kept here only
  // to compare addresses with what getLoopAt lends later.
  auto* edgeLine = new AcGeLineSeg2d(AcGePoint2d(1, 1), AcGePoint2d(2, 1));
  // A bulge is the tangent of a quarter of the included angle, so 1.0 gives 4 * 45 = 180 degrees:
  // a half circle from (2, 1) back to (1, 1) that closes the line.
  auto* edgeArc = new AcGeCircArc2d(AcGePoint2d(2, 1), AcGePoint2d(1, 1), 1.0);
  // kPolyline is passed on purpose with edge data; the flag must not survive, as the type read
  // back below shows.
  ASSERT_EQ(hatch.appendLoop(AcDbHatch::kPolyline | AcDbHatch::kOutermost, Edges({edgeLine, edgeArc}),
                             Types({AcDbHatch::kLine, AcDbHatch::kCirArc})),
            Acad::eOk);
  // Only kExternal was passed for this loop. The polyline bit follows from the form of the data,
  // not from the caller's flags.
  EXPECT_EQ(hatch.loopTypeAt(0), AcDbHatch::kExternal | AcDbHatch::kPolyline);
  EXPECT_EQ(hatch.loopTypeAt(1), AcDbHatch::kOutermost);  // an edge loop is no polyline

  Adesk::Int32 type = 0;
  AcGePoint2dArray vertices;
  AcGeDoubleArray bulges;
  // The vertex form works only for a loop stored as a polyline.
  EXPECT_EQ(hatch.getLoopAt(0, type, vertices, bulges), Acad::eOk);
  EXPECT_EQ(vertices.length(), 3);
  // The bulges come back as they were given: an empty list, not three zeros.
  EXPECT_TRUE(bulges.isEmpty());
  // Loop 1 exists but is made of edges, and index 2 is past the end. Both give the same status, so
  // it does not tell a caller which of the two was wrong.
  EXPECT_EQ(hatch.getLoopAt(1, type, vertices, bulges), Acad::eInvalidInput);
  EXPECT_EQ(hatch.getLoopAt(2, type, vertices, bulges), Acad::eInvalidInput);

  // The edge form gives the hatch's own curves, and traces a polyline loop (closed back to its start).
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  EXPECT_EQ(hatch.getLoopAt(1, type, edges, types), Acad::eOk);
  // Same addresses, not equal copies: the arrays lend curves that the hatch goes on owning, so a
  // caller must not delete them.
  EXPECT_EQ(edges[0], edgeLine);
  EXPECT_EQ(edges[1], edgeArc);
  // The arrays still hold the two edges of loop 1. The length of 3 below shows that the call
  // replaces their content; appending would give 5.
  EXPECT_EQ(hatch.getLoopAt(0, type, edges, types), Acad::eOk);
  // Three vertices trace three lines: (0,0) to (4,0), (4,0) to (4,4), and the closing one from
  // (4,4) to (0,0).
  ASSERT_EQ(edges.length(), 3);
  EXPECT_TRUE(static_cast<AcGeLineSeg2d*>(edges[2])->endPoint().isEqualTo(AcGePoint2d(0, 0)));

  // Removal by index; the remaining loop keeps its curves.
  EXPECT_EQ(hatch.removeLoopAt(5), Acad::eInvalidInput);
  // The loops behind the removed one move down, so the former loop 1 is loop 0 from here on. The
  // edges array still holds lines traced from the removed loop and is refilled before it is read
  // again.
  EXPECT_EQ(hatch.removeLoopAt(0), Acad::eOk);
  ASSERT_EQ(hatch.numLoops(), 1);
  EXPECT_EQ(hatch.getLoopAt(0, type, edges, types), Acad::eOk);
  EXPECT_EQ(edges[0], edgeLine);
}

// A spline of a kind other than NURBS (as a caller may make): held and lent, but neither evaluated nor
// filed.
class OtherSpline : public AcGeCurve2d {
 public:
  // This kind passes appendLoop's check against the edge type kSpline, yet does not make the curve
  // a NURBS.
  AcGe::EntityId type() const override { return AcGe::kSplineEnt2d; }
  // A copy has to be of the same class, or it would lose the overrides that make this curve
  // special.
  AcGeEntity2d* copy() const override { return new OtherSpline(*this); }
  AcGePoint2d evalPoint(double) const override { return AcGePoint2d(); }
  // Without a start or an end point the loop cannot be checked for closure, and appendLoop takes
  // it all the same.
  bool hasStartPoint(AcGePoint2d&) const override { return false; }
  bool hasEndPoint(AcGePoint2d&) const override { return false; }
};

TEST(AcDbHatch, ASplineEdgeOtherThanNurbsIsHeldButNotFiled) {
  AcDbHatch hatch;
  // Not deleted here: the accepted loop takes the curve over.
  auto* spline = new OtherSpline;
  ASSERT_EQ(hatch.appendLoop(0, Edges({spline}), Types({AcDbHatch::kSpline})), Acad::eOk);
  Adesk::Int32 type = 0;
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  ASSERT_EQ(hatch.getLoopAt(0, type, edges, types), Acad::eOk);
  // Read through AcGeCurve2d, the type that Edges stored, so the virtual type() answers for the
  // real class.
  EXPECT_EQ(static_cast<AcGeCurve2d*>(edges[0])->type(), AcGe::kSplineEnt2d);
  // The limit shows only when the loop is used, not when it is appended, so callers must check the
  // status of evaluateHatch too.
  EXPECT_EQ(hatch.evaluateHatch(), Acad::eNotImplementedYet);
  AcDbMemoryDwgFiler filer;
  EXPECT_EQ(hatch.dwgOutFields(&filer), Acad::eNotImplementedYet);
  // Nothing was written before the refusal, so a failed filing leaves no half record in the filer.
  EXPECT_EQ(filer.tell(), 0);
}

TEST(AcDbHatch, TheLoopFaultPointFailsBothFormsOfThatLoopOnly) {
  AcDbHatch hatch;
  // Two equal loops, so that only the index can explain why one is read and the other fails.
  for (int i = 0; i < 2; ++i)
    hatch.appendLoop(0, Points2d({{0, 0}, {1, 0}, {1, 1}}), Doubles({}));
  // The key is the loop index as text. The point stays armed, so it answers the vertex form and
  // the edge form in turn, each with the armed status.
  kvs::testing::faults().failAlways("host.hatch.getLoop", Acad::eNotApplicable, "1");
  Adesk::Int32 type = 0;
  AcGePoint2dArray vertices;
  AcGeDoubleArray bulges;
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  EXPECT_EQ(hatch.getLoopAt(0, type, vertices, bulges), Acad::eOk);
  EXPECT_EQ(hatch.getLoopAt(1, type, vertices, bulges), Acad::eNotApplicable);
  EXPECT_EQ(hatch.getLoopAt(1, type, edges, types), Acad::eNotApplicable);
  // A failed read hands out no curves.
  EXPECT_TRUE(edges.isEmpty());
  // evaluateHatch reads the loops without the point.
  hatch.setPattern(AcDbHatch::kPreDefined, u"SOLID");
  EXPECT_EQ(hatch.evaluateHatch(), Acad::eOk);
}

// Every line of a pattern lies inside the hatched area and reaches its boundary at both ends.
TEST(AcDbHatch, EvaluateHatchClipsUserLinesEvenOdd) {
  // The spacing of 1 and the origin at (0.5, 0.5) put the lines at y = 0.5 + k. None falls on a
  // corner or along a horizontal side, where a crossing would be ambiguous.
  AcDbHatch hatch;
  hatch.setPattern(AcDbHatch::kUserDefined, u"_USER");
  hatch.setPatternSpace(1.0);
  hatch.setOriginPoint(AcGePoint2d(0.5, 0.5));
  hatch.appendLoop(AcDbHatch::kExternal, Points2d({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Doubles({}));
  ASSERT_EQ(hatch.evaluateHatch(), Acad::eOk);
  // k runs from 0 to 9; the next lines, y = -0.5 and 10.5, miss the square.
  ASSERT_EQ(hatch.numHatchLines(), 10);  // y = 0.5 … 9.5
  for (int i = 0; i < 10; ++i) {
    AcGePoint2d start, end;
    ASSERT_EQ(hatch.getHatchLineDataAt(i, start, end), Acad::eOk);
    // The checks also fix the order: lines come from the lowest y upwards, and each runs from left
    // to right.
    EXPECT_NEAR(start.x, 0.0, 1e-9);
    EXPECT_NEAR(end.x, 10.0, 1e-9);
    EXPECT_NEAR(start.y, 0.5 + i, 1e-9);
    EXPECT_NEAR(end.y, start.y, 1e-9);
  }

  // A square hole (an edge loop) splits each line crossing it; double lines add the vertical set.
  hatch.appendLoop(0, Edges({new AcGeLineSeg2d({4, 4}, {6, 4}), new AcGeLineSeg2d({6, 4}, {6, 6}),
                             new AcGeLineSeg2d({6, 6}, {4, 6}), new AcGeLineSeg2d({4, 6}, {4, 4})}),
                   Types({1, 1, 1, 1}));
  // The second set crosses the first at right angles, here at x = 0.5 to 9.5.
  hatch.setPatternDouble(true);
  // Evaluating again replaces the lines of the first run: the count below is 24, with none of the
  // former 10 on top.
  ASSERT_EQ(hatch.evaluateHatch(), Acad::eOk);
  AcGePoint2dArray starts, ends;
  hatch.getHatchLinesData(starts, ends);
  double length = 0.0;
  for (int i = 0; i < starts.length(); ++i) {
    // A line left whole through the hole, such as y = 4.5 from x = 0 to 10, has its middle at (5,
    // 4.5) and is caught. Its clipped pieces, 0 to 4 and 6 to 10, have theirs at x = 2 and x = 8.
    const AcGePoint2d middle = starts[i] + (ends[i] - starts[i]) * 0.5;
    EXPECT_FALSE(middle.x > 4 && middle.x < 6 && middle.y > 4 && middle.y < 6) << "line " << i << " in the hole";
    length += starts[i].distanceTo(ends[i]);
  }
  // Horizontal y = 4.5, 5.5 and vertical x = 4.5, 5.5 lose 2 each: 20 lines of 10 less 8.
  EXPECT_EQ(starts.length(), 24);
  // The count is 16 whole lines plus 4 split in two, 16 + 8 = 24. The sum of lengths adds what the
  // middle check cannot see: pieces that stop short of the boundary or run a little past it.
  EXPECT_NEAR(length, 200.0 - 8.0, 1e-9);
}

// A loop closed by a NURBS edge, from control data (two rational quarters: an exact half circle) and
// from fit data through points of it: each pattern line ends on the sampled half circle.
TEST(AcDbHatch, EvaluateHatchClipsByNurbsEdges) {
  // The square root of 0.5 is the cosine of 45 degrees. It serves twice: as the weight of the
  // corner control points of a rational quadratic quarter circle, and as the coordinates of the
  // circle's points at 45 and 135 degrees.
  const double w = std::sqrt(0.5);
  // One weight per control point: 1 for those on the circle, w for the two corners (1, 1) and (-1,
  // 1).
  AcGeDoubleArray weights = Doubles({1, w, 1, w, 1});
  const struct {
    const char* name;
    // A function rather than a curve, because the hatch takes the edge over; each case makes its
    // own when the loop is appended.
    std::function<AcGeNurbCurve2d*()> edge;
    double tol;
  } cases[] = {
      {"control data",
       [&] {
         // Degree 2 with 5 control points needs 5 + 2 + 1 = 8 knots. The double knot at 1 is where
         // the two quarters meet, at (0, 1).
         return new AcGeNurbCurve2d(2, AcGeKnotVector(8, std::array<double, 8>{0, 0, 0, 1, 1, 2, 2, 2}.data()),
                                    Points2d({{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}), weights);
       },
       5e-3},
      {"fit data",
       [&] {
         // Fit points at 0, 45, 90, 135 and 180 degrees, with tangents going up at the start and
         // down at the end. Between the points the curve only comes near the circle, hence a wider
         // tolerance than for control data.
         return new AcGeNurbCurve2d(Points2d({{1, 0}, {w, w}, {0, 1}, {-w, w}, {-1, 0}}), AcGeVector2d(0, 1),
                                    AcGeVector2d(0, -1));
       },
       2e-2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbHatch hatch;
    hatch.setPattern(AcDbHatch::kUserDefined, u"_USER");
    // With the origin at y = 0.125 the lines lie at 0.125, 0.375, 0.625 and 0.875. The next ones,
    // -0.125 and 1.125, fall outside the half circle.
    hatch.setPatternSpace(0.25);
    hatch.setOriginPoint(AcGePoint2d(0, 0.125));
    // The spline runs from (1, 0) over the top to (-1, 0) and the line leads back, so the loop
    // closes. The types must follow the same order as the edges.
    ASSERT_EQ(hatch.appendLoop(AcDbHatch::kExternal, Edges({c.edge(), new AcGeLineSeg2d({-1, 0}, {1, 0})}),
                               Types({AcDbHatch::kSpline, AcDbHatch::kLine})),
              Acad::eOk);
    ASSERT_EQ(hatch.evaluateHatch(), Acad::eOk);
    ASSERT_EQ(hatch.numHatchLines(), 4);  // y = 0.125 … 0.875
    for (int i = 0; i < 4; ++i) {
      AcGePoint2d start, end;
      ASSERT_EQ(hatch.getHatchLineDataAt(i, start, end), Acad::eOk);
      // Half the chord of the unit circle at this height: about 0.992 at y = 0.125 and 0.484 at y
      // = 0.875.
      const double half = std::sqrt(1.0 - start.y * start.y);
      EXPECT_NEAR(start.x, -half, c.tol) << start.y;
      EXPECT_NEAR(end.x, half, c.tol) << start.y;
    }
  }
}

TEST(AcDbHatch, PatternScaleSetterRefusesNonPositiveAndNonFinite) {
  AcDbHatch hatch;
  // A valid value other than the refused ones, so that a setter that stores before it checks is
  // noticed.
  ASSERT_EQ(hatch.setPatternScale(2.5), Acad::eOk);
  // NaN compares false with everything, so a check such as scale <= 0 alone would let it through;
  // infinity passes that check as well.
  for (double scale : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
    EXPECT_EQ(hatch.setPatternScale(scale), Acad::eInvalidInput) << scale;
    // Exact comparison is fine: 2.5 has an exact binary form and is stored, not computed.
    EXPECT_EQ(hatch.patternScale(), 2.5) << scale;
  }
}

TEST(AcDbHatch, EvaluateHatchRefusals) {
  // One change made to a hatch that has just been evaluated, and the status of the next
  // evaluation.
  struct Case {
    const char* name;
    std::function<void(AcDbHatch&)> change;
    Acad::ErrorStatus expected;
  };
  // The triangle is 10 high, so a spacing of 1e-5 asks for about 1,000,000 lines. The gradient row
  // is the one that succeeds: it has no pattern lines, which is not an error.
  const Case cases[] = {
      {"spacing 0", [](AcDbHatch& h) { h.setPatternSpace(0.0); }, Acad::eInvalidInput},
      {"too many lines", [](AcDbHatch& h) { h.setPatternSpace(1e-5); }, Acad::eInvalidInput},
      {"NURBS edge that is no curve",
       [](AcDbHatch& h) {
         // Degree 1 with 2 control points needs 4 knots; this one has 3, and they fall from 1 to
         // 0. appendLoop must still take it, since the row expects the refusal from evaluateHatch.
         h.appendLoop(0, Edges({new AcGeNurbCurve2d(1, AcGeKnotVector(3, std::array<double, 3>{0, 1, 0}.data()),
                                                    Points2d({{1, 1}, {2, 2}}))}),
                      Types({AcDbHatch::kSpline}));
       },
       Acad::eInvalidInput},
      {"gradient", [](AcDbHatch& h) { h.setHatchObjectType(AcDbHatch::kGradientObject); }, Acad::eOk},
  };
  for (const Case& c : cases) {
    AcDbHatch hatch;
    hatch.setPattern(AcDbHatch::kUserDefined, u"_USER");
    hatch.appendLoop(0, Points2d({{0, 0}, {10, 0}, {10, 10}}), Doubles({}));
    // Without lines from a good first run, the count of 0 at the end would prove nothing.
    ASSERT_EQ(hatch.evaluateHatch(), Acad::eOk) << c.name;
    ASSERT_GT(hatch.numHatchLines(), 0) << c.name;
    c.change(hatch);
    EXPECT_EQ(hatch.evaluateHatch(), c.expected) << c.name;
    // Lines from the earlier run are dropped even when the evaluation is refused, so stale lines
    // are not mistaken for the changed hatch's.
    EXPECT_EQ(hatch.numHatchLines(), 0) << c.name;
  }
}

TEST(AcDbHatch, NearestSnapPointPerLoopMarker) {
  AcDbHatch hatch;
  ASSERT_EQ(hatch.appendLoop(AcDbHatch::kExternal, Points2d({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Doubles({})),
            Acad::eOk);
  // The circle is loop 1 and so has marker 2.
  auto* circle = new AcGeCircArc2d(AcGePoint2d(5, 5), 2.0);
  ASSERT_EQ(hatch.appendLoop(0, Edges({circle}), Types({AcDbHatch::kCirArc})), Acad::eOk);
  // The pick lies 4 above the square's lower side and 1 from the circle. Marker 1 must still
  // answer with the square, so the marker chooses the loop and the distance only the point on it.
  const AcGePoint3d pick(5, 4, 0);
  struct Case {
    AcDb::OsnapMode mode;
    // The marker is the loop index plus 1, so 0 names no loop and 3 is one past the two loops
    // here.
    Adesk::IntPtr marker;
    Acad::ErrorStatus status;
    AcGePoint3d point;
  };
  const Case cases[] = {
      {AcDb::kOsModeNear, 1, Acad::eOk, AcGePoint3d(5, 0, 0)},  // the square's lower side
      {AcDb::kOsModeNear, 2, Acad::eOk, AcGePoint3d(5, 3, 0)},  // the circle, below its centre
      {AcDb::kOsModeNear, 3, Acad::eInvalidInput, {}},          // past the last loop
      {AcDb::kOsModeNear, 0, Acad::eInvalidInput, {}},
      {AcDb::kOsModeEnd, 1, Acad::eNotImplementedYet, {}},
  };
  for (const Case& c : cases) {
    // Fresh arrays for each row, so that the counts below speak of this call alone.
    AcGePoint3dArray points;
    AcGeIntArray geomIds;
    EXPECT_EQ(hatch.getOsnapPoints(c.mode, c.marker, pick, pick, AcGeMatrix3d::kIdentity, points, geomIds), c.status)
        << c.marker;
    if (c.status != Acad::eOk) {
      EXPECT_EQ(points.length(), 0);
      continue;
    }
    ASSERT_EQ(points.length(), 1);
    EXPECT_NEAR((points[0] - c.point).length(), 0.0, 1e-6) << c.marker;
  }
  AcGePoint3dArray points;
  AcGeIntArray geomIds;
  // An entity without snap points of this kind answers with a third status, distinct from the
  // hatch's refusal of a marker or of a mode.
  AcDbPoint point;
  EXPECT_EQ(point.getOsnapPoints(AcDb::kOsModeNear, 1, pick, pick, AcGeMatrix3d::kIdentity, points, geomIds),
            Acad::eNotApplicable);
}

TEST(AcDbWipeout, FitsPointsIntoTheImageFrame) {
  // The points span 4 by 2, and the larger side becomes the scale for both axes, which keeps the
  // shape. Each point becomes (p - corner) / scale: (6, 1) gives (4, 0) / 4 = (1, 0), and (4, 3)
  // gives (2, 2) / 4 = (0.5, 0.5).
  AcGePoint2dArray points = Points2d({{2, 1}, {6, 1}, {4, 3}});
  AcGePoint2d corner(2, 1);
  double scale = 1.0;
  ASSERT_EQ(AcDbWipeout::fitPointsToImage(points, corner, scale), Acad::eOk);
  EXPECT_DOUBLE_EQ(scale, 4.0);
  EXPECT_TRUE(points[1].isEqualTo(AcGePoint2d(1, 0)));
  EXPECT_TRUE(points[2].isEqualTo(AcGePoint2d(0.5, 0.5)));
  // Points that make no frame are refused unchanged.
  AcGePoint2dArray same = Points2d({{1, 1}, {1, 1}});
  // Two equal points have an extent of 0, which cannot serve as a divisor.
  EXPECT_EQ(AcDbWipeout::fitPointsToImage(same, corner, scale), Acad::eInvalidInput);
  AcGePoint2dArray nan = Points2d({{1, 1}, {NAN, 2}});
  EXPECT_EQ(AcDbWipeout::fitPointsToImage(nan, corner, scale), Acad::eInvalidInput);
  // Still the value of the successful call: a refusal does not touch the scale.
  EXPECT_DOUBLE_EQ(scale, 4.0);

  AcDbWipeout wipeout;
  // Two points enclose no area. The three fitted points are accepted without repeating the first.
  EXPECT_EQ(wipeout.setClipBoundary(AcDbRasterImage::kPoly, Points2d({{0, 0}, {1, 0}})), Acad::eInvalidInput);
  EXPECT_EQ(wipeout.setClipBoundary(AcDbRasterImage::kPoly, points), Acad::eOk);
  EXPECT_EQ(wipeout.clipBoundaryType(), AcDbRasterImage::kPoly);
  // Both vectors point along x, so they span no plane. This setter answers with a bool, not with
  // an error status.
  EXPECT_FALSE(wipeout.setOrientation(AcGePoint3d(), AcGeVector3d(1, 0, 0), AcGeVector3d(2, 0, 0)));
  // Corner and scale from the fit give the frame that undoes it: (0.5, 0.5) lands on (2 + 0.5 * 4,
  // 1 + 0.5 * 4) = (4, 3), where that point started.
  EXPECT_TRUE(wipeout.setOrientation(AcGePoint3d(2, 1, 0), AcGeVector3d(4, 0, 0), AcGeVector3d(0, 4, 0)));
}

// A hatch with every kind of loop and edge, and a wipeout, saved and read back: same settings, same
// loops, and the same record when filed again.
TEST(AcDbHatch, HatchAndWipeoutKeepTheirDataThroughSaveAndReopen) {
  const std::filesystem::path file = kvs::testing::scratch() / "hatch.dwg";
  std::vector<unsigned char> hatchRecord, wipeoutRecord;
  // Handles are what carries over: object ids belong to one open database, while a handle is
  // stored in the drawing and finds the same object after the reopen.
  AcDbHandle hatchHandle, wipeoutHandle;
  {
    // Built as a default drawing, so that model space exists. The block ends this database's life
    // before the file is read again.
    AcDbDatabase db(true, true);
    AcDbObject* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbBlockTableRecord* space = AcDbBlockTableRecord::cast(opened);
    auto* hatch = new AcDbHatch;
    AcDbObjectId hatchId, wipeoutId;
    // Appending comes before filling: it passes the entity to the database and gives it its
    // handle. From then on the entity is closed, not deleted.
    ASSERT_EQ(space->appendAcDbEntity(hatchId, hatch), Acad::eOk);
    kvs::testing::host::FillSampleHatch(*hatch);
    // Taken while the hatch is still open; the pointer is not to be used after close().
    hatchRecord = Record(*hatch);
    hatch->getAcDbHandle(hatchHandle);
    hatch->close();
    auto* wipeout = new AcDbWipeout;
    ASSERT_EQ(space->appendAcDbEntity(wipeoutId, wipeout), Acad::eOk);
    kvs::testing::host::FillSampleWipeout(*wipeout);
    wipeoutRecord = Record(*wipeout);
    wipeout->getAcDbHandle(wipeoutHandle);
    wipeout->close();
    space->close();
    ASSERT_EQ(db.saveAs(file.u16string().c_str()), Acad::eOk);
  }
  // Made empty this time, because readDwgFile supplies the content.
  AcDbDatabase db(false, true);
  ASSERT_EQ(db.readDwgFile(file.u16string().c_str()), Acad::eOk);
  AcDbObjectId hatchId, wipeoutId;
  // The false means that an unknown handle is an error instead of a reason to create an id for it.
  ASSERT_EQ(db.getAcDbObjectId(hatchId, false, hatchHandle), Acad::eOk);
  ASSERT_EQ(db.getAcDbObjectId(wipeoutId, false, wipeoutHandle), Acad::eOk);

  AcDbHatch* hatch = nullptr;
  ASSERT_EQ(acdbOpenObject(hatch, hatchId, AcDb::kForRead), Acad::eOk);
  // The values expected from here on are those FillSampleHatch sets; a change there needs the same
  // change here.
  EXPECT_EQ(hatch->patternType(), AcDbHatch::kCustomDefined);
  EXPECT_EQ(std::u16string(hatch->patternName()), u"BRICKS");
  EXPECT_EQ(std::u16string(hatch->gradientName()), u"CYLINDER");
  EXPECT_TRUE(hatch->isGradient());
  EXPECT_TRUE(hatch->associative());
  AcArray<AcCmColor> colors;
  AcArray<float> values;
  hatch->getGradientColors(colors, values);
  ASSERT_EQ(colors.length(), 2);
  EXPECT_EQ(colors[1].red(), 10);
  ASSERT_EQ(hatch->numLoops(), 2);
  Adesk::Int32 type = 0;
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  ASSERT_EQ(hatch->getLoopAt(1, type, edges, types), Acad::eOk);
  ASSERT_EQ(types.length(), 5);
  // The cast from void* is unchecked, so index 3 must stay the fit spline and index 4 the one with
  // control data. Reordering the sample's edges would compile and read the wrong curve.
  const auto* fitted = static_cast<const AcGeNurbCurve2d*>(edges[3]);
  AcGePoint2dArray fitPoints;
  AcGeTol fitTol;
  bool tangents = false;
  AcGeVector2d startTangent, endTangent;
  EXPECT_EQ(fitted->getFitData(fitPoints, fitTol, tangents, startTangent, endTangent), Acad::eOk);
  EXPECT_TRUE(tangents);
  EXPECT_EQ(fitPoints.length(), 3);
  const auto* defined = static_cast<const AcGeNurbCurve2d*>(edges[4]);
  EXPECT_TRUE(defined->isRational());
  EXPECT_DOUBLE_EQ(defined->knots().tolerance(), 1e-7);
  // Covers the settings not looked at one by one: filing what was read must give the bytes taken
  // before the save.
  EXPECT_EQ(Record(*hatch), hatchRecord);
  hatch->close();

  AcDbWipeout* wipeout = nullptr;
  ASSERT_EQ(acdbOpenObject(wipeout, wipeoutId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(wipeout->clipBoundary().length(), 4);
  AcGePoint3d origin;
  AcGeVector3d u, v;
  wipeout->getOrientation(origin, u, v);
  EXPECT_TRUE(origin.isEqualTo(AcGePoint3d(5, 6, 0)));
  EXPECT_EQ(Record(*wipeout), wipeoutRecord);
  // Closed first, so the refusal below comes from the class and not from an object still open.
  wipeout->close();
  // A typed open of another class opens nothing.
  AcDbHatch* notHatch = nullptr;
  EXPECT_EQ(acdbOpenObject(notHatch, wipeoutId, AcDb::kForRead), Acad::eNotThatKindOfClass);
}

}  // namespace KVS_UNITY_ID
}  // namespace
