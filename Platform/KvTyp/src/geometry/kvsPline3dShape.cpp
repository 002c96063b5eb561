// The platform polyline's shape: the plane or line it lies in, its area and orientation, and its sample
// points within a deviation.
#include <KvTyp/KvTypGeometry.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/KvGeomData.h"

namespace {

// The area of the circular segment between a chord and its bulge arc, signed as the bulge.
double BulgeSegmentArea(const KvGePoint3d& p0, const KvGePoint3d& p1, double bulge) {
  if (bulge == 0.0) return 0.0;
  const double c = p0.distanceTo(p1);
  if (c == 0.0) return 0.0;
  const double sweep = 4.0 * std::atan(std::fabs(bulge));
  const double r = c / (2.0 * std::sin(sweep / 2.0));
  const double area = 0.5 * r * r * (sweep - std::sin(sweep));
  return bulge > 0.0 ? area : -area;
}

// The two unit axes of the plane with the normal.
void PlaneAxes(const KvGeVector3d& normal, KvGeVector3d& x, KvGeVector3d& y) {
  x = normal.perpVector().normal();
  y = normal.crossProduct(x).normal();
}

// The vertices, then 17 points along each curved segment.
std::vector<KvGePoint3d> ShapePoints(const kvsPline3d& pline) {
  std::vector<KvGePoint3d> points;
  for (int i = 0; i < pline.numVerts(); ++i) points.push_back(pline.vertexAt(i));
  std::vector<KvGePoint3d> samples;
  for (int i = 0; i < pline.numSegments(); ++i) {
    if (pline.segmentType(i) == kvsPline3d::kLineSeg) continue;
    std::unique_ptr<KvGeCurve3d> segment(pline.getSegmentCurve(i));
    segment->samplePoints(16, samples);
    points.insert(points.end(), samples.begin(), samples.end());
  }
  return points;
}

}  // namespace

bool kvsPline3d::isPlanar(KvGePoint3d& origin, KvGeVector3d& normal, double tol) const {
  const std::vector<KvGePoint3d> points = ShapePoints(*this);
  origin = points.empty() ? KvGePoint3d() : points.front();
  auto fits = [&](const KvGeVector3d& n) {
    for (const KvGePoint3d& p : points)
      if (std::fabs((p - origin).dotProduct(n)) > tol) return false;
    return true;
  };
  // The plane's normal: the polyline's when every point lies in its plane.
  const KvGeVector3d own = m_pData->normal;
  if (fits(own)) {
    normal = own;
    return true;
  }
  // Otherwise the plane through the point farthest from the origin (a) and the point farthest from the
  // line through both (b), found in two passes.
  auto farthest = [&](auto&& distance) {
    std::size_t best = 0;
    double bestDistance = -1.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double d = distance(points[i]);
      if (d > bestDistance) best = i, bestDistance = d;
    }
    return std::make_pair(best, bestDistance);
  };
  const auto [a, aDistance] = farthest([&](const KvGePoint3d& p) { return p.distanceTo(origin); });
  if (aDistance <= tol) {  // all points at one place: any plane holds them
    normal = own;
    return true;
  }
  const KvGeVector3d axis = (points[a] - origin).normal();
  auto offLine = [&](const KvGePoint3d& p) {
    const KvGeVector3d v = p - origin;
    return (v - axis * v.dotProduct(axis)).length();
  };
  const auto [b, bDistance] = farthest(offLine);
  if (bDistance <= tol) {
    // All points on one line: of the planes through it, the one nearest the polyline's own.
    KvGeVector3d n = own - axis * own.dotProduct(axis);
    normal = n.length() > tol ? n.normal() : axis.perpVector().normal();
    return true;
  }
  const KvGeVector3d n = axis.crossProduct(points[b] - origin).normal();
  if (!fits(n)) return false;
  normal = n.dotProduct(own) < 0.0 ? -n : n;
  return true;
}

