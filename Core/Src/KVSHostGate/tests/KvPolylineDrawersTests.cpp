// Tests of the polyline drawers: thin polylines by segment with their markers, wide ones as quads with
// square, mitred and arc-radius corners, arcs cut by the circle deviation, planar polylines drawn in
// their plane, and the filled contour.
#include "KVSEntity/KvDrawers.h"

#include <Host/Testing/GiRecorder.h>
#include <KvsHostBridge.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// The counter starts far from zero, so a segment's marker cannot be confused with the 0 that is
// set after the last segment.
constexpr DWORD kFirstCounter = 0x7F7F7F7F;

// The bulge list may be shorter than the point list. Vertices without a bulge get 0, which makes
// the segment after them straight.
kvsPline3d Polyline(const std::vector<KvGePoint3d>& points, double width = 0.0, bool closed = false,
                    const std::vector<double>& bulges = {}) {
  kvsPline3d polyline;
  for (std::size_t i = 0; i < points.size(); ++i)
    polyline.addVertex(points[i], i < bulges.size() ? bulges[i] : 0.0);
  polyline.setConstantWidth(width);
  polyline.setClosed(closed);
  return polyline;
}

bool Near(const AcGePoint3d& a, const AcGePoint3d& b, double tol) {
  return a.distanceTo(b) < tol;
}

KvGePoint3d Xy(double x, double y) {
  return {x, y, 0.0};
}
// The angle is counted counterclockwise from the x axis, and z is kept. For example, 151 degrees
// and length 10 from (10, 0) gives about (1.25, 4.85).
KvGePoint3d AtAngle(const KvGePoint3d& from, double degrees, double length) {
  return {from.x + length * std::cos(degrees * kDeg), from.y + length * std::sin(degrees * kDeg), from.z};
}

// The points of a primitive in world coordinates.
std::vector<AcGePoint3d> World(const GiRecord& record) {
  std::vector<AcGePoint3d> points;
  // A primitive's points are recorded in the coordinates it was drawn in, so the transform in
  // force at that moment has to be applied.
  for (const AcGePoint3d& point : record.points) points.push_back(record.model * point);
  return points;
}

// What a primitive is, for comparing the drawing of a segment with its drawer's own.
std::string Describe(const GiRecord& record) {
  std::string text = record.name;
  // to_string rounds to six decimals, which hides tiny numeric differences. Neither z nor the
  // traits enter the text, so a segment drawn with a marker can equal the same curve drawn without
  // one.
  for (const AcGePoint3d& p : record.points) text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  for (const double value : record.values) text += " " + std::to_string(value);
  return text;
}

class PolylineDrawerTest : public ::testing::Test {
 protected:
  // Each call starts from an empty recording and a fresh counter. Deviations and initial traits
  // set on the recorder beforehand survive the clear, and tests below rely on that.
  void Draw(const kvsPline3d& polyline, bool markers = false) {
    m_recorder.clear();
    m_counter = kFirstCounter;
    KvDrawPolyline(polyline, &m_recorder.worldDraw(), m_counter, markers);
  }
  // The pointers lead to the recorder's own records, so read them before the next Draw clears it.
  std::vector<const GiRecord*> Shells() const { return m_recorder.primitives("shell"); }

  GiRecorder m_recorder;
  // KvDrawPolyline advances this by one for each segment it marks, and leaves it alone when
  // markers are off.
  DWORD m_counter = kFirstCounter;
};

