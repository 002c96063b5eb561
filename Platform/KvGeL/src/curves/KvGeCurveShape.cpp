// Curve operations over any platform curve: planes and lines, closest points (also along a direction),
// parameters on a curve's continuation and new intervals.
//
// Implementation notes: the generic answers work from points along the curve (16 per unit of
// parameter, at least 64, at most 16384): a plane or a line through them when all fit it within the
// tolerance. The closest point along a direction is the nearest of 256 samples after projection,
// refined by a golden-section search between its neighbours and Newton steps on the slope of the
// squared projected distance.
#include <KvGeL/KvGeCurveShape.h>

#include <GeoCore/GeCurveMath.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using kvs::standin::kGeTwoPi;

bool Finite(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool Finite(const KvGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Points along a bounded curve; none for an unbounded one.
std::vector<KvGePoint3d> PointsAlong(const KvGeCurve3d& curve) {
  std::vector<KvGePoint3d> points;
  KvGeInterval interval;
  curve.getInterval(interval);
  if (!interval.isBoundedBelow() || !interval.isBoundedAbove() || !std::isfinite(interval.length())) return points;
  const double perUnit = std::ceil(std::max(interval.length(), 0.0)) * 16.0;
  const int steps = static_cast<int>(std::clamp(perUnit, 64.0, 16384.0));
  curve.samplePoints(steps, points);
  return points;
}

// The index and distance of the point the measure puts farthest.
template <class Measure>
std::pair<std::size_t, double> Farthest(const std::vector<KvGePoint3d>& points, Measure&& measure) {
  std::size_t best = 0;
  double bestDistance = -1.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = measure(points[i]);
    if (d > bestDistance) best = i, bestDistance = d;
  }
  return {best, bestDistance};
}

// The first point and the unit direction to the point farthest from it; false when all coincide.
bool Axis(const std::vector<KvGePoint3d>& points, double tol, KvGeVector3d& axis) {
  if (points.empty()) return false;
  const KvGePoint3d& origin = points.front();
  const auto [a, aDistance] = Farthest(points, [&](const KvGePoint3d& p) { return p.distanceTo(origin); });
  if (!(aDistance > tol)) return false;
  axis = (points[a] - origin).normal();
  return true;
}

double OffAxis(const KvGePoint3d& p, const KvGePoint3d& origin, const KvGeVector3d& axis) {
  const KvGeVector3d v = p - origin;
  return (v - axis * v.dotProduct(axis)).length();
}

bool LineThrough(const std::vector<KvGePoint3d>& points, double tol, KvGeLine3d& line) {
  KvGeVector3d axis;
  if (!Axis(points, tol, axis)) return false;
  const KvGePoint3d& origin = points.front();
  for (const KvGePoint3d& p : points)
    if (OffAxis(p, origin, axis) > tol) return false;
  line.set(origin, axis);
  return true;
}

bool PlaneThrough(const std::vector<KvGePoint3d>& points, double tol, KvGePlane& plane) {
  KvGeVector3d axis;
  if (!Axis(points, tol, axis)) return false;
  const KvGePoint3d& origin = points.front();
  const auto [b, bDistance] = Farthest(points, [&](const KvGePoint3d& p) { return OffAxis(p, origin, axis); });
  if (!(bDistance > tol)) return false;
  const KvGeVector3d normal = axis.crossProduct(points[b] - origin).normal();
  for (const KvGePoint3d& p : points)
    if (std::fabs((p - origin).dotProduct(normal)) > tol) return false;
  plane.set(origin, normal);
  return true;
}

// The bounded interval an extension may set: finite, lower below upper.
bool UsableInterval(const KvGeInterval& interval) {
  return interval.isBoundedBelow() && interval.isBoundedAbove() && std::isfinite(interval.lowerBound()) &&
         std::isfinite(interval.upperBound()) && interval.lowerBound() < interval.upperBound();
}

// An arc's interval: usable and no longer than a full turn (beyond the tolerance).
bool ArcInterval(const KvGeInterval& interval) {
  return UsableInterval(interval) && interval.length() <= kGeTwoPi + interval.tolerance();
}

// The angle of a point given in an arc's frame (x along angle 0), as the value nearer to [start, end]:
// in [start, start + 2π), or one turn lower when the point lies nearer the start than the end.
double AngleNearInterval(double x, double y, double start, double end) {
  double angle = std::atan2(y, x);
  angle = start + std::fmod(std::fmod(angle - start, kGeTwoPi) + kGeTwoPi, kGeTwoPi);
  if (angle > end && angle - end > start + kGeTwoPi - angle) angle -= kGeTwoPi;
  return angle;
}

}  // namespace

