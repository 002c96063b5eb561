// A polyline's segment made into a line or an arc.
#include "entities/PolylineSegments.h"

#include <Host/AcDbCurves.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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

namespace {

// The area between an arc of `sweep` (|sweep| in (0, 2 pi)) and its chord of the given length, unsigned.
// Below a half turn it is taken from the chord, as chord^2 (s - sin s) / (2 (1 - cos s)), with a series
// for small sweeps: the radius form r^2 (s - sin s) overflows and cancels to NaN as the sweep goes to 0.
double CapArea(double chord, double radius, double sweep) {
  const double s = std::fabs(sweep);
  if (s >= std::numbers::pi) return radius * radius * (s - std::sin(s)) / 2.0;
  double ratio = 0.0;
  if (s < 1e-2) {
    const double s2 = s * s;
    ratio = s / 6.0 * (1.0 - s2 / 20.0 + s2 * s2 / 840.0) / (1.0 - s2 / 12.0 + s2 * s2 / 360.0);
  } else {
    ratio = (s - std::sin(s)) / (2.0 * (1.0 - std::cos(s)));
  }
  return chord * chord * ratio / 2.0;
}

}  // namespace

double EnclosedArea(const std::vector<Segment>& segments) {
  if (segments.empty()) return 0.0;
  // Twice the signed area, counter-clockwise positive, about the first vertex: coordinates far from the
  // origin would cancel in the products.
  const AcGePoint2d origin = segments.front().a;
  double twice = 0.0;
  for (const Segment& segment : segments) {
    const AcGeVector2d a = segment.a - origin, b = segment.b - origin;
    twice += a.x * b.y - b.x * a.y;
    if (segment.curved) {
      const double cap = 2.0 * CapArea((segment.b - segment.a).length(), segment.radius, segment.sweep);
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
