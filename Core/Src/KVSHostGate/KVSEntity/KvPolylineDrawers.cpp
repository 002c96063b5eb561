// Thin and wide polylines and filled contours.
#include "KVSEntity/KvDrawers.h"

#include "EntCvt/EntCvtPlane.h"
#include "GateUtils/RealToInt.h"
#include "KVSEntity/KvHatchCache.h"

#include <KvsHostBridge.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
// Below this a width counts as none and a bulge as straight.
constexpr double kSmall = 0.0001;
// The distance of the second point that fixes a corner line.
constexpr double kCornerReach = 100.0;
// Bounds of the pieces one wide arc segment is cut into.
constexpr int kMaxArcPieces = 1000;
constexpr double kMaxArcStep = 45.0 * kDegree;

// The planar angle of the direction from one point to another.
double AngleOf(const KvGePoint3d& from, const KvGePoint3d& to) {
  return std::atan2(to.y - from.y, to.x - from.x);
}

// The point at distance d from p in the planar direction angle, at p's height.
KvGePoint3d Polar(const KvGePoint3d& p, double angle, double d) {
  return {p.x + d * std::cos(angle), p.y + d * std::sin(angle), p.z};
}

KvGePoint2d Flat(const KvGePoint3d& p) {
  return {p.x, p.y};
}

// The angle in [0, 2π).
double PositiveAngle(double angle) {
  angle = std::fmod(angle, 2.0 * kPi);
  return angle < 0.0 ? angle + 2.0 * kPi : angle;
}

// The centre and radius of the arc from a to b with the bulge (counter-clockwise about +z when positive);
// false for a chord or bulge too small to make an arc.
bool ArcOf(const KvGePoint3d& a, const KvGePoint3d& b, double bulge, KvGePoint3d& centre, double& radius) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  const double sagitta = std::fabs(bulge) * chord / 2.0;
  if (!(chord > 0.0) || !(sagitta > 0.0)) return false;
  radius = chord * chord / 8.0 / sagitta + sagitta / 2.0;
  // From the chord's midpoint towards the centre: the chord's left normal for a positive bulge, with the
  // signed distance r − s (negative past a half circle).
  const double side = bulge > 0.0 ? 1.0 : -1.0;
  const double offset = (radius - sagitta) * side / chord;
  centre = KvGePoint3d((a.x + b.x) / 2.0 - dy * offset, (a.y + b.y) / 2.0 + dx * offset, a.z);
  return std::isfinite(radius);
}

// A polyline with a constant width, drawn as one 4-vertex shell per straight segment and per piece of an
// arc segment, in the coordinates of its plane.
class WidePolyline {
 public:
  WidePolyline(AcGiCommonDraw& draw, const kvsPline3d& polyline, const KvGeMatrix3d& planeToWorld)
      : m_draw(draw),
        m_polyline(polyline),
        m_planeToWorld(planeToWorld),
        m_half(polyline.constantWidth() / 2.0) {
    const AcGiSubEntityTraits& traits = draw.subEntityTraits();
    std::fill(std::begin(m_colours), std::end(m_colours), static_cast<short>(traits.color()));
    std::fill(std::begin(m_layers), std::end(m_layers), traits.layerId());
    m_edgeData.setColors(m_colours);
    m_faceData.setColors(m_colours);
    m_faceData.setLayers(m_layers);
    const int vertices = polyline.numVerts();
    m_segments = polyline.isClosedLogically() ? vertices : vertices - 1;
  }

  int segments() const { return m_segments; }

  void drawSegment(int i) {
    const KvGePoint3d a = startOf(i);
    const KvGePoint3d b = endOf(i);
    KvGePoint3d centre;
    double radius = 0.0;
    if (isArc(i, centre, radius)) {
      drawArc(a, b, bulgeOf(i), centre, radius);
    } else if (!isStraight(i)) {
      return;  // a bulge too small to place but not straight: nothing sensible to draw
    } else {
      drawStraight(i, a, b);
    }
  }