double kvsPline3d::signedArea() const {
  const int n = numVerts();
  if (n < 2) return 0.0;
  KvGeVector3d x;
  KvGeVector3d y;
  PlaneAxes(m_pData->normal, x, y);
  const KvGePoint3d origin = vertexAt(0);
  auto cross = [&](const KvGePoint3d& a, const KvGePoint3d& b) {
    const KvGeVector3d va = a - origin;
    const KvGeVector3d vb = b - origin;
    return va.dotProduct(x) * vb.dotProduct(y) - va.dotProduct(y) * vb.dotProduct(x);
  };
  double twiceArea = 0.0;
  double arcs = 0.0;
  std::vector<KvGePoint3d> samples;
  for (int i = 0; i < n; ++i) {  // the closing segment counts as closed whatever the flag says
    const KvGePoint3d& p0 = m_pData->vertices[i].point;
    const KvGePoint3d& p1 = m_pData->vertices[(i + 1) % n].point;
    const std::int32_t kind = i < numSegments() ? segmentType(i) : kLineSeg;
    if (kind == kEllipSeg || kind == kSplineSeg) {
      std::unique_ptr<KvGeCurve3d> segment(getSegmentCurve(i));
      segment->samplePoints(64, samples);
      for (std::size_t k = 0; k + 1 < samples.size(); ++k) twiceArea += cross(samples[k], samples[k + 1]);
      continue;
    }
    twiceArea += cross(p0, p1);
    if (kind == kArcSeg) arcs += BulgeSegmentArea(p0, p1, m_pData->vertices[i].bulge);
  }
  // A positive bulge bulges to the right of the travel direction, outward for a counter-clockwise
  // loop: its segment adds to the area.
  return twiceArea / 2.0 + arcs;
}

bool kvsPline3d::getArea(double& area, double tol) const {
  KvGePoint3d origin;
  KvGeVector3d normal;
  if (numVerts() < 3 && !hasArcs()) return false;
  if (!isPlanar(origin, normal, tol)) return false;
  area = std::fabs(signedArea());
  return true;
}

bool kvsPline3d::isClockWise(double tol) const {
  (void)tol;
  return signedArea() < 0.0;
}

namespace {

// The distance from a point to the segment between two others.
double DistanceToChord(const KvGePoint3d& p, const KvGePoint3d& a, const KvGePoint3d& b) {
  const KvGeVector3d chord = b - a;
  const double lengthSqrd = chord.lengthSqrd();
  const double t = lengthSqrd > 0.0 ? std::clamp((p - a).dotProduct(chord) / lengthSqrd, 0.0, 1.0) : 0.0;
  return p.distanceTo(a + chord * t);
}

// The number of equal steps over [a, b] of a curved segment after which no step's midpoint lies farther
// than eps from its chord; 0 when more than `limit` steps would be needed. Steps double from one, so
// the search ends for every eps above 0.
int CurvedSteps(const KvGeCurve3d& segment, double lower, double length, double a, double b, double eps, int limit) {
  auto at = [&](double f) { return segment.evalPoint(lower + f * length); };
  for (int steps = 1; steps <= limit; steps *= 2) {
    bool fits = true;
    for (int k = 0; k < steps && fits; ++k) {
      const double f0 = a + (b - a) * k / steps;
      const double f1 = a + (b - a) * (k + 1) / steps;
      fits = DistanceToChord(at((f0 + f1) / 2.0), at(f0), at(f1)) <= eps;
    }
    if (fits) return steps;
  }
  return 0;
}

}  // namespace

bool kvsPline3d::getSamplePoints(double fromParam, double toParam, double approxEps, KvsArray<KvGePoint3d>& points,
                                 KvsArray<double>& params) const {
  points.RemoveAll();
  params.RemoveAll();
  // A deviation of 0 (or NaN) would subdivide for ever.
  if (!(approxEps > 0.0) || std::isnan(fromParam) || std::isnan(toParam)) return false;
  if (numVerts() == 0) return true;
  const int segments = numSegments();
  if (fromParam > toParam) std::swap(fromParam, toParam);
  fromParam = std::clamp(fromParam, 0.0, static_cast<double>(segments));
  toParam = std::clamp(toParam, 0.0, static_cast<double>(segments));
  auto add = [&](double param) {
    points.Add(evalPoint(param));
    params.Add(param);
  };
  add(fromParam);
  const int first = std::min(static_cast<int>(std::floor(fromParam)), std::max(segments - 1, 0));
  for (int i = first; i < segments && i < toParam; ++i) {
    const double a = std::max(fromParam, static_cast<double>(i)) - i;
    const double b = std::min(toParam, i + 1.0) - i;
    if (b <= a) continue;
    int steps = 1;
    if (segmentType(i) != kLineSeg) {
      std::unique_ptr<KvGeCurve3d> segment(getSegmentCurve(i));
      KvGeInterval range;
      segment->getInterval(range);
      steps = CurvedSteps(*segment, range.lowerBound(), range.length(), a, b, approxEps,
                          kMaxSamplePoints - points.GetSize());
    }
    if (steps == 0 || points.GetSize() + steps > kMaxSamplePoints) {
      points.RemoveAll();
      params.RemoveAll();
      return false;
    }
    for (int k = 1; k <= steps; ++k) add(i + a + (b - a) * k / steps);
  }
  return true;
}
