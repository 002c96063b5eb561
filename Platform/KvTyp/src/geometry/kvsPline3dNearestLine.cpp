// The polyline segment nearest to a view line, and the circular arc of a bulge between two vertices.
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypHits.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The point moved along the line's direction onto the plane through the line's point across it, so
// that distances in that plane are distances across the line.
KvGePoint3d AcrossLine(const KvGePoint3d& point, const KvGePoint3d& origin, const KvGeVector3d& unit) {
  return point - unit * (point - origin).dotProduct(unit);
}

// The distance from origin to the segment a-b.
double DistanceToSegment(const KvGePoint3d& origin, const KvGePoint3d& a, const KvGePoint3d& b) {
  const KvGeVector3d d = b - a;
  const double t = d.isZeroLength() ? 0.0 : std::clamp((origin - a).dotProduct(d) / d.lengthSqrd(), 0.0, 1.0);
  return origin.distanceTo(a + d * t);
}

}  // namespace

int kvsPline3d::getNearestSegment(const KvGeLine3d& line, double tol) const {
  if (line.direction().isZeroLength()) return -1;
  const KvGeVector3d unit = line.direction().normal();
  const KvGePoint3d& origin = line.pointOnLine();
  int best = -1;
  double bestDistance = std::numeric_limits<double>::max();
  std::vector<KvGePoint3d> samples;
  for (int i = 0; i < numSegments(); ++i) {
    std::unique_ptr<KvGeCurve3d> segment(getSegmentCurve(i));
    if (!segment) continue;
    segment->samplePoints(segment->type() == KvGe::kLineSeg3d ? 1 : 64, samples);
    double distance = std::numeric_limits<double>::max();
    for (std::size_t k = 0; k + 1 < samples.size(); ++k)
      distance = std::min(distance, DistanceToSegment(origin, AcrossLine(samples[k], origin, unit),
                                                      AcrossLine(samples[k + 1], origin, unit)));
    if (samples.size() == 1) distance = origin.distanceTo(AcrossLine(samples[0], origin, unit));
    if (distance < bestDistance - tol) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

bool KVSGeomMakeArc(const KvGePoint3d& start, const KvGePoint3d& end, double bulge, KvGeCircArc3d& arc,
                    const KvGeVector3d& normal) {
  if (bulge == 0.0 || !std::isfinite(bulge) || normal.isZeroLength()) return false;
  const double chord = start.distanceTo(end);
  if (chord <= 0.0) return false;
  const KvGeVector3d n = normal.normal();
  const KvGeVector3d u = (end - start) / chord;
  const KvGeVector3d left = n.crossProduct(u);
  const double sign = bulge > 0.0 ? 1.0 : -1.0;
  const double radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  const double sagitta = std::fabs(bulge) * chord / 2.0;
  const KvGePoint3d middle = start + (end - start) * 0.5;
  const KvGePoint3d center = middle + left * (sign * (radius - sagitta));
  // A clockwise arc is the counter-clockwise one about the reversed normal.
  arc.set(center, n * sign, start - center, radius, 0.0, 4.0 * std::atan(std::fabs(bulge)));
  return true;
}