 private:
  KvGePoint3d vertex(int i) const { return m_polyline.vertexAt(i); }
  KvGePoint3d startOf(int segment) const { return vertex(segment); }
  KvGePoint3d endOf(int segment) const { return vertex((segment + 1) % m_polyline.numVerts()); }
  // Bulges are measured about +z: the plane's copy may carry a normal turned away from it.
  double bulgeOf(int segment) const { return m_polyline.bulgeAt(segment, KvGeVector3d(0.0, 0.0, 1.0)); }
  bool isStraight(int segment) const { return std::fabs(bulgeOf(segment)) < kSmall; }
  bool isArc(int segment, KvGePoint3d& centre, double& radius) const {
    return !isStraight(segment) && ArcOf(startOf(segment), endOf(segment), bulgeOf(segment), centre, radius);
  }

  // The segment before (after) the given one: the last (first) of a logically closed polyline at its
  // ends; -1 where an open polyline ends.
  int previous(int segment) const {
    if (segment > 0) return segment - 1;
    return m_polyline.isClosedLogically() ? m_segments - 1 : -1;
  }
  int next(int segment) const {
    if (segment + 1 < m_segments) return segment + 1;
    return m_polyline.isClosedLogically() ? 0 : -1;
  }

  // The direction of the corner line at point p of a straight segment whose other end is `other`, shared
  // with the neighbour segment (-1: none). Across p by default; the corner's bisector after a straight
  // neighbour that turns by more than 30° and is no straight continuation; the neighbour arc's radius
  // through p when that differs from the segment's direction by more than 15° and at most 165°.
  double cornerDirection(const KvGePoint3d& p, const KvGePoint3d& other, int neighbour,
                         bool neighbourBefore) const {
    const double own = AngleOf(p, other);
    const double across = own + kPi / 2.0;
    if (neighbour < 0) return across;
    KvGePoint3d centre;
    double radius = 0.0;
    if (isStraight(neighbour)) {
      const KvGePoint3d far = neighbourBefore ? startOf(neighbour) : endOf(neighbour);
      if (far.isEqualTo(p)) return across;  // a closing segment of no length turns nowhere
      const double t = KvAngleToRange(own - AngleOf(p, far));
      if (std::fabs(std::fabs(t) - kPi) <= kSmall || !(std::fabs(t) > 30.0 * kDegree)) return across;
      return own - t / 2.0;
    }
    if (!isArc(neighbour, centre, radius)) return across;
    const double radial = AngleOf(centre, p);
    const double difference = std::fabs(KvAngleToRange(radial - own));
    if (std::fabs(difference - kPi) <= kSmall || !(difference > 15.0 * kDegree) ||
        difference > 165.0 * kDegree) {
      return across;
    }
    return radial;
  }

  void drawStraight(int i, const KvGePoint3d& a, const KvGePoint3d& b) {
    const double atA = cornerDirection(a, b, previous(i), true);
    const double atB = cornerDirection(b, a, next(i), false);
    const double across = AngleOf(a, b) + kPi / 2.0;
    double lines[4][3];  // right side, left side, corner at a, corner at b
    KvLineCoefficients(Flat(Polar(a, across, -m_half)), Flat(Polar(b, across, -m_half)), lines[0][0],
                       lines[0][1], lines[0][2]);
    KvLineCoefficients(Flat(Polar(a, across, m_half)), Flat(Polar(b, across, m_half)), lines[1][0],
                       lines[1][1], lines[1][2]);
    KvLineCoefficients(Flat(a), Flat(Polar(a, atA, kCornerReach)), lines[2][0], lines[2][1], lines[2][2]);
    KvLineCoefficients(Flat(b), Flat(Polar(b, atB, kCornerReach)), lines[3][0], lines[3][1], lines[3][2]);
    // Corners in turn: right at a, right at b, left at b, left at a.
    const int pairs[4][2] = {{0, 2}, {0, 3}, {1, 3}, {1, 2}};
    KvGePoint3d corners[4];
    for (int k = 0; k < 4; ++k) {
      const double* s = lines[pairs[k][0]];
      const double* c = lines[pairs[k][1]];
      if (!KvIntersectLines(s[0], s[1], s[2], c[0], c[1], c[2], corners[k])) return;  // a degenerate segment
      corners[k].z = pairs[k][1] == 2 ? a.z : b.z;
    }
    emitQuad(corners);
  }

