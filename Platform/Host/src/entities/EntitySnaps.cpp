// Snap and grip points of lines, circles, arcs, lightweight polylines and texts, and the explode of a
// lightweight polyline into lines and arcs.
//
// Snap points by mode (others append nothing and answer eOk):
// - line: End both ends, Mid its middle, Near the pick point's nearest point on it, Perp the foot of the
//   last point on the line through it;
// - circle: Cen, Quad (the plane's +x, +y, -x, -y), Near; arc: End, Mid, Cen, Quad (those on the arc),
//   Near (an angle off the arc gives the nearer end);
// - polyline: End the vertices, Mid each segment's middle, Cen each curved segment's centre, Near the
//   nearest point over the segments; a selection marker n from 1 to the segment count limits the
//   answer to segment n (its two ends for End);
// - text: Ins the position (the alignment point for other alignments).
// Grip points: line start, middle, end; circle centre and quadrants; arc start, middle, end, centre;
// polyline vertices; text position (and the alignment point for other alignments).
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbText.h>

#include "entities/EntitySupport.h"
#include "entities/PolylineSegments.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace kvs::standin::host;
using polyline::Plane;
using polyline::Segment;
using polyline::SegmentsOf;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The part of [0, 2 pi) an angle lies at past start.
double Past(double angle, double start) {
  double d = std::fmod(angle - start, kTwoPi);
  return d < 0 ? d + kTwoPi : d;
}

// A circle or an arc of it, in world coordinates: from start through sweep (counter-clockwise about the
// normal, sweep in (0, 2 pi]).
struct Circular {
  AcGePoint3d center;
  double radius;
  AcGeVector3d normal;
  double start = 0.0, sweep = kTwoPi;

  AcGePoint3d At(double angle) const {
    AcGeVector3d x, y;
    PlaneAxes(normal, x, y);
    return center + x * (radius * std::cos(angle)) + y * (radius * std::sin(angle));
  }
  bool Holds(double angle) const { return sweep >= kTwoPi || Past(angle, start) <= sweep; }
  AcGePoint3d Nearest(const AcGePoint3d& p) const {
    AcGeVector3d x, y;
    PlaneAxes(normal, x, y);
    const AcGeVector3d v = p - center;
    const double angle = v.dotProduct(y) == 0 && v.dotProduct(x) == 0 ? start : std::atan2(v.dotProduct(y), v.dotProduct(x));
    if (Holds(angle)) return At(angle);
    const AcGePoint3d a = At(start), b = At(start + sweep);
    return p.distanceTo(a) <= p.distanceTo(b) ? a : b;
  }
  void Quadrants(AcGePoint3dArray& points) const {
    for (int k = 0; k < 4; ++k)
      if (Holds(k * std::numbers::pi / 2)) points.append(At(k * std::numbers::pi / 2));
  }
};

double SweepOf(double startAngle, double endAngle) {
  double sweep = std::fmod(endAngle - startAngle, kTwoPi);
  return sweep <= 0 ? sweep + kTwoPi : sweep;
}

AcGePoint3d NearestOnSegment(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& p, bool clamp) {
  const AcGeVector3d d = b - a;
  const double len2 = d.dotProduct(d);
  if (len2 == 0) return a;
  double t = (p - a).dotProduct(d) / len2;
  if (clamp) t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + d * t;
}

AcGePoint3d NearestOn(const Segment& s, const Plane& plane, const AcGePoint3d& pick) {
  if (!s.curved) return NearestOnSegment(plane.World(s.a), plane.World(s.b), pick, true);
  Circular arc{plane.World(s.center), s.radius, plane.normal, s.CcwStart(), std::fabs(s.sweep)};
  return arc.Nearest(pick);
}

}  // namespace

// ---- Line, circle, arc ----

