// The 2D and 3D polylines as curves: parameters, lengths along them and the area they enclose, over the
// vertices as they draw.
#include <Host/AcDbPolylines.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "entities/PolylineSegments.h"

using namespace kvs::standin::host;

namespace {

// How far a parameter may lie outside the curve (as the other curves).
constexpr double kOnCurve = 1e-6;

// The segments' lengths in order; the curve's parameter i + s lies at s of segment i.
struct Lengths {
  std::vector<double> pieces;

  // The length from the start to the parameter; false outside [0, segments].
  bool At(double param, double& dist) const {
    const double end = static_cast<double>(pieces.size());
    if (pieces.empty() || !std::isfinite(param) || param < -kOnCurve || param > end + kOnCurve) return false;
    param = std::clamp(param, 0.0, end);
    const std::size_t index = std::min(static_cast<std::size_t>(param), pieces.size() - 1);
    double length = 0.0;
    for (std::size_t i = 0; i < index; ++i) length += pieces[i];
    dist = length + pieces[index] * (param - static_cast<double>(index));
    return true;
  }
};

// The 2D polyline's segments in its plane: straight, or arcs from their bulges.
std::vector<polyline::Segment> SegmentsOf(const std::vector<AcDbVertex*>& vertices, bool closed) {
  std::vector<AcGePoint2d> points;
  std::vector<double> bulges;
  for (AcDbVertex* object : vertices) {
    const auto* vertex = AcDb2dVertex::cast(object);
    if (!vertex || vertex->vertexType() == AcDb::k2dSplineCtlVertex) continue;
    points.emplace_back(vertex->position().x, vertex->position().y);
    bulges.push_back(vertex->bulge());
  }
  std::vector<polyline::Segment> segments;
  const std::size_t count = points.size();
  const std::size_t last = closed ? count : (count ? count - 1 : 0);
  for (std::size_t i = 0; count >= 2 && i < last; ++i)
    segments.emplace_back(points[i], points[(i + 1) % count], bulges[i]);
  return segments;
}

Lengths LengthsOf(const std::vector<polyline::Segment>& segments) {
  Lengths lengths;
  for (const polyline::Segment& segment : segments)
    lengths.pieces.push_back(segment.curved ? segment.radius * std::fabs(segment.sweep)
                                            : (segment.b - segment.a).length());
  return lengths;
}

// The 3D polyline's drawn points, the first repeated at the end when closed.
std::vector<AcGePoint3d> PointsOf(const std::vector<AcDbVertex*>& vertices, bool closed) {
  std::vector<AcGePoint3d> points;
  for (AcDbVertex* object : vertices) {
    const auto* vertex = AcDb3dPolylineVertex::cast(object);
    if (vertex && vertex->vertexType() != AcDb::k3dControlVertex) points.push_back(vertex->position());
  }
  if (closed && points.size() >= 2) points.push_back(points.front());
  if (points.size() < 2) points.clear();
  return points;
}

Lengths LengthsOf(const std::vector<AcGePoint3d>& points) {
  Lengths lengths;
  for (std::size_t i = 1; i < points.size(); ++i)
    lengths.pieces.push_back(points[i - 1].distanceTo(points[i]));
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

Acad::ErrorStatus AcDb2dPolyline::getEndParam(double& param) const {
  assertReadEnabled();
  const std::size_t segments = SegmentsOf(m_vertices.Live(), m_data.closed).size();
  if (segments == 0) return Acad::eNotApplicable;
  param = static_cast<double>(segments);
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::getDistAtParam(double param, double& dist) const {
  assertReadEnabled();
  const Lengths lengths = LengthsOf(SegmentsOf(m_vertices.Live(), m_data.closed));
  if (lengths.pieces.empty()) return Acad::eNotApplicable;
  return lengths.At(param, dist) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDb2dPolyline::getArea(double& area) const {
  assertReadEnabled();
  if (!m_data.closed) return Acad::eNotApplicable;
  const std::vector<polyline::Segment> segments = SegmentsOf(m_vertices.Live(), true);
  if (segments.empty()) return Acad::eNotApplicable;
  // The polygon of the vertices (signed, counter-clockwise positive), each arc adding or taking away the
  // circular segment between it and its chord by the sense of its sweep.
  double twice = 0.0;
  for (const polyline::Segment& segment : segments) {
    twice += segment.a.x * segment.b.y - segment.b.x * segment.a.y;
    if (segment.curved) {
      const double angle = std::fabs(segment.sweep);
      const double cap = segment.radius * segment.radius * (angle - std::sin(angle));
      twice += segment.sweep > 0 ? cap : -cap;
    }
  }
  area = std::fabs(twice) / 2.0;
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
  param = static_cast<double>(points.size() - 1);
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getDistAtParam(double param, double& dist) const {
  assertReadEnabled();
  const Lengths lengths = LengthsOf(PointsOf(m_vertices.Live(), m_data.closed));
  if (lengths.pieces.empty()) return Acad::eNotApplicable;
  return lengths.At(param, dist) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDb3dPolyline::getArea(double& area) const {
  assertReadEnabled();
  if (!m_data.closed) return Acad::eNotApplicable;
  const std::vector<AcGePoint3d> points = PointsOf(m_vertices.Live(), true);
  if (points.size() < 4) return Acad::eNotApplicable;  // fewer than three corners
  // Newell's normal: its length is twice the enclosed area when the corners lie in one plane.
  AcGeVector3d normal(0, 0, 0);
  double extent = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const AcGePoint3d& a = points[i - 1];
    const AcGePoint3d& b = points[i];
    normal += AcGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    extent = std::max(extent, points[0].distanceTo(b));
  }
  const double twice = normal.length();
  if (twice == 0.0) return Acad::eNotApplicable;
  const AcGeVector3d unit = normal / twice;
  for (const AcGePoint3d& point : points)
    if (std::fabs((point - points[0]).dotProduct(unit)) > 1e-9 * std::max(1.0, extent))
      return Acad::eNotApplicable;
  area = twice / 2.0;
  return Acad::eOk;
}
