// The segments of a lightweight polyline: straight, or circular arcs from their bulges, in the
// polyline's plane coordinates; shared by its snaps, explode, sub-entities and intersections.
#pragma once

#include <Host/AcDbPolyline.h>

#include "entities/EntitySupport.h"

#include <cmath>
#include <vector>

namespace kvs::standin::host::polyline {

// One segment in its plane's coordinates: straight, or an arc from its bulge.
struct Segment {
  AcGePoint2d a, b;
  bool curved = false;
  AcGePoint2d center;
  double radius = 0, start = 0, sweep = 0;  // sweep signed: negative runs clockwise

  Segment(const AcGePoint2d& from, const AcGePoint2d& to, double bulge) : a(from), b(to) {
    const AcGeVector2d chord = b - a;
    const double length = chord.length();
    if (bulge == 0 || !std::isfinite(bulge) || length == 0) return;
    curved = true;
    sweep = 4 * std::atan(bulge);
    radius = length / (2 * std::fabs(std::sin(sweep / 2)));
    const AcGeVector2d left(-chord.y / length, chord.x / length);
    const AcGePoint2d middle(a.x + chord.x / 2, a.y + chord.y / 2);
    const double offset = (length / 2) / std::tan(sweep / 2);
    center = AcGePoint2d(middle.x + left.x * offset, middle.y + left.y * offset);
    start = std::atan2(a.y - center.y, a.x - center.x);
  }
  AcGePoint2d At(double angle) const {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
  }
  AcGePoint2d Middle() const {
    return curved ? At(start + sweep / 2) : AcGePoint2d((a.x + b.x) / 2, (a.y + b.y) / 2);
  }
  // The arc counter-clockwise: start angle and sweep in (0, 2 pi).
  double CcwStart() const { return sweep > 0 ? start : start + sweep; }
};

// The polyline's plane: its 2D points in world coordinates.
struct Plane {
  AcGeVector3d normal;
  double elevation;
  AcGePoint3d World(const AcGePoint2d& p) const { return PlaneToWorld(p.x, p.y, elevation, normal); }
};

inline Plane PlaneOf(const AcDbPolyline& polyline) { return {polyline.normal(), polyline.elevation()}; }

// The segments in order: one per vertex of a closed polyline, one fewer for an open one, none below
// two vertices.
inline std::vector<Segment> SegmentsOf(const AcDbPolyline& polyline) {
  std::vector<Segment> segments;
  const unsigned count = polyline.numVerts();
  const unsigned last = polyline.isClosed() ? count : (count ? count - 1 : 0);
  for (unsigned i = 0; count >= 2 && i < last; ++i) {
    AcGePoint2d a, b;
    double bulge = 0;
    polyline.getPointAt(i, a);
    polyline.getPointAt((i + 1) % count, b);
    polyline.getBulgeAt(i, bulge);
    segments.emplace_back(a, b, bulge);
  }
  return segments;
}

// Each segment's length: its chord, or radius times the angle swept.
std::vector<double> LengthsOf(const std::vector<Segment>& segments);
// The length from the start of a chain of segments to a curve parameter, segment i holding [i, i + 1]
// with its length growing evenly over it; false outside [0, segments] (1e-6 of slack) or not finite.
bool DistanceAt(const std::vector<double>& lengths, double param, double& dist);
// The area the segments enclose taken as one closed loop: the polygon of their ends, each arc adding
// or taking away the circular segment between it and its chord by the sense of its sweep; unsigned.
// Not finite when a vertex is not: the callers answer eNotApplicable for it.
double EnclosedArea(const std::vector<Segment>& segments);

// The segment as a new line or arc (not resident; the caller deletes it) in the polyline's plane, with
// its thickness and properties (widths are dropped). eOk with piece null for a straight segment of zero
// length; eOutOfMemory when the host heap refuses.
Acad::ErrorStatus EntityOf(const AcDbPolyline& polyline, const Segment& segment, AcDbEntity*& piece);
// The same for a segment of any plane, with the given thickness and the source's properties (the 2D
// polyline's explode).
Acad::ErrorStatus EntityOf(const AcDbEntity& source, const Plane& plane, double thickness, const Segment& segment,
                           AcDbEntity*& piece);

}  // namespace kvs::standin::host::polyline