TEST_F(PolylineDrawerTest, ThinSegmentsTakeOneMarkerEachAndTheirCurvesDrawer) {
  // A bulge is the tangent of a quarter of the arc's angle, so tan(pi/8) makes the segment from
  // (10, 0) to (15, 5) a quarter circle of radius 5.
  kvsPline3d polyline =
      Polyline({Xy(0, 0), Xy(10, 0), Xy(15, 5), Xy(20, 5), Xy(25, 0)}, 0.0, false, {0.0, std::tan(kPi / 8)});
  // The half ellipse from pi to 2 pi about (17.5, 5) starts at (15, 5) and ends at (20, 5),
  // exactly on the vertices of segment 2.
  const KvGeEllipArc3d ellipse(KvGePoint3d(17.5, 5, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.5,
                               1.0, kPi, 2 * kPi);
  ASSERT_TRUE(polyline.setSegmentCurve(2, ellipse));
  // The repeated end knots make the spline pass through its first and last control points, which
  // are the vertices of segment 3.
  const KvGeNurbCurve3d spline(2, {0, 0, 0, 1, 1, 1},
                               {KvGePoint3d(20, 5, 0), KvGePoint3d(25, 5, 0), Xy(25, 0)});
  ASSERT_TRUE(polyline.setSegmentCurve(3, spline));
  // The references cast below depend on these kinds: a dynamic_cast to a wrong reference type
  // would throw.
  ASSERT_EQ(polyline.segmentType(1), kvsPline3d::kArcSeg);
  ASSERT_EQ(polyline.segmentType(2), kvsPline3d::kEllipSeg);
  ASSERT_EQ(polyline.segmentType(3), kvsPline3d::kSplineSeg);

  // Each curved segment draws what its drawer draws on its own.
  std::vector<std::vector<std::string>> expected(4);
  expected[0] = {"polyline 0.000000,0.000000 10.000000,0.000000"};
  for (int i = 1; i < 4; ++i) {
    GiRecorder alone;
    // The caller owns the curve that getSegmentCurve returns.
    std::unique_ptr<KvGeCurve3d> curve(polyline.getSegmentCurve(i));
    if (i == 1) KvDrawCircArc(dynamic_cast<const KvGeCircArc3d&>(*curve), &alone.worldDraw());
    if (i == 2) KvDrawEllipticalArc(dynamic_cast<const KvGeEllipArc3d&>(*curve), &alone.worldDraw());
    if (i == 3) KvDrawSpline(dynamic_cast<const KvGeNurbCurve3d&>(*curve), &alone.worldDraw());
    for (const GiRecord* record : alone.primitives()) expected[i].push_back(Describe(*record));
  }

  Draw(polyline, true);
  std::vector<std::vector<std::string>> drawn(4);
  for (const GiRecord* record : m_recorder.primitives()) {
    // Segment i carries the marker kFirstCounter + 1 + i, so taking both off gives back the index.
    // The first segment's kFirstCounter + 1 becomes 0.
    const Adesk::LongPtr segment = record->traits.marker - Adesk::LongPtr(kFirstCounter) - 1;
    ASSERT_TRUE(segment >= 0 && segment < 4) << record->traits.marker;
    drawn[std::size_t(segment)].push_back(Describe(*record));
  }
  // Comparing lists by segment checks the number and order of primitives as well as their shape.
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(m_counter, kFirstCounter + 4);
  const std::vector<std::string> markers = m_recorder.traitValues("selectionMarker");
  // Four segments set one marker each, and a fifth call sets 0 so that nothing drawn later is
  // taken for the last segment.
  ASSERT_EQ(markers.size(), 5u);
  EXPECT_EQ(markers.back(), "0");

  // Without markers none is set, and a closed polyline draws its closing segment.
  Draw(Polyline({Xy(0, 0), Xy(10, 0), Xy(10, 10)}, 0.0, true));
  EXPECT_EQ(m_recorder.traitCalls("selectionMarker"), 0u);
  ASSERT_EQ(m_recorder.primitives("polyline").size(), 3u);
  // The third line ends on the first vertex, which makes it the closing segment.
  EXPECT_TRUE(m_recorder.primitives("polyline")[2]->points[1].isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_EQ(m_counter, kFirstCounter);
}

TEST_F(PolylineDrawerTest, WidePolylinesThatCannotBeDrawnDrawNothing) {
  kvsPline3d withSpline = Polyline({Xy(0, 0), Xy(10, 0), Xy(20, 0)}, 1.0);
  ASSERT_TRUE(withSpline.setSegmentCurve(
      1, KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1}, {Xy(10, 0), KvGePoint3d(15, 5, 0), Xy(20, 0)})));
  kvsPline3d withEllipse = Polyline({Xy(0, 0), Xy(10, 0), Xy(15, 0)}, 1.0);
  // The half ellipse spans x from 10 to 15 and so fits the segment's vertices. It is refused for
  // its kind and not for a bad fit.
  ASSERT_TRUE(withEllipse.setSegmentCurve(1, KvGeEllipArc3d(KvGePoint3d(12.5, 0, 0), KvGeVector3d(1, 0, 0),
                                                            KvGeVector3d(0, 1, 0), 2.5, 1.0, kPi, 2 * kPi)));
  // In the third row all vertices coincide, and closing adds no length either. The fourth row has
  // no segment at all.
  const kvsPline3d rows[] = {withSpline, withEllipse, Polyline({Xy(1, 1), Xy(1, 1), Xy(1, 1)}, 1.0, true),
                             Polyline({Xy(1, 1)}, 1.0)};
  for (const kvsPline3d& polyline : rows) {
    // The distance from the start of the array is the row's index.
    SCOPED_TRACE(&polyline - rows);
    Draw(polyline, true);
    // The straight first segment of the spline and ellipse rows is not drawn either: one
    // unsuitable segment rules out the whole polyline, before any transform is pushed.
    EXPECT_TRUE(m_recorder.records().empty()) << m_recorder.dump();
    EXPECT_EQ(m_counter, kFirstCounter);
  }
}

