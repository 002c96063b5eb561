// How the polylines draw themselves: straight segments as polylines, bulged segments as circular arcs,
// with the traits as the host set them from the entity. Widths and thickness are not drawn.
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcGi.h>

#include <cmath>
#include <vector>

#include "entities/PolylineSegments.h"

using namespace kvs::standin::host;
using polyline::Plane;
using polyline::Segment;

namespace {

// Draws the segments of a plane in order: each run of straight segments is one polyline whose segments
// carry their markers (segment i marker i + 1, as the polyline's edges are numbered), each arc one
// counter-clockwise circular arc about the plane's normal.
void DrawSegments(AcGiGeometry& geometry, const std::vector<Segment>& segments, const Plane& plane) {
  const AcGeVector3d normal = plane.normal.normal();
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal, xAxis, yAxis);
  std::vector<AcGePoint3d> run;
  Adesk::LongPtr runMarker = 1;
  const auto drawRun = [&] {
    if (run.size() >= 2)
      geometry.polyline(static_cast<Adesk::UInt32>(run.size()), run.data(), &normal, runMarker);
    run.clear();
  };
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& segment = segments[i];
    if (!segment.curved) {
      if (run.empty()) {
        run.push_back(plane.World(segment.a));
        runMarker = static_cast<Adesk::LongPtr>(i + 1);
      }
      run.push_back(plane.World(segment.b));
      continue;
    }
    drawRun();
    const double start = segment.CcwStart();
    geometry.circularArc(plane.World(segment.center), segment.radius, normal,
                         xAxis * std::cos(start) + yAxis * std::sin(start), std::fabs(segment.sweep));
  }
  drawRun();
}

// The segments through the points: one per point of a closed polyline, one fewer for an open one, none
// below two points.
std::vector<Segment> SegmentsThrough(const std::vector<AcGePoint2d>& points,
                                     const std::vector<double>& bulges, bool closed) {
  std::vector<Segment> segments;
  const std::size_t count = points.size();
  const std::size_t last = closed ? count : (count ? count - 1 : 0);
  for (std::size_t i = 0; count >= 2 && i < last; ++i)
    segments.emplace_back(points[i], points[(i + 1) % count], bulges[i]);
  return segments;
}

}  // namespace

Adesk::Boolean AcDbPolyline::subWorldDraw(AcGiWorldDraw* draw) {
  DrawSegments(draw->geometry(), polyline::SegmentsOf(*this), polyline::PlaneOf(*this));
  return Adesk::kTrue;
}

// The vertices' x and y in the polyline's plane at its elevation, as the lightweight polyline takes them
// over; spline control vertices are the frame of a spline and are left out.
Adesk::Boolean AcDb2dPolyline::subWorldDraw(AcGiWorldDraw* draw) {
  std::vector<AcGePoint2d> points;
  std::vector<double> bulges;
  for (AcDbVertex* object : m_vertices.Live()) {
    const auto* vertex = AcDb2dVertex::cast(object);
    if (!vertex || vertex->vertexType() == AcDb::k2dSplineCtlVertex) continue;
    points.emplace_back(vertex->position().x, vertex->position().y);
    bulges.push_back(vertex->bulge());
  }
  DrawSegments(draw->geometry(), SegmentsThrough(points, bulges, m_data.closed),
               Plane{m_data.normal, m_data.elevation});
  return Adesk::kTrue;
}

// One polyline through the vertices in world coordinates (back to the first when closed); control
// vertices are left out.
Adesk::Boolean AcDb3dPolyline::subWorldDraw(AcGiWorldDraw* draw) {
  std::vector<AcGePoint3d> points;
  for (AcDbVertex* object : m_vertices.Live()) {
    const auto* vertex = AcDb3dPolylineVertex::cast(object);
    if (vertex && vertex->vertexType() != AcDb::k3dControlVertex) points.push_back(vertex->position());
  }
  if (m_data.closed && points.size() >= 2) points.push_back(points.front());
  if (points.size() >= 2)
    draw->geometry().polyline(static_cast<Adesk::UInt32>(points.size()), points.data(), nullptr, 1);
  return Adesk::kTrue;
}