Acad::ErrorStatus AcDbLine::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr, const AcGePoint3d& pickPoint,
                                           const AcGePoint3d& lastPoint, const AcGeMatrix3d&,
                                           AcGePoint3dArray& snapPoints, AcGeIntArray&) const {
  const AcGePoint3d& a = m_data.start;
  const AcGePoint3d& b = m_data.end;
  switch (mode) {
    case AcDb::kOsModeEnd: snapPoints.append(a); snapPoints.append(b); break;
    case AcDb::kOsModeMid: snapPoints.append(a + (b - a) / 2); break;
    case AcDb::kOsModeNear: snapPoints.append(NearestOnSegment(a, b, pickPoint, true)); break;
    case AcDb::kOsModePerp: snapPoints.append(NearestOnSegment(a, b, lastPoint, false)); break;
    default: break;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&, AcDbIntArray&) const {
  gripPoints.append(m_data.start);
  gripPoints.append(m_data.start + (m_data.end - m_data.start) / 2);
  gripPoints.append(m_data.end);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr, const AcGePoint3d& pickPoint,
                                             const AcGePoint3d&, const AcGeMatrix3d&, AcGePoint3dArray& snapPoints,
                                             AcGeIntArray&) const {
  const Circular circle{m_data.center, m_data.radius, m_data.normal};
  switch (mode) {
    case AcDb::kOsModeCen: snapPoints.append(m_data.center); break;
    case AcDb::kOsModeQuad: circle.Quadrants(snapPoints); break;
    case AcDb::kOsModeNear: snapPoints.append(circle.Nearest(pickPoint)); break;
    default: break;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&, AcDbIntArray&) const {
  gripPoints.append(m_data.center);
  Circular{m_data.center, m_data.radius, m_data.normal}.Quadrants(gripPoints);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr, const AcGePoint3d& pickPoint,
                                          const AcGePoint3d&, const AcGeMatrix3d&, AcGePoint3dArray& snapPoints,
                                          AcGeIntArray&) const {
  const Circular arc{m_data.center, m_data.radius, m_data.normal, m_data.startAngle,
                     SweepOf(m_data.startAngle, m_data.endAngle)};
  switch (mode) {
    case AcDb::kOsModeEnd: snapPoints.append(arc.At(arc.start)); snapPoints.append(arc.At(arc.start + arc.sweep)); break;
    case AcDb::kOsModeMid: snapPoints.append(arc.At(arc.start + arc.sweep / 2)); break;
    case AcDb::kOsModeCen: snapPoints.append(m_data.center); break;
    case AcDb::kOsModeQuad: arc.Quadrants(snapPoints); break;
    case AcDb::kOsModeNear: snapPoints.append(arc.Nearest(pickPoint)); break;
    default: break;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&, AcDbIntArray&) const {
  const Circular arc{m_data.center, m_data.radius, m_data.normal, m_data.startAngle,
                     SweepOf(m_data.startAngle, m_data.endAngle)};
  gripPoints.append(arc.At(arc.start));
  gripPoints.append(arc.At(arc.start + arc.sweep / 2));
  gripPoints.append(arc.At(arc.start + arc.sweep));
  gripPoints.append(m_data.center);
  return Acad::eOk;
}

// ---- Lightweight polyline ----


Acad::ErrorStatus AcDbPolyline::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark,
                                               const AcGePoint3d& pickPoint, const AcGePoint3d&, const AcGeMatrix3d&,
                                               AcGePoint3dArray& snapPoints, AcGeIntArray&) const {
  std::vector<Segment> segments = SegmentsOf(*this);
  const Plane plane{m_data.normal, m_data.elevation};
  if (gsSelectionMark >= 1 && gsSelectionMark <= static_cast<Adesk::IntPtr>(segments.size()))
    segments = {segments[static_cast<std::size_t>(gsSelectionMark - 1)]};
  else if (mode == AcDb::kOsModeEnd) {
    for (const Vertex& v : m_data.vertices) snapPoints.append(plane.World(v.point));
    return Acad::eOk;
  }
  bool found = false;
  AcGePoint3d nearest;
  for (const Segment& s : segments) {
    switch (mode) {
      case AcDb::kOsModeEnd: snapPoints.append(plane.World(s.a)); snapPoints.append(plane.World(s.b)); break;
      case AcDb::kOsModeMid: snapPoints.append(plane.World(s.Middle())); break;
      case AcDb::kOsModeCen: if (s.curved) snapPoints.append(plane.World(s.center)); break;
      case AcDb::kOsModeNear: {
        const AcGePoint3d p = NearestOn(s, plane, pickPoint);
        if (!found || p.distanceTo(pickPoint) < nearest.distanceTo(pickPoint)) nearest = p;
        found = true;
        break;
      }
      default: break;
    }
  }
  if (found) snapPoints.append(nearest);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&, AcDbIntArray&) const {
  const Plane plane{m_data.normal, m_data.elevation};
  for (const Vertex& v : m_data.vertices) gripPoints.append(plane.World(v.point));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& entitySet) const {
  std::vector<AcDbEntity*> pieces;
  for (const Segment& s : SegmentsOf(*this)) {
    AcDbEntity* piece = nullptr;
    if (Acad::ErrorStatus status = polyline::EntityOf(*this, s, piece); status != Acad::eOk) {
      for (AcDbEntity* made : pieces) delete made;
      return status;
    }
    if (piece) pieces.push_back(piece);
  }
  for (AcDbEntity* piece : pieces) entitySet.append(piece);
  return Acad::eOk;
}

// ---- Text ----

Acad::ErrorStatus AcDbText::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr, const AcGePoint3d&, const AcGePoint3d&,
                                           const AcGeMatrix3d&, AcGePoint3dArray& snapPoints, AcGeIntArray&) const {
  if (mode == AcDb::kOsModeIns) snapPoints.append(isDefaultAlignment() ? m_data.position : m_data.alignment);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&, AcDbIntArray&) const {
  gripPoints.append(m_data.position);
  if (!isDefaultAlignment()) gripPoints.append(m_data.alignment);
  return Acad::eOk;
}