bool KvGeIsPlanar(const KvGeCurve3d& curve, KvGePlane& plane, const KvGeTol& tol) {
  switch (curve.type()) {
    case KvGe::kCircArc3d: {
      const auto& arc = static_cast<const KvGeCircArc3d&>(curve);
      if (!(arc.radius() > tol.equalPoint())) return false;
      plane.set(arc.center(), arc.normal());
      return true;
    }
    case KvGe::kEllipArc3d: {
      const auto& arc = static_cast<const KvGeEllipArc3d&>(curve);
      if (!(arc.majorRadius() > tol.equalPoint()) || !(arc.minorRadius() > tol.equalPoint())) return false;
      plane.set(arc.center(), arc.normal());
      return true;
    }
    case KvGe::kLineSeg3d:
    case KvGe::kLine3d:
    case KvGe::kRay3d:
      return false;
    default:
      return PlaneThrough(PointsAlong(curve), tol.equalPoint(), plane);
  }
}

bool KvGeIsLinear(const KvGeCurve3d& curve, KvGeLine3d& line, const KvGeTol& tol) {
  switch (curve.type()) {
    case KvGe::kLineSeg3d: {
      const auto& segment = static_cast<const KvGeLineSeg3d&>(curve);
      if (!(segment.length() > tol.equalPoint())) return false;
      line.set(segment.startPoint(), segment.direction().normal());
      return true;
    }
    case KvGe::kLine3d:
    case KvGe::kRay3d: {
      const auto& infinite = static_cast<const KvGeLine3d&>(curve);
      if (infinite.direction().isZeroLength()) return false;
      line.set(infinite.pointOnLine(), infinite.direction().normal());
      return true;
    }
    case KvGe::kCircArc3d:
    case KvGe::kEllipArc3d:
      return false;
    default:
      return LineThrough(PointsAlong(curve), tol.equalPoint(), line);
  }
}

KvGePoint3d KvGeClosestPointTo(const KvGeCurve3d& curve, const KvGePoint3d& point, const KvGeTol& tol) {
  // A NURBS curve held by control data: GeoCore's closest point.
  if (curve.type() == KvGe::kNurbCurve3d) {
    const auto& nurbs = static_cast<const KvGeNurbCurve3d&>(curve);
    double param = 0.0;
    KvGePoint3d closest;
    if (nurbs.numControlPoints() > 0 &&
        nurbs.value().closestPoint(point, param, closest) == kvs::standin::GeNurbsStatus::kOk)
      return closest;
  }
  // paramOf pins a smooth minimum to about the root of the precision; Newton steps on the slope of the
  // squared distance finish it while they bring the slope nearer to 0, kept inside a bounded interval.
  KvGeInterval interval;
  curve.getInterval(interval);
  const auto slope = [&](double u) { return (curve.evalPoint(u) - point).dotProduct(curve.evalDeriv(u)); };
  const auto inside = [&](double u) {
    if (interval.isBoundedBelow()) u = std::max(u, interval.lowerBound());
    if (interval.isBoundedAbove()) u = std::min(u, interval.upperBound());
    return u;
  };
  double t = curve.paramOf(point, tol);
  for (int i = 0; i < 8 && std::isfinite(t); ++i) {
    const double h = 1e-6 * std::max(1.0, std::fabs(t));
    const double bend = (slope(t + h) - slope(t - h)) / (2.0 * h);
    if (!(bend > 0.0)) break;
    const double next = inside(t - slope(t) / bend);
    if (!(std::fabs(slope(next)) < std::fabs(slope(t)))) break;
    t = next;
  }
  return curve.evalPoint(t);
}