  void drawArc(const KvGePoint3d& a, const KvGePoint3d& b, double bulge, const KvGePoint3d& centre,
               double radius) {
    const double deviation =
        m_draw.deviation(kAcGiMaxDevForCircle, kv2ac(KvGePoint3d(centre).transformBy(m_planeToWorld)));
    double step = kMaxArcStep;
    if (radius > deviation) step = std::acos((radius - deviation) / radius);
    if (!(std::fabs(step) >= kSmall) || std::fabs(step - 2.0 * kPi) < kSmall) step = 0.5 * kDegree;
    step = std::min(step, kMaxArcStep);
    const double direction = bulge > 0.0 ? 1.0 : -1.0;
    const double start = AngleOf(centre, a);
    const double sweep = PositiveAngle(direction * (AngleOf(centre, b) - start));
    const int pieces = std::clamp(KvRealToInt32(sweep / step + 0.5), 1, kMaxArcPieces);
    const double inner = radius - m_half;
    const double outer = radius + m_half;
    for (int k = 0; k < pieces; ++k) {
      const double from = start + direction * sweep * k / pieces;
      const double to = start + direction * sweep * (k + 1) / pieces;
      const KvGePoint3d corners[4] = {Polar(centre, from, inner), Polar(centre, from, outer),
                                      Polar(centre, to, outer), Polar(centre, to, inner)};
      emitQuad(corners);
    }
  }

  void emitQuad(const KvGePoint3d (&corners)[4]) {
    static constexpr Adesk::Int32 kFace[5] = {4, 0, 1, 2, 3};
    const AcGePoint3d points[4] = {kv2ac(corners[0]), kv2ac(corners[1]), kv2ac(corners[2]),
                                   kv2ac(corners[3])};
    KvShellMarkDrawn(&m_draw, 4, points, 5, kFace, &m_edgeData, &m_faceData, nullptr, nullptr, true);
  }

  AcGiCommonDraw& m_draw;
  const kvsPline3d& m_polyline;
  const KvGeMatrix3d& m_planeToWorld;
  double m_half;
  int m_segments = 0;
  short m_colours[4] = {};
  AcDbObjectId m_layers[4];
  AcGiEdgeData m_edgeData;
  AcGiFaceData m_faceData;
};

// Removes each vertex equal to its predecessor, from the last down to the second.
void RemoveRepeatedVertices(kvsPline3d& polyline) {
  for (int i = polyline.numVerts() - 1; i >= 1; --i) {
    if (polyline.vertexAt(i).isEqualTo(polyline.vertexAt(i - 1))) polyline.removeVertexAt(i);
  }
}

// Draws one segment of a thin polyline with the primitive or drawer of its type.
void DrawThinSegment(const kvsPline3d& polyline, int i, AcGiCommonDraw& draw) {
  if (polyline.segmentType(i) == kvsPline3d::kLineSeg) {
    const AcGePoint3d points[2] = {kv2ac(polyline.vertexAt(i)),
                                   kv2ac(polyline.vertexAt((i + 1) % polyline.numVerts()))};
    draw.rawGeometry()->polyline(2, points);
    return;
  }
  const std::unique_ptr<KvGeCurve3d> curve(polyline.getSegmentCurve(i));
  if (const auto* arc = dynamic_cast<const KvGeCircArc3d*>(curve.get())) {
    KvDrawCircArc(*arc, &draw);
  } else if (const auto* ellipse = dynamic_cast<const KvGeEllipArc3d*>(curve.get())) {
    KvDrawEllipticalArc(*ellipse, &draw);
  } else if (const auto* spline = dynamic_cast<const KvGeNurbCurve3d*>(curve.get())) {
    KvDrawSpline(*spline, &draw);
  }
}