// The direction of a line, compared without its sense.
bool OnLine(const AcGePoint3d& point, const KvGePoint3d& through, double degrees) {
  const double dx = point.x - through.x;
  const double dy = point.y - through.y;
  // The cross product of the offset with the line's unit direction is the distance from the line.
  // Directions 180 degrees apart differ only in sign, so 70 and 250 name the same line.
  return std::fabs(dx * std::sin(degrees * kDeg) - dy * std::cos(degrees * kDeg)) < 1e-6;
}

// Signed distance of a point from the line a→b (positive on its left).
double Side(const AcGePoint3d& point, const KvGePoint3d& a, const KvGePoint3d& b) {
  // The points a and b must differ, as the length is a divisor. For a = (0, 0) and b = (10, 0),
  // the point (0, -1) gives 10 * -1 / 10 = -1, the right side.
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  return ((b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x)) / length;
}

TEST_F(PolylineDrawerTest, WideStraightSegmentsMeetOnSquareMitredOrArcRadiusCorners) {
  const KvGePoint3d b(10, 0, 0);
  struct Row {
    const char* name;
    std::vector<KvGePoint3d> points;
    std::vector<double> bulges;
    bool closed;
    int segment;
    double atA;  // direction of the corner line at the segment's start, degrees
    double atB;
  };
  // A mitre line halves the angle between the two segments. At b the first one points back along
  // 180 degrees, so a next one at 90 gives (180 + 90) / 2 = 135, and one at 149 gives 164.5. A
  // square corner lies at the segment's own direction plus 90. Next to an arc, the corner line is
  // the arc's radius instead.
  const Row rows[] = {
      {"open start, right angle mitre", {Xy(0, 0), b, Xy(10, 10)}, {}, false, 0, 90, 135},
      {"right angle mitre, open end", {Xy(0, 0), b, Xy(10, 10)}, {}, false, 1, 135, 0},
      {"straight on", {Xy(0, 0), Xy(5, 0), b}, {}, false, 0, 90, 90},
      {"turn of 29 degrees stays square", {Xy(0, 0), b, AtAngle(b, 151, 10)}, {}, false, 0, 90, 90},
      {"turn of 31 degrees is mitred", {Xy(0, 0), b, AtAngle(b, 149, 10)}, {}, false, 0, 90, 164.5},
      {"closed: the first follows the last", {Xy(0, 0), b, Xy(10, 10), Xy(0, 10)}, {}, true, 0, 45, 135},
      {"closed: the last precedes the first", {Xy(0, 0), b, Xy(10, 10), Xy(0, 10)}, {}, true, 3, 135, 45},
      {"a closing segment of no length leaves the end square",
       {Xy(0, 0), b, Xy(10, 10), Xy(0, 0)},
       {},
       true,
       2,
       247.5,
       135},
      // After a half circle from the origin to b (centre (5, 0)): its radius at b runs along 0 degrees.
      {"arc radius at 20 degrees", {Xy(0, 0), b, AtAngle(b, 20, 10)}, {1.0}, false, 1, 0, 110},
      {"arc radius at 160 degrees", {Xy(0, 0), b, AtAngle(b, 160, 10)}, {1.0}, false, 1, 0, 250},
      {"arc radius within 15 degrees stays square",
       {Xy(0, 0), b, AtAngle(b, 10, 10)},
       {1.0},
       false,
       1,
       100,
       100},
      {"arc radius past 165 degrees stays square",
       {Xy(0, 0), b, AtAngle(b, 170, 10)},
       {1.0},
       false,
       1,
       260,
       260},
      // Before a half circle from b to (20, 0) (centre (15, 0)): its radius at b runs along 180 degrees.
      {"arc radius at the end", {AtAngle(b, 210, 10), b, Xy(20, 0)}, {0.0, 1.0}, false, 0, 120, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A width of 2 puts every corner at a distance of 1 from the segment, which is what the Side
    // check expects.
    Draw(Polyline(row.points, 2.0, row.closed, row.bulges), true);
    std::vector<const GiRecord*> quads;
    for (const GiRecord* shell : Shells()) {
      // The marker picks out the segment under test. Neighbouring segments, and the pieces of an
      // arc, carry other markers.
      if (shell->traits.marker == Adesk::LongPtr(kFirstCounter) + 1 + row.segment) quads.push_back(shell);
    }
    ASSERT_EQ(quads.size(), 1u);
    // A face list gives the number of corners first and then their indices.
    EXPECT_EQ(quads[0]->faceList, (std::vector<Adesk::Int32>{4, 0, 1, 2, 3}));
    const std::vector<AcGePoint3d> c = World(*quads[0]);
    const KvGePoint3d& a = row.points[std::size_t(row.segment)];
    // The remainder handles the closing segment: segment 3 of four points ends at point 0.
    const KvGePoint3d& e = row.points[(std::size_t(row.segment) + 1) % row.points.size()];
    // Corners: right at a, right at e, left at e, left at a.
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      // Mitres may only slide a corner along its edge, so the distance to the segment must stay 1
      // whatever the corner line.
      EXPECT_NEAR(Side(c[std::size_t(k)], a, e), k < 2 ? -1.0 : 1.0, 1e-6);
      const bool atStart = k == 0 || k == 3;
      EXPECT_TRUE(OnLine(c[std::size_t(k)], atStart ? a : e, atStart ? row.atA : row.atB))
          << c[std::size_t(k)].x << "," << c[std::size_t(k)].y;
    }
  }
  // One corner as numbers: the right angle's mitre.
  Draw(Polyline({Xy(0, 0), b, Xy(10, 10)}, 2.0));
  const std::vector<AcGePoint3d> first = World(*Shells().at(0));
  // The mitre through (10, 0) at 135 degrees is the line x + y = 10. It meets the edge y = -1 at x
  // = 11 and the edge y = 1 at x = 9.
  const AcGePoint3d expected[] = {{0, -1, 0}, {11, -1, 0}, {9, 1, 0}, {0, 1, 0}};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(first[std::size_t(k)], expected[k], 1e-9)) << k;
}

