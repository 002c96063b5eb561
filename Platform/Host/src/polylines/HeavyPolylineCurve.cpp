// The 2D and 3D polylines as curves: parameters, lengths along them and the area they enclose, over the
// vertices as they draw.
#include <Host/AcDbPolylines.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "entities/PolylineSegments.h"

using namespace kvs::standin::host;

namespace {

// The 2D polyline's segments in its plane: straight, or arcs from their bulges.
std::vector<polyline::Segment> SegmentsOf(const std::vector<AcDbVertex*>& vertices, bool closed) {
  // Points and bulges grow together, so entry i of both belongs to the same vertex, and the bulge
  // of vertex i shapes the segment leaving it.
  std::vector<AcGePoint2d> points;
  std::vector<double> bulges;
  for (AcDbVertex* object : vertices) {
    const auto* vertex = AcDb2dVertex::cast(object);
    // Spline control vertices are skipped here, so they neither count as parameters nor add length
    // or area.
    if (!vertex || vertex->vertexType() == AcDb::k2dSplineCtlVertex) continue;
    points.emplace_back(vertex->position().x, vertex->position().y);
    bulges.push_back(vertex->bulge());
  }
  std::vector<polyline::Segment> segments;
  const std::size_t count = points.size();
  // A closed polyline has one segment more than an open one: four vertices give 4 segments closed,
  // 3 open. The inner test keeps count - 1 from wrapping round when there are no vertices.
  const std::size_t last = closed ? count : (count ? count - 1 : 0);
  for (std::size_t i = 0; count >= 2 && i < last; ++i)
    segments.emplace_back(points[i], points[(i + 1) % count], bulges[i]);
  return segments;
}

// The 3D polyline's drawn points, the first repeated at the end when closed.
std::vector<AcGePoint3d> PointsOf(const std::vector<AcDbVertex*>& vertices, bool closed) {
  std::vector<AcGePoint3d> points;
  for (AcDbVertex* object : vertices) {
    const auto* vertex = AcDb3dPolylineVertex::cast(object);
    if (vertex && vertex->vertexType() != AcDb::k3dControlVertex) points.push_back(vertex->position());
  }
  // Repeating the first point lets callers walk neighbouring pairs without treating closure apart;
  // three corners closed give four points.
  if (closed && points.size() >= 2) points.push_back(points.front());
  // A lone point makes no segment, so it is dropped and an empty result alone tells callers there
  // is no curve.
  if (points.size() < 2) points.clear();
  return points;
}

// Entry i is the length of the segment from parameter i to i + 1. Coincident points keep their
// zero entry, so the indices stay in step with the parameters.
std::vector<double> LengthsOf(const std::vector<AcGePoint3d>& points) {
  std::vector<double> lengths;
  for (std::size_t i = 1; i < points.size(); ++i) lengths.push_back(points[i - 1].distanceTo(points[i]));
  return lengths;
}

}  // namespace

// ---- AcDb2dPolyline ---------------------------------------------------------------------------------

Acad::ErrorStatus AcDb2dPolyline::getStartParam(double& param) const {
  assertReadEnabled();
  if (SegmentsOf(m_vertices.Live(), m_data.closed).empty()) return Acad::eNotApplicable;
  param = 0.0;
  return Acad::eOk;
}

// Each segment spans one unit of parameter, so the end parameter is the segment count. On failure
// param is left as it was.
Acad::ErrorStatus AcDb2dPolyline::getEndParam(double& param) const {
  assertReadEnabled();
  const std::size_t segments = SegmentsOf(m_vertices.Live(), m_data.closed).size();
  if (segments == 0) return Acad::eNotApplicable;
  param = static_cast<double>(segments);
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::getDistAtParam(double param, double& dist) const {
  assertReadEnabled();
  const std::vector<double> lengths = polyline::LengthsOf(SegmentsOf(m_vertices.Live(), m_data.closed));
  if (lengths.empty()) return Acad::eNotApplicable;
  return polyline::DistanceAt(lengths, param, dist) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDb2dPolyline::getArea(double& area) const {
  assertReadEnabled();
  if (!m_data.closed) return Acad::eNotApplicable;
  // An open polyline has already been refused, so the closing segment, with the last vertex's
  // bulge, is part of the outline.
  const std::vector<polyline::Segment> segments = SegmentsOf(m_vertices.Live(), true);
  if (segments.empty()) return Acad::eNotApplicable;
  const double enclosed = polyline::EnclosedArea(segments);
  // An overflowed or undefined sum is refused before area is written.
  if (!std::isfinite(enclosed)) return Acad::eNotApplicable;
  area = enclosed;
  return Acad::eOk;
}

// ---- AcDb3dPolyline ---------------------------------------------------------------------------------

Acad::ErrorStatus AcDb3dPolyline::getStartParam(double& param) const {
  assertReadEnabled();
  if (PointsOf(m_vertices.Live(), m_data.closed).empty()) return Acad::eNotApplicable;
  param = 0.0;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getEndParam(double& param) const {
  assertReadEnabled();
  const std::vector<AcGePoint3d> points = PointsOf(m_vertices.Live(), m_data.closed);
  if (points.empty()) return Acad::eNotApplicable;
  // One less than the points: a closed triangle holds four points and ends at parameter 3.
  param = static_cast<double>(points.size() - 1);
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getDistAtParam(double param, double& dist) const {
  assertReadEnabled();
  const std::vector<double> lengths = LengthsOf(PointsOf(m_vertices.Live(), m_data.closed));
  if (lengths.empty()) return Acad::eNotApplicable;
  return polyline::DistanceAt(lengths, param, dist) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDb3dPolyline::getArea(double& area) const {
  assertReadEnabled();
  if (!m_data.closed) return Acad::eNotApplicable;
  const std::vector<AcGePoint3d> points = PointsOf(m_vertices.Live(), true);
  if (points.size() < 4) return Acad::eNotApplicable;  // fewer than three corners
  // Newell's normal: its length is twice the enclosed area when the corners lie in one plane. Taken about
  // the first corner, so that coordinates far from the origin do not cancel in the sums.
  AcGeVector3d normal(0, 0, 0);
  // The greatest distance of a corner from the first one; it scales the flatness tolerance below.
  double extent = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const AcGeVector3d a = points[i - 1] - points[0];
    const AcGeVector3d b = points[i] - points[0];
    // For a square of side 2 in the xy plane from its first corner, only the edge from (2, 2) to
    // (0, 2) adds to z: (2 - 0) * (2 + 2) = 8, so the area comes out as 4.
    normal += AcGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    extent = std::max(extent, b.length());
  }
  const double twice = normal.length();
  // Corners on one line give a zero normal, which must be refused before the division below. The
  // negated comparison also catches NaN.
  if (!(twice > 0.0) || !std::isfinite(twice) || !std::isfinite(extent)) return Acad::eNotApplicable;
  const AcGeVector3d unit = normal / twice;
  // Each corner must lie in the plane through the first corner, or the normal's length would not
  // measure an enclosed area. The tolerance grows with size: an extent of 1000 allows 1e-6.
  for (const AcGePoint3d& point : points)
    if (std::fabs((point - points[0]).dotProduct(unit)) > 1e-9 * std::max(1.0, extent))
      return Acad::eNotApplicable;
  area = twice / 2.0;
  return Acad::eOk;
}
