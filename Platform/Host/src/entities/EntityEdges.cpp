// The edges of lines, arcs, circles and lightweight polylines.
#include "entities/EntityEdges.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>

#include "entities/EntitySupport.h"
#include "entities/PolylineSegments.h"

#include <cmath>
#include <numbers>

namespace kvs::standin::host::edges {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The part of [0, 2 pi) an angle lies at past start.
double Past(double angle, double start) {
  // fmod keeps the sign of its dividend, so the remainder can be negative and one turn brings it
  // up. With angle -pi/2 and start pi/4 it is -3 pi/4, which becomes 5 pi/4.
  const double d = std::fmod(angle - start, kTwoPi);
  return d < 0 ? d + kTwoPi : d;
}

// An arc's sweep in (0, 2 pi]: equal angles make a whole circle.
double SweepOf(double startAngle, double endAngle) {
  const double sweep = std::fmod(endAngle - startAngle, kTwoPi);
  // Zero counts as a full turn here, unlike in Past. From 3 pi/2 to pi/2 the remainder is -pi and
  // the sweep pi.
  return sweep <= 0 ? sweep + kTwoPi : sweep;
}

Edge Straight(const AcGePoint3d& start, const AcGePoint3d& end) {
  Edge edge;
  edge.start = start;
  edge.end = end;
  return edge;
}

Edge Circular(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle, double sweep) {
  Edge edge;
  edge.curved = true;
  edge.center = center;
  // Unit length matters because the intersection code reads dot products with the normal as
  // distances.
  edge.normal = normal.normal();
  edge.radius = radius;
  edge.startAngle = startAngle;
  edge.sweep = sweep;
  return edge;
}

Edge EdgeOfSegment(const polyline::Segment& s, const polyline::Plane& plane) {
  if (!s.curved) return Straight(plane.World(s.a), plane.World(s.b));
  // A clockwise segment has a negative sweep, while Edge runs counter-clockwise only, so the arc
  // is given from its counter-clockwise start with the sweep's size.
  return Circular(plane.World(s.center), plane.normal, s.radius, s.CcwStart(), std::fabs(s.sweep));
}

}  // namespace

bool Edge::Holds(const AcGePoint3d& point, double tol) const {
  if (!curved) {
    const AcGeVector3d d = end - start;
    const double length = d.length();
    // t is 0 at start and 1 at end. The division needs a nonzero length, which EdgesOf ensures by
    // dropping straight edges whose ends coincide.
    const double t = (point - start).dotProduct(d) / (length * length);
    const double eps = tol / length;
    return (t >= -eps || extendsBack) && (t <= 1 + eps || extendsForward);
  }
  // One flag is enough to open the whole circle, so it does not matter which end of an arc was
  // marked.
  if (extendsBack || extendsForward || sweep >= kTwoPi) return true;
  AcGeVector3d x, y;
  PlaneAxes(normal, x, y);
  const AcGeVector3d v = point - center;
  const double past = Past(std::atan2(v.dotProduct(y), v.dotProduct(x)), startAngle);
  // Dividing by the radius turns the distance tol into an angle.
  const double eps = tol / radius;
  // The second test catches a point just before the start, which Past wraps round to nearly 2 pi
  // instead of a small negative angle.
  return past <= sweep + eps || past >= kTwoPi - eps;
}

Numbering NumberingOf(const AcDbEntity& entity) {
  if (AcDbLine::cast(&entity) || AcDbArc::cast(&entity) || AcDbCircle::cast(&entity))
    return {Numbering::kSingle, 1};
  if (const AcDbPolyline* pline = AcDbPolyline::cast(&entity))
    return {Numbering::kSegments, static_cast<int>(polyline::SegmentsOf(*pline).size())};
  return {};
}

std::vector<Edge> EdgesOf(const AcDbEntity& entity, Adesk::GsMarker marker, bool extended) {
  std::vector<Edge> edges;
  auto whole = [&](Edge edge) {
    edge.extendsBack = edge.extendsForward = extended;
    edges.push_back(edge);
  };
  if (const AcDbLine* line = AcDbLine::cast(&entity)) {
    whole(Straight(line->startPoint(), line->endPoint()));
  } else if (const AcDbArc* arc = AcDbArc::cast(&entity)) {
    whole(Circular(arc->center(), arc->normal(), arc->radius(), arc->startAngle(),
                   SweepOf(arc->startAngle(), arc->endAngle())));
  } else if (const AcDbCircle* circle = AcDbCircle::cast(&entity)) {
    whole(Circular(circle->center(), circle->normal(), circle->radius(), 0.0, kTwoPi));
  } else if (const AcDbPolyline* pline = AcDbPolyline::cast(&entity)) {
    const std::vector<polyline::Segment> segments = polyline::SegmentsOf(*pline);
    const polyline::Plane plane = polyline::PlaneOf(*pline);
    // A marker outside the range is no error; it selects the whole polyline.
    const bool picked = marker >= 1 && marker <= static_cast<Adesk::GsMarker>(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i)
      if (!picked || static_cast<Adesk::GsMarker>(i + 1) == marker) edges.push_back(EdgeOfSegment(segments[i], plane));
    // Erasing comes after the selection, so that i + 1 still matches the marker, and before the
    // flags, so that they land on edges that remain. Curved edges are exempt because their start
    // and end keep equal defaults.
    std::erase_if(edges, [](const Edge& e) { return !e.curved && e.start == e.end; });
    // A picked segment stands alone; an open polyline continues past its two ends only.
    if (extended && !edges.empty() && (picked || !pline->isClosed())) {
      // With a single edge left, front and back are the same edge and it extends both ways.
      edges.front().extendsBack = true;
      edges.back().extendsForward = true;
    }
    return edges;
  }
  std::erase_if(edges, [](const Edge& e) { return !e.curved && e.start == e.end; });
  return edges;
}

AcDbEntity* EntityOfEdge(const AcDbEntity& entity, Adesk::IntPtr index) {
  const Numbering numbering = NumberingOf(entity);
  // This check also guards what follows: past it the index is within the segments, and a kind
  // other than kSingle means the cast to a polyline succeeds.
  if (!numbering.Names(index)) return nullptr;
  Acad::ErrorStatus status = Acad::eOk;
  if (numbering.kind == Numbering::kSingle) return FilerCopy(entity, status);
  const AcDbPolyline& pline = *AcDbPolyline::cast(&entity);
  const std::vector<polyline::Segment> segments = polyline::SegmentsOf(pline);
  AcDbEntity* piece = nullptr;
  // piece starts null, so a segment that yields no entity gives the caller null.
  polyline::EntityOf(pline, segments[static_cast<std::size_t>(index - 1)], piece);
  return piece;
}

}  // namespace kvs::standin::host::edges