TEST_F(PolylineDrawerTest, WideArcsAreCutByTheCircleDeviationAtTheirCentre) {
  struct Row {
    double deviation;
    double bulge;  // a quarter circle of radius 1 about the origin from (1, 0)
    int pieces;
  };
  // With radius 1 the step is acos(1 - deviation). For 0.01 that is about 0.1415, and a quarter
  // circle of 1.5708 holds 11 such steps. For 1e-9 it is about 0.000045, below the limit, so half
  // degrees give 180. For 2e-8 it is about 0.0002, which would need over 7000 pieces and is cut to
  // 1000.
  const Row rows[] = {
      {10.0, std::tan(kPi / 8), 2},          // deviation beyond the radius: 45 degree steps
      {10.0, -std::tan(kPi / 8), 2},         // clockwise
      {0.01, std::tan(kPi / 8), 11},         // step acos(0.99)
      {1e-9, std::tan(kPi / 8), 180},        // a step below 0.0001 becomes half a degree
      {2e-8, std::tan(kPi / 8), 1000},       // at most 1000 pieces
      {std::nan(""), std::tan(kPi / 8), 2},  // no usable deviation: 45 degree steps
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.deviation);
    m_recorder.setDeviation(kAcGiMaxDevForCircle, row.deviation);
    // A negative bulge runs clockwise, so that arc ends at (0, -1) and its steps are negative.
    const double sign = row.bulge > 0 ? 1.0 : -1.0;
    Draw(Polyline({Xy(1, 0), Xy(0, sign)}, 0.2, false, {row.bulge}));
    const std::vector<const GiRecord*> shells = Shells();
    ASSERT_EQ(shells.size(), std::size_t(row.pieces));
    // The pieces share the arc evenly, so two pieces turn 45 degrees each.
    const double step = sign * kPi / 2 / row.pieces;
    const std::vector<AcGePoint3d> first = World(*shells[0]);
    // Arc pieces list their corners by radius, inner before outer, where straight quads begin on
    // the right. The order is therefore the same for both directions of travel. A width of 0.2
    // gives the radii 0.9 and 1.1.
    const AcGePoint3d expected[] = {{0.9, 0, 0},
                                    {1.1, 0, 0},
                                    {1.1 * std::cos(step), 1.1 * std::sin(step), 0},
                                    {0.9 * std::cos(step), 0.9 * std::sin(step), 0}};
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(first[std::size_t(k)], expected[k], 1e-9)) << k;
    // The last piece must end exactly at the arc's end, without a gap from adding up steps.
    EXPECT_TRUE(Near(World(*shells.back())[2], AcGePoint3d(0, 1.1 * sign, 0), 1e-9));
    // The deviation is asked for once for the arc, at its centre, and not again for each piece.
    ASSERT_EQ(m_recorder.deviationQuestions().size(), 1u);
    EXPECT_TRUE(Near(m_recorder.deviationQuestions()[0].point, AcGePoint3d(0, 0, 0), 1e-9));
    EXPECT_EQ(m_recorder.deviationQuestions()[0].type, kAcGiMaxDevForCircle);
  }
}

