// Curve arithmetic both name families use: arc angles, the arc of a bulge, the arc through three
// points, and the NURBS definition check and de Boor evaluation. Header templates over the value types.
#pragma once

#include <GeoCore/GePoint2d.h>
#include <GeoCore/GePoint3d.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kvs::standin {

inline constexpr double kGeTwoPi = 6.283185307179586476925286766559;

// End angle at or above the start angle: a lower one gets whole turns added, less than one turn above
// the start. In constant time, whatever the distance; angles that are not finite are kept as given.
inline double GeNormalizedEndAngle(double startAngle, double endAngle) {
  if (!(endAngle < startAngle) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return endAngle;
  const double below = std::fmod(startAngle - endAngle, kGeTwoPi);  // in [0, 2π)
  if (below == 0.0) return startAngle;
  return startAngle + (kGeTwoPi - below);
}

// The arc from start to end that a bulge (tangent of a quarter of the included angle; positive turns
// counter-clockwise) describes: centre, radius, sense, and the angles of its ends from the X axis measured
// in its sense of travel (clockwise for a clockwise arc), start below end. valid is false for a bulge of
// 0 (a straight segment), coincident ends or values that are not finite.
template <class Tag>
struct GeBulgeArc {
  GePoint2d<Tag> center;
  double radius = 0.0;
  double startAngle = 0.0;
  double endAngle = 0.0;
  bool clockwise = false;
  bool valid = false;
};

template <class Tag>
GeBulgeArc<Tag> GeArcFromBulge(const GePoint2d<Tag>& start, const GePoint2d<Tag>& end, double bulge) {
  GeBulgeArc<Tag> arc;
  const GeVector2d<Tag> chord = end - start;
  const double length = chord.length();
  if (bulge == 0.0 || !std::isfinite(bulge) || !(length > 0.0) || !std::isfinite(length)) return arc;
  // The sagitta is bulge × half the chord; the centre lies on the chord's perpendicular, at
  // (1 - b²) / (4b) of the chord length from its middle (to the left of the chord for a positive bulge).
  const GePoint2d<Tag> middle = start + chord * 0.5;
  const double offset = (1.0 - bulge * bulge) / (4.0 * bulge);
  arc.center = middle + chord.perpVector() * offset;
  arc.radius = length * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  arc.clockwise = bulge < 0.0;
  auto travelAngle = [&](const GePoint2d<Tag>& p) {
    const double a = (p - arc.center).angle();
    return arc.clockwise && a > 0.0 ? kGeTwoPi - a : a;
  };
  arc.startAngle = travelAngle(start);
  arc.endAngle = GeNormalizedEndAngle(arc.startAngle, travelAngle(end));
  arc.valid = true;
  return arc;
}

// The circle through three points of space: centre, unit normal (the sense start → middle → end
// counter-clockwise about it), and the sweep from the start point to the end point. False for points
// that are collinear (or coincide).
template <class Tag>
bool GeArcThroughPoints(const GePoint3d<Tag>& start, const GePoint3d<Tag>& middle, const GePoint3d<Tag>& end,
                        GePoint3d<Tag>& center, GeVector3d<Tag>& normal, double& sweep) {
  const GeVector3d<Tag> a = middle - start;
  const GeVector3d<Tag> b = end - start;
  const GeVector3d<Tag> n = a.crossProduct(b);
  if (n.length() <= 1e-12 * std::max(1.0, a.length() * b.length())) return false;
  // Circumcentre of the triangle: start + (|a|²(b×n) + |b|²(n×a)) / (2|n|²).
  center = start + (b.crossProduct(n) * a.lengthSqrd() + n.crossProduct(a) * b.lengthSqrd()) / (2.0 * n.lengthSqrd());
  normal = n.normal();
  const GeVector3d<Tag> x = (start - center).normal();
  const GeVector3d<Tag> y = normal.crossProduct(x);
  const GeVector3d<Tag> toEnd = end - center;
  sweep = std::atan2(toEnd.dotProduct(y), toEnd.dotProduct(x));
  if (sweep <= 0.0) sweep += kGeTwoPi;
  return true;
}

// A NURBS definition that can be evaluated: degree at least 1, more control points than the degree,
// as many knots as control points + degree + 1, and no weights or one per control point.
inline bool GeNurbsComplete(int degree, std::size_t knots, std::size_t controlPoints, std::size_t weights) {
  if (degree < 1 || controlPoints < static_cast<std::size_t>(degree) + 1) return false;
  if (knots != controlPoints + static_cast<std::size_t>(degree) + 1) return false;
  return weights == 0 || weights == controlPoints;
}

// The point of a complete NURBS definition at a parameter (clamped to [knot(degree), knot(count)]),
// by de Boor's algorithm in homogeneous coordinates. Dim is the point's dimension (2 or 3).
template <unsigned Dim, class Point>
Point GeDeBoorPoint(int degree, const std::vector<double>& knots, const std::vector<Point>& controlPoints,
                    const std::vector<double>& weights, double param) {
  const int p = degree;
  const int n = static_cast<int>(controlPoints.size());
  param = std::clamp(param, knots[p], knots[n]);
  int span = p;
  while (span < n - 1 && param >= knots[span + 1]) ++span;
  constexpr unsigned W = Dim + 1;
  std::vector<double> h(W * (p + 1));
  for (int j = 0; j <= p; ++j) {
    const int i = span - p + j;
    const double w = weights.empty() ? 1.0 : weights[i];
    for (unsigned k = 0; k < Dim; ++k) h[W * j + k] = controlPoints[i][k] * w;
    h[W * j + Dim] = w;
  }
  for (int r = 1; r <= p; ++r) {
    for (int j = p; j >= r; --j) {
      const int i = span - p + j;
      const double denominator = knots[i + p - r + 1] - knots[i];
      const double alpha = denominator == 0.0 ? 0.0 : (param - knots[i]) / denominator;
      for (unsigned k = 0; k < W; ++k) h[W * j + k] = (1.0 - alpha) * h[W * (j - 1) + k] + alpha * h[W * j + k];
    }
  }
  const double w = h[W * p + Dim] == 0.0 ? 1.0 : h[W * p + Dim];
  Point result;
  for (unsigned k = 0; k < Dim; ++k) result[k] = h[W * p + k] / w;
  return result;
}

}  // namespace kvs::standin