// The matrix from the plane's coordinates to the world: origin, and axes by the arbitrary-axis rule.
KvGeMatrix3d PlaneToWorld(const KvGePoint3d& origin, const KvGeVector3d& normal) {
  AcGeVector3d xAxis, yAxis;
  kvs::gate::PlaneAxes(kv2ac(normal), xAxis, yAxis);
  const AcGeVector3d zAxis = kv2ac(normal).normal();
  KvGeMatrix3d matrix;
  matrix.setCoordSystem(origin, KvGeVector3d(xAxis.x, xAxis.y, xAxis.z),
                        KvGeVector3d(yAxis.x, yAxis.y, yAxis.z), KvGeVector3d(zAxis.x, zAxis.y, zAxis.z));
  return matrix;
}

void SetMarker(AcGiCommonDraw& draw, Adesk::LongPtr marker) {
  draw.subEntityTraits().setSelectionMarker(marker);
}

}  // namespace

void KvDrawPolyline(const kvsPline3d& polyline, AcGiCommonDraw* draw, DWORD& markerCounter, bool markers) {
  if (!draw || !draw->rawGeometry()) return;
  const bool wide = std::fabs(polyline.constantWidth()) >= kSmall;
  if (wide && (polyline.hasEllipses() || polyline.hasSplines())) return;
  const auto markSegment = [&] {
    if (markers) SetMarker(*draw, static_cast<Adesk::LongPtr>(++markerCounter));
  };

  if (!wide) {
    // Thin segments read the polyline as it is: nothing is changed, so no copy is needed.
    const int vertices = polyline.numVerts();
    const int segments = std::max(0, polyline.isClosedLogically() ? vertices : vertices - 1);
    for (int i = 0; i < segments; ++i) {
      markSegment();
      DrawThinSegment(polyline, i, *draw);
    }
  } else {
    kvsPline3d copy(polyline);
    RemoveRepeatedVertices(copy);
    if (copy.numVerts() < 2) return;
    // A planar polyline is drawn in its plane's coordinates under the plane-to-world matrix.
    KvGeMatrix3d planeToWorld;
    KvGePoint3d origin;
    KvGeVector3d normal;
    if (copy.isPlanar(origin, normal) && !normal.isZeroLength()) {
      planeToWorld = PlaneToWorld(origin, normal);
      copy.transformBy(planeToWorld.inverse());
    }
    const bool pushed = draw->rawGeometry()->pushModelTransform(kv2ac(planeToWorld));
    WidePolyline shapes(*draw, copy, planeToWorld);
    for (int i = 0; i < shapes.segments(); ++i) {
      markSegment();
      shapes.drawSegment(i);
    }
    if (pushed) draw->rawGeometry()->popModelTransform();
  }
  if (markers) SetMarker(*draw, 0);
}

void KvDrawFilledContour(const kvsPline3d& polyline, AcGiCommonDraw* draw) {
  if (!draw || !draw->rawGeometry() || polyline.numVerts() == 0) return;
  KvGeInterval interval(1e-12);
  polyline.getInterval(interval);
  const double deviation = draw->deviation(kAcGiMaxDevForCircle, kv2ac(polyline.vertexAt(0)));
  KvsArray<KvGePoint3d> samples;
  KvsArray<double> params;
  if (!polyline.getSamplePoints(interval.lowerBound(), interval.upperBound(), deviation, samples, params))
    return;
  const int count = samples.GetSize();
  if (count <= 2) return;
  std::vector<AcGePoint3d> points;
  std::vector<Adesk::Int32> face;
  points.reserve(std::size_t(count));
  face.reserve(std::size_t(count) + 1);
  face.push_back(count);
  for (int i = 0; i < count; ++i) {
    points.push_back(kv2ac(samples[i]));
    face.push_back(i);
  }
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  traits.setFillType(kAcGiFillAlways);
  KvShellMarkDrawn(draw, static_cast<Adesk::UInt32>(count), points.data(),
                   static_cast<Adesk::UInt32>(face.size()), face.data(), nullptr, nullptr, nullptr, nullptr,
                   true);
  traits.setFillType(kAcGiFillNever);
}