// A repeated vertex goes, and the vertex kept takes over the arc that followed it.
TEST_F(PolylineDrawerTest, AnArcAfterARepeatedVertexStaysAnArc) {
  m_recorder.setDeviation(kAcGiMaxDevForCircle, 10.0);
  // The bulge of 0 belongs to the segment without length between the equal vertices. If the kept
  // vertex held on to it, the quarter circle would become a straight quad.
  Draw(Polyline({Xy(1, 0), Xy(1, 0), Xy(0, 1)}, 0.2, false, {0.0, std::tan(kPi / 8)}));
  const std::vector<const GiRecord*> shells = Shells();
  ASSERT_EQ(shells.size(), 2u);  // two 45 degree pieces, not one straight quad
  EXPECT_TRUE(Near(World(*shells.back())[2], AcGePoint3d(0, 1.1, 0), 1e-9));
}

TEST_F(PolylineDrawerTest, WideSegmentsTakeOneMarkerEachWithTheEdgeAndFaceData) {
  kvs::testing::host::GiTraits traits;
  traits.color = 5;
  traits.trueColor.setColorIndex(5);
  m_recorder.setInitialTraits(traits);
  // A straight segment is followed by a quarter circle of radius 10, so one polyline yields both a
  // single quad and a run of pieces.
  const kvsPline3d polyline =
      Polyline({Xy(0, 0), Xy(10, 0), Xy(20, 10)}, 2.0, false, {0.0, std::tan(kPi / 8)});
  Draw(polyline, true);
  const std::vector<const GiRecord*> shells = Shells();
  // The arc has to give at least two pieces, or the loop below could not show that they share a
  // marker.
  ASSERT_GT(shells.size(), 2u);
  EXPECT_EQ(shells[0]->traits.marker, Adesk::LongPtr(kFirstCounter) + 1);
  for (std::size_t i = 1; i < shells.size(); ++i)
    EXPECT_EQ(shells[i]->traits.marker, Adesk::LongPtr(kFirstCounter) + 2);
  // The counter follows the segments, not the shells: two steps, however many pieces the arc has.
  EXPECT_EQ(m_counter, kFirstCounter + 2);
  EXPECT_EQ(m_recorder.traitValues("selectionMarker").back(), "0");
  for (const GiRecord* shell : shells) {
    ASSERT_TRUE(shell->edgeData && shell->faceData);
    // Each shell has four edges and one face, and the data holds one entry for each of them, in
    // the colour that was current when drawing began.
    EXPECT_EQ(shell->edgeData->colors, std::vector<short>(4, 5));
    EXPECT_EQ(shell->faceData->colors, std::vector<short>(1, 5));
    EXPECT_EQ(shell->faceData->layers.size(), 1u);
    EXPECT_FALSE(shell->vertexData);
  }
  EXPECT_TRUE(m_recorder.transformsBalanced());
}

