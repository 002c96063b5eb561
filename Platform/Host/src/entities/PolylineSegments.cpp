// A polyline's segment made into a line or an arc.
#include "entities/PolylineSegments.h"

#include <Host/AcDbCurves.h>

#include <algorithm>

namespace kvs::standin::host::polyline {

std::vector<double> LengthsOf(const std::vector<Segment>& segments) {
  std::vector<double> lengths;
  for (const Segment& segment : segments)
    lengths.push_back(segment.curved ? segment.radius * std::fabs(segment.sweep) : (segment.b - segment.a).length());
  return lengths;
}

bool DistanceAt(const std::vector<double>& lengths, double param, double& dist) {
  constexpr double kOnCurve = 1e-6;
  const double end = static_cast<double>(lengths.size());
  if (lengths.empty() || !std::isfinite(param) || param < -kOnCurve || param > end + kOnCurve) return false;
  param = std::clamp(param, 0.0, end);
  const std::size_t index = std::min(static_cast<std::size_t>(param), lengths.size() - 1);
  double length = 0.0;
  for (std::size_t i = 0; i < index; ++i) length += lengths[i];
  dist = length + lengths[index] * (param - static_cast<double>(index));
  return true;
}

double EnclosedArea(const std::vector<Segment>& segments) {
  // Twice the signed area, counter-clockwise positive.
  double twice = 0.0;
  for (const Segment& segment : segments) {
    twice += segment.a.x * segment.b.y - segment.b.x * segment.a.y;
    if (segment.curved) {
      const double angle = std::fabs(segment.sweep);
      const double cap = segment.radius * segment.radius * (angle - std::sin(angle));
      twice += segment.sweep > 0 ? cap : -cap;
    }
  }
  return std::fabs(twice) / 2.0;
}

Acad::ErrorStatus EntityOf(const AcDbPolyline& polyline, const Segment& segment, AcDbEntity*& piece) {
  return EntityOf(polyline, PlaneOf(polyline), polyline.thickness(), segment, piece);
}

Acad::ErrorStatus EntityOf(const AcDbEntity& source, const Plane& plane, double thickness, const Segment& segment,
                           AcDbEntity*& piece) {
  piece = nullptr;
  if (segment.curved) {
    const double start = segment.CcwStart();
    auto* arc = new AcDbArc(plane.World(segment.center), plane.normal, segment.radius, start,
                            start + std::fabs(segment.sweep));
    if (!arc) return Acad::eOutOfMemory;
    arc->setThickness(thickness);
    piece = arc;
  } else {
    if (segment.a == segment.b) return Acad::eOk;
    auto* line = new AcDbLine(plane.World(segment.a), plane.World(segment.b));
    if (!line) return Acad::eOutOfMemory;
    line->setNormal(plane.normal);
    line->setThickness(thickness);
    piece = line;
  }
  piece->setPropertiesFrom(&source);
  return Acad::eOk;
}

}  // namespace kvs::standin::host::polyline
