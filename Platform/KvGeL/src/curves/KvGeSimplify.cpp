// A NURBS curve's simpler form: a segment from its control points, a circular arc from samples.
#include <KvGeL/KvGeSimplify.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Points sampled along the curve to check an arc: enough for a curve of a few spans.
constexpr int kArcSamples = 64;

// The distance of a point from the line through a point along a unit direction.
double DistanceFromLine(const KvGePoint3d& p, const KvGePoint3d& origin, const KvGeVector3d& unit) {
  const KvGeVector3d d = p - origin;
  return (d - unit * d.dotProduct(unit)).length();
}

KvGeCurve3d* SegmentOf(const KvGeNurbCurve3d& curve, const KvGePoint3d& start, const KvGePoint3d& end,
                       double tolerance) {
  if (start.distanceTo(end) <= tolerance) return nullptr;
  const KvGeVector3d unit = (end - start).normal();
  for (const KvGePoint3d& p : curve.controlPoints())
    if (DistanceFromLine(p, start, unit) > tolerance) return nullptr;
  // Control points on the line may still fold the curve back over itself: its points must run from
  // start to end without turning.
  std::vector<KvGePoint3d> samples;
  curve.samplePoints(kArcSamples, samples);
  double along = -tolerance;
  for (const KvGePoint3d& p : samples) {
    const double at = (p - start).dotProduct(unit);
    if (at < along - tolerance) return nullptr;
    along = std::max(along, at);
  }
  return new KvGeLineSeg3d(start, end);
}

// True when every sample lies within the tolerance of the circle (centre, unit normal, radius).
bool OnCircle(const std::vector<KvGePoint3d>& samples, const KvGePoint3d& center, const KvGeVector3d& normal,
              double radius, double tolerance) {
  for (const KvGePoint3d& p : samples) {
    const KvGeVector3d d = p - center;
    const double height = d.dotProduct(normal);
    const double across = (d - normal * height).length();
    if (std::fabs(height) > tolerance || std::fabs(across - radius) > tolerance) return false;
  }
  return true;
}

KvGeCurve3d* ArcOf(const std::vector<KvGePoint3d>& samples, bool closed, double tolerance) {
  const std::size_t n = samples.size();
  if (n < 4) return nullptr;
  KvGeCircArc3d arc;
  if (closed) {
    // A closed curve: the circle through three points a third of the way apart, run from the start.
    if (!arc.set(samples[0], samples[n / 3], samples[2 * n / 3])) return nullptr;
    if (!OnCircle(samples, arc.center(), arc.normal(), arc.radius(), tolerance)) return nullptr;
    // Turn the normal so the circle runs the curve's way (the second sample ahead of the first).
    KvGeVector3d normal = arc.normal();
    const KvGeVector3d ref = (samples[0] - arc.center()).normal();
    if (ref.crossProduct(samples[1] - samples[0]).dotProduct(normal) < 0.0) normal = -normal;
    return new KvGeCircArc3d(arc.center(), normal, ref, arc.radius(), 0.0, 2.0 * 3.14159265358979323846);
  }
  if (!arc.set(samples.front(), samples[n / 2], samples.back())) return nullptr;
  if (!OnCircle(samples, arc.center(), arc.normal(), arc.radius(), tolerance)) return nullptr;
  return new KvGeCircArc3d(arc);
}

}  // namespace

KvGeCurve3d* SimplifyNurb(const KvGeNurbCurve3d& curve, double tolerance) {
  if (!(tolerance > 0.0)) return nullptr;
  KvGePoint3d start, end;
  if (!curve.hasStartPoint(start) || !curve.hasEndPoint(end)) return nullptr;
  if (curve.numControlPoints() < 2) return nullptr;
  const KvGeTol tol = [&] {
    KvGeTol t;
    t.setEqualPoint(tolerance);
    t.setEqualVector(tolerance);
    return t;
  }();
  const bool closed = curve.isClosed(tol);
  if (!closed)
    if (KvGeCurve3d* segment = SegmentOf(curve, start, end, tolerance)) return segment;
  std::vector<KvGePoint3d> samples;
  curve.samplePoints(kArcSamples, samples);
  return ArcOf(samples, closed, tolerance);
}
