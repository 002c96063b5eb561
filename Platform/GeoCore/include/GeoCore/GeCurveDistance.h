// Distances from a point to the analytic curves both name families have: lines, rays and segments,
// circular and elliptical arcs. Header templates over the value types; a value that is not a number
// gives a distance that is not a number.
#pragma once

#include <GeoCore/GeCurveMath.h>
#include <GeoCore/GePoint3d.h>
#include <GeoCore/GeVector3d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvs::standin {

// The distance to base + t·direction with t limited to [lower, upper] (infinite bounds for a line or a
// ray). A zero direction is the point base.
template <class Tag>
double GeLinearDistance(const GePoint3d<Tag>& point, const GePoint3d<Tag>& base, const GeVector3d<Tag>& direction,
                        double lower, double upper) {
  const double squared = direction.dotProduct(direction);
  double t = 0.0;
  if (squared > 0.0) t = std::clamp((point - base).dotProduct(direction) / squared, lower, upper);
  return point.distanceTo(base + direction * t);
}

// The parameter of an arc centre + ru·cos t·u + rv·sin t·v nearest to a point, searched over
// [start, end]: a sample of 512 steps, then a golden-section refinement around the best one.
template <class Tag>
double GeArcNearestParam(const GePoint3d<Tag>& point, const GePoint3d<Tag>& center, const GeVector3d<Tag>& u,
                         const GeVector3d<Tag>& v, double ru, double rv, double start, double end) {
  const auto at = [&](double t) {
    return point.distanceTo(center + u * (ru * std::cos(t)) + v * (rv * std::sin(t)));
  };
  constexpr int kSteps = 512;
  const double step = (end - start) / kSteps;
  double best = start;
  double bestDistance = at(start);
  for (int i = 1; i <= kSteps; ++i) {
    const double t = i == kSteps ? end : start + step * i;
    if (const double d = at(t); d < bestDistance) {
      best = t;
      bestDistance = d;
    }
  }
  double a = std::max(start, best - step);
  double b = std::min(end, best + step);
  constexpr double kRatio = 0.6180339887498949;
  for (int i = 0; i < 80 && b - a > 1e-15; ++i) {
    const double c = b - (b - a) * kRatio;
    const double d = a + (b - a) * kRatio;
    if (at(c) < at(d)) {
      b = d;
    } else {
      a = c;
    }
  }
  const double refined = (a + b) / 2;
  return at(refined) < bestDistance ? refined : best;
}

// The distance to a circular arc (centre, unit reference u and unit v across it in the arc's plane,
// radius, angles from u towards v): exact, through the angle of the point's projection.
template <class Tag>
double GeCircArcDistance(const GePoint3d<Tag>& point, const GePoint3d<Tag>& center, const GeVector3d<Tag>& u,
                         const GeVector3d<Tag>& v, double radius, double start, double end) {
  const GeVector3d<Tag> offset = point - center;
  double angle = std::atan2(offset.dotProduct(v), offset.dotProduct(u));
  if (angle < start) angle += kGeTwoPi * std::ceil((start - angle) / kGeTwoPi);
  const auto on = [&](double t) { return center + u * (radius * std::cos(t)) + v * (radius * std::sin(t)); };
  if (angle <= end) return point.distanceTo(on(angle));
  return std::min(point.distanceTo(on(start)), point.distanceTo(on(end)));
}

// The distance to an elliptical arc (see GeArcNearestParam).
template <class Tag>
double GeEllipArcDistance(const GePoint3d<Tag>& point, const GePoint3d<Tag>& center, const GeVector3d<Tag>& u,
                          const GeVector3d<Tag>& v, double ru, double rv, double start, double end) {
  const double t = GeArcNearestParam(point, center, u, v, ru, rv, start, end);
  return point.distanceTo(center + u * (ru * std::cos(t)) + v * (rv * std::sin(t)));
}

}  // namespace kvs::standin