TEST_F(PolylineDrawerTest, APlanarWidePolylineIsDrawnInItsPlane) {
  // In the plane x = 3, off the XY plane.
  Draw(Polyline({KvGePoint3d(3, 0, 0), KvGePoint3d(3, 10, 0), KvGePoint3d(3, 10, 10)}, 2.0));
  const std::vector<GiRecord>& records = m_recorder.records();
  ASSERT_FALSE(records.empty());
  // The transform is pushed before anything is drawn and popped after everything, so the
  // primitives all lie inside it.
  EXPECT_EQ(records.front().kind, GiRecord::Kind::Push);
  EXPECT_EQ(records.back().kind, GiRecord::Kind::Pop);
  EXPECT_TRUE(m_recorder.transformsBalanced());
  const std::vector<const GiRecord*> shells = Shells();
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_FALSE(shells[0]->model.isEqualTo(AcGeMatrix3d()));
  for (const GiRecord* shell : shells) {
    // Back in world coordinates the points must lie in the plane x = 3 again, while their own z
    // below stays 0.
    for (const AcGePoint3d& point : World(*shell)) EXPECT_NEAR(point.x, 3.0, 1e-9);
    for (const AcGePoint3d& point : shell->points)
      EXPECT_NEAR(point.z, 0.0, 1e-9) << "drawn in plane coordinates";
  }
  // The start is square: its corners lie one half width either side of the first vertex.
  const std::vector<AcGePoint3d> first = World(*shells[0]);
  EXPECT_NEAR(first[0].y, 0.0, 1e-9);
  EXPECT_NEAR(first[3].y, 0.0, 1e-9);
  // The first segment runs along y, so its width spreads along z. The absolute value leaves open
  // which way the plane's normal points.
  EXPECT_NEAR(std::fabs(first[0].z - first[3].z), 2.0, 1e-9);
}

TEST_F(PolylineDrawerTest, AFilledContourIsOneFilledShellOverTheSamplePoints) {
  m_recorder.setDeviation(kAcGiMaxDevForCircle, 0.5);
  // The contour begins at (2, 0) and not at the origin, so the question for the deviation, checked
  // below, can be tied to the first vertex.
  KvDrawFilledContour(Polyline({Xy(2, 0), Xy(10, 0), Xy(10, 10), Xy(0, 10)}, 0.0, true, {0, 0, 0, 0}),
                      &m_recorder.worldDraw());
  const std::vector<const GiRecord*> shells = Shells();
  ASSERT_EQ(shells.size(), 1u);
  // Four straight closed segments give five points, one more than the vertices, and the face uses
  // them all.
  EXPECT_EQ(shells[0]->points.size(), 5u);
  EXPECT_EQ(shells[0]->faceList, (std::vector<Adesk::Int32>{5, 0, 1, 2, 3, 4}));
  EXPECT_EQ(shells[0]->traits.fillType, kAcGiFillAlways);
  // Filling is turned on before the shell and set to another value after it, so it does not carry
  // over to later primitives.
  EXPECT_EQ(m_recorder.traitValues("fillType"), (std::vector<std::string>{"1", "2"}));
  ASSERT_EQ(m_recorder.deviationQuestions().size(), 1u);
  EXPECT_TRUE(m_recorder.deviationQuestions()[0].point.isEqualTo(AcGePoint3d(2, 0, 0)));

  // An arc is sampled: more points than vertices.
  m_recorder.clear();
  // Two bulges of 1 are two half circles, which together form a full circle of radius 5 about (5,
  // 0).
  KvDrawFilledContour(Polyline({Xy(0, 0), Xy(10, 0)}, 0.0, true, {1.0, 1.0}), &m_recorder.worldDraw());
  ASSERT_EQ(Shells().size(), 1u);
  EXPECT_GT(Shells()[0]->points.size(), 4u);

  // Two points make no face.
  m_recorder.clear();
  KvDrawFilledContour(Polyline({Xy(0, 0), Xy(10, 0)}), &m_recorder.worldDraw());
  EXPECT_TRUE(m_recorder.records().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