bool KvGeProjClosestPointTo(const KvGeCurve3d& curve, const KvGePoint3d& point, const KvGeVector3d& direction,
                            KvGePoint3d& result, const KvGeTol& /*tol*/) {
  KvGeInterval interval;
  curve.getInterval(interval);
  const double length = direction.length();
  if (!Finite(point) || !Finite(direction) || !(length > 0.0) || !std::isfinite(length)) return false;
  if (!interval.isBoundedBelow() || !interval.isBoundedAbove()) return false;
  const KvGeVector3d unit = direction / length;
  const auto across = [&](const KvGeVector3d& v) { return v - unit * v.dotProduct(unit); };
  const auto distance = [&](double t) { return across(curve.evalPoint(t) - point).length(); };
  const double lower = interval.lowerBound(), upper = interval.upperBound();
  constexpr int kSamples = 256;
  const double step = (upper - lower) / kSamples;
  int best = 0;
  double bestDistance = distance(lower);
  for (int i = 1; i <= kSamples; ++i) {
    const double d = distance(lower + step * i);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  double a = lower + step * std::max(0, best - 1);
  double b = lower + step * std::min(kSamples, best + 1);
  constexpr double kRatio = 0.6180339887498949;
  for (int i = 0; i < 100 && b - a > 1e-15 * std::max(1.0, std::fabs(a)); ++i) {
    const double c = b - kRatio * (b - a);
    const double d = a + kRatio * (b - a);
    if (distance(c) < distance(d))
      b = d;
    else
      a = c;
  }
  // The search pins a smooth minimum only to about the root of the precision: Newton steps on the
  // slope of the squared projected distance finish it, kept inside the bounds.
  const auto slope = [&](double u) { return across(curve.evalPoint(u) - point).dotProduct(across(curve.evalDeriv(u))); };
  double t = 0.5 * (a + b);
  for (int i = 0; i < 8; ++i) {
    const double h = 1e-6 * std::max(1.0, std::fabs(t));
    const double bend = (slope(t + h) - slope(t - h)) / (2.0 * h);
    if (!(bend > 0.0)) break;
    const double next = std::clamp(t - slope(t) / bend, lower, upper);
    if (!(distance(next) <= distance(t)) || next == t) break;
    t = next;
  }
  result = curve.evalPoint(t);
  return true;
}

bool KvGeSetInterval(KvGeCurve3d& curve, const KvGeInterval& interval) {
  switch (curve.type()) {
    case KvGe::kLineSeg3d: {
      if (!UsableInterval(interval)) return false;
      auto& segment = static_cast<KvGeLineSeg3d&>(curve);
      const KvGePoint3d start = segment.evalPoint(interval.lowerBound());
      const KvGePoint3d end = segment.evalPoint(interval.upperBound());
      segment.set(start, end);
      return true;
    }
    case KvGe::kCircArc3d:
      if (!ArcInterval(interval)) return false;
      static_cast<KvGeCircArc3d&>(curve).setAngles(
          interval.lowerBound(), std::min(interval.upperBound(), interval.lowerBound() + kGeTwoPi));
      return true;
    case KvGe::kEllipArc3d:
      if (!ArcInterval(interval)) return false;
      static_cast<KvGeEllipArc3d&>(curve).setAngles(
          interval.lowerBound(), std::min(interval.upperBound(), interval.lowerBound() + kGeTwoPi));
      return true;
    default:
      return false;
  }
}

double KvGeParamOnExtension(const KvGeCurve3d& curve, const KvGePoint3d& point, const KvGeTol& tol) {
  switch (curve.type()) {
    case KvGe::kLineSeg3d: {
      const auto& segment = static_cast<const KvGeLineSeg3d&>(curve);
      const KvGeVector3d d = segment.direction();
      const double squared = d.lengthSqrd();
      return squared > 0.0 ? (point - segment.startPoint()).dotProduct(d) / squared : 0.0;
    }
    case KvGe::kCircArc3d: {
      const auto& arc = static_cast<const KvGeCircArc3d&>(curve);
      const KvGeVector3d v = point - arc.center();
      const KvGeVector3d y = arc.normal().crossProduct(arc.refVec());
      return AngleNearInterval(v.dotProduct(arc.refVec()), v.dotProduct(y), arc.startAng(), arc.endAng());
    }
    case KvGe::kEllipArc3d: {
      const auto& arc = static_cast<const KvGeEllipArc3d&>(curve);
      if (!(arc.majorRadius() > 0.0) || !(arc.minorRadius() > 0.0)) return arc.startAng();
      const KvGeVector3d v = point - arc.center();
      return AngleNearInterval(v.dotProduct(arc.majorAxis()) / arc.majorRadius(),
                               v.dotProduct(arc.minorAxis()) / arc.minorRadius(), arc.startAng(), arc.endAng());
    }
    default:
      return curve.paramOf(point, tol);
  }
}
