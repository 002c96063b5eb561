// Intersections and relations of the analytic curves both name families have: two lines, a line and a
// circle, the colinearity of two lines. Header templates over the value types; the callers' curves
// (KvGeL now, the host's later) keep their own intervals and filter by them.
#pragma once

#include <GeoCore/GePoint3d.h>
#include <GeoCore/GeTol.h>
#include <GeoCore/GeVector3d.h>

#include <cmath>

namespace kvs::standin {

// The lines p1 + s·d1 and p2 + t·d2 meet: false for a zero direction, for directions parallel within
// tol.equalVector() (compared as unit vectors), or for lines that pass further apart than
// tol.equalPoint(); otherwise s and t of the closest points (the point is the first line's).
template <class Tag>
bool GeLineLineParams(const GePoint3d<Tag>& p1, const GeVector3d<Tag>& d1, const GePoint3d<Tag>& p2,
                      const GeVector3d<Tag>& d2, const GeTol<Tag>& tol, double& s, double& t) {
  const double l1 = d1.length(), l2 = d2.length();
  if (!(l1 > 0.0) || !(l2 > 0.0)) return false;
  if ((d1 / l1).crossProduct(d2 / l2).length() <= tol.equalVector()) return false;
  const GeVector3d<Tag> w = p1 - p2;
  const double a = d1.dotProduct(d1), b = d1.dotProduct(d2), c = d2.dotProduct(d2);
  const double d = d1.dotProduct(w), e = d2.dotProduct(w);
  const double denominator = a * c - b * b;
  if (!(std::fabs(denominator) > 0.0)) return false;
  s = (b * e - c * d) / denominator;
  t = (a * e - b * d) / denominator;
  return (p1 + d1 * s).distanceTo(p2 + d2 * t) <= tol.equalPoint();
}

// The two lines are one: parallel within tol.equalVector() and the second's point within tol.equalPoint()
// of the first line. False for a zero direction.
template <class Tag>
bool GeLinesColinear(const GePoint3d<Tag>& p1, const GeVector3d<Tag>& d1, const GePoint3d<Tag>& p2,
                     const GeVector3d<Tag>& d2, const GeTol<Tag>& tol) {
  const double l1 = d1.length(), l2 = d2.length();
  if (!(l1 > 0.0) || !(l2 > 0.0)) return false;
  const GeVector3d<Tag> u1 = d1 / l1;
  if (u1.crossProduct(d2 / l2).length() > tol.equalVector()) return false;
  return (p2 - p1).crossProduct(u1).length() <= tol.equalPoint();
}

// The parameters (ascending) at which p + t·d meets the circle (centre, unit normal, radius): for a line
// in the circle's plane (within the tolerances) 0, 1 (touching within tol.equalPoint()) or 2; for a line
// through the plane, 1 when it pierces the plane on the circle. Answers the count.
template <class Tag>
int GeLineCircleParams(const GePoint3d<Tag>& p, const GeVector3d<Tag>& d, const GePoint3d<Tag>& center,
                       const GeVector3d<Tag>& normal, double radius, const GeTol<Tag>& tol, double (&t)[2]) {
  const double squared = d.dotProduct(d);
  if (!(squared > 0.0)) return 0;
  const double across = d.dotProduct(normal) / std::sqrt(squared);
  const double height = (p - center).dotProduct(normal);
  if (std::fabs(across) > tol.equalVector()) {
    const double at = -height / d.dotProduct(normal);
    if (std::fabs((p + d * at).distanceTo(center) - radius) > tol.equalPoint()) return 0;
    t[0] = at;
    return 1;
  }
  if (std::fabs(height) > tol.equalPoint()) return 0;
  const double foot = (center - p).dotProduct(d) / squared;
  const double distance = (p + d * foot).distanceTo(center);
  if (std::fabs(distance - radius) <= tol.equalPoint()) {
    t[0] = foot;
    return 1;
  }
  if (distance > radius) return 0;
  const double half = std::sqrt(radius * radius - distance * distance) / std::sqrt(squared);
  t[0] = foot - half;
  t[1] = foot + half;
  return 2;
}

}  // namespace kvs::standin
