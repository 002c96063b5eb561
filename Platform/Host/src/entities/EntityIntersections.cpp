// Intersections of lines, arcs, circles and lightweight-polyline segments, exact in 3D: each pair of
// edges meets where their carriers (infinite lines, whole circles) meet, kept where both edges, as
// extended, hold the point. Every other pair meets nowhere.
#include <Host/AcGePlane.h>

#include "entities/EntityEdges.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kvs::standin::host;
using edges::Edge;

namespace {

// Distances below this, relative to the size of the geometry (at least 1), count as zero.
constexpr double kRelativeTolerance = 1e-9;

double SizeOf(const Edge& e) {
  auto largest = [](const AcGePoint3d& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); };
  return e.curved ? largest(e.center) + e.radius : std::max(largest(e.start), largest(e.end));
}

using Points = std::vector<AcGePoint3d>;

// Two lines through a and b with directions u and v: their one common point, none when parallel or
// skew.
Points LineLine(const AcGePoint3d& a, const AcGeVector3d& u, const AcGePoint3d& b, const AcGeVector3d& v,
                double tol) {
  const double uu = u.dotProduct(u), uv = u.dotProduct(v), vv = v.dotProduct(v);
  const double denominator = uu * vv - uv * uv;
  if (denominator <= 1e-18 * uu * vv) return {};  // parallel
  const AcGeVector3d w = a - b;
  const double s = (uv * v.dotProduct(w) - vv * u.dotProduct(w)) / denominator;
  const double t = (uu * v.dotProduct(w) - uv * u.dotProduct(w)) / denominator;
  const AcGePoint3d p = a + u * s;
  if (p.distanceTo(b + v * t) > tol) return {};  // skew
  return {p};
}

// A line through a with direction u and the circle of the edge: none, a touching point, or two points
// in the line's direction.
Points LineCircle(const AcGePoint3d& a, const AcGeVector3d& u, const Edge& circle, double tol) {
  const AcGeVector3d& n = circle.normal;
  const AcGeVector3d direction = u.normal();
  const double across = direction.dotProduct(n);
  if (std::fabs(across) > 1e-12) {  // the line crosses the circle's plane once
    const AcGePoint3d p = a + direction * ((circle.center - a).dotProduct(n) / across);
    return std::fabs(p.distanceTo(circle.center) - circle.radius) <= tol ? Points{p} : Points{};
  }
  if (std::fabs((a - circle.center).dotProduct(n)) > tol) return {};  // parallel to the plane, off it
  const AcGePoint3d foot = a + direction * (circle.center - a).dotProduct(direction);
  const double h = foot.distanceTo(circle.center);
  if (std::fabs(h - circle.radius) <= tol) return {foot};
  if (h > circle.radius) return {};
  const double half = std::sqrt(circle.radius * circle.radius - h * h);
  return {foot - direction * half, foot + direction * half};
}

// The circles of two curved edges.
Points CircleCircle(const Edge& c1, const Edge& c2, double tol) {
  const AcGeVector3d axis = c1.normal.crossProduct(c2.normal);
  if (axis.length() > 1e-12) {
    // Planes that cross: the line they share meets the first circle; keep what is on the second.
    const double d1 = c1.normal.dotProduct(c1.center - AcGePoint3d::kOrigin);
    const double d2 = c2.normal.dotProduct(c2.center - AcGePoint3d::kOrigin);
    const double n12 = c1.normal.dotProduct(c2.normal);
    const AcGeVector3d offset =
        (c1.normal * (d1 - d2 * n12) + c2.normal * (d2 - d1 * n12)) / axis.dotProduct(axis);
    Points points;
    for (const AcGePoint3d& p : LineCircle(AcGePoint3d::kOrigin + offset, axis, c1, tol))
      if (std::fabs(p.distanceTo(c2.center) - c2.radius) <= tol) points.push_back(p);
    return points;
  }
  if (std::fabs((c2.center - c1.center).dotProduct(c1.normal)) > tol) return {};  // parallel planes
  const AcGeVector3d between = c2.center - c1.center;
  const double d = between.length();
  if (d <= tol) return {};  // concentric
  const double r1 = c1.radius, r2 = c2.radius;
  if (d > r1 + r2 + tol || d < std::fabs(r1 - r2) - tol) return {};
  const AcGeVector3d toward = between / d;
  const double along = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
  if (std::fabs(d - (r1 + r2)) <= tol || std::fabs(d - std::fabs(r1 - r2)) <= tol)
    return {c1.center + toward * (along >= 0 ? r1 : -r1)};  // touching
  const double half = std::sqrt(std::max(r1 * r1 - along * along, 0.0));
  const AcGeVector3d side = c1.normal.crossProduct(toward);
  const AcGePoint3d middle = c1.center + toward * along;
  return {middle - side * half, middle + side * half};
}

// Where the carriers of two edges meet.
Points Carriers(const Edge& e1, const Edge& e2, double tol) {
  if (!e1.curved && !e2.curved) return LineLine(e1.start, e1.end - e1.start, e2.start, e2.end - e2.start, tol);
  if (!e1.curved) return LineCircle(e1.start, e1.end - e1.start, e2, tol);
  if (!e2.curved) return LineCircle(e2.start, e2.end - e2.start, e1, tol);
  return CircleCircle(e1, e2, tol);
}

void CheckReadable(const AcDbEntity& entity) {
  if (entity.database()) entity.assertReadEnabled();
}

}  // namespace

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* entity, AcDb::Intersect intType,
                                            AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                            Adesk::GsMarker otherGsMarker) const {
  if (!entity) return Acad::eNullEntityPointer;
  if (intType < AcDb::kOnBothOperands || intType > AcDb::kExtendBoth) return Acad::eInvalidInput;
  CheckReadable(*this);
  CheckReadable(*entity);
  return subIntersectWith(entity, intType, points, thisGsMarker, otherGsMarker);
}

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* entity, AcDb::Intersect intType,
                                            const AcGePlane& projPlane, AcGePoint3dArray& points,
                                            Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const {
  if (!entity) return Acad::eNullEntityPointer;
  if (intType < AcDb::kOnBothOperands || intType > AcDb::kExtendBoth) return Acad::eInvalidInput;
  CheckReadable(*this);
  CheckReadable(*entity);
  return subIntersectWith(entity, intType, projPlane, points, thisGsMarker, otherGsMarker);
}

Acad::ErrorStatus AcDbEntity::subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType,
                                               AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                               Adesk::GsMarker otherGsMarker) const {
  const bool extendThis = intType == AcDb::kExtendThis || intType == AcDb::kExtendBoth;
  const bool extendOther = intType == AcDb::kExtendArg || intType == AcDb::kExtendBoth;
  const std::vector<Edge> mine = edges::EdgesOf(*this, thisGsMarker, extendThis);
  const std::vector<Edge> theirs = edges::EdgesOf(*entity, otherGsMarker, extendOther);
  Points found;
  for (const Edge& e1 : mine) {
    for (const Edge& e2 : theirs) {
      const double tol = kRelativeTolerance * std::max({1.0, SizeOf(e1), SizeOf(e2)});
      for (const AcGePoint3d& p : Carriers(e1, e2, tol)) {
        if (!e1.Holds(p, tol) || !e2.Holds(p, tol)) continue;
        // A point two segment pairs share (a vertex) is given once.
        if (std::none_of(found.begin(), found.end(), [&](const AcGePoint3d& q) { return q.distanceTo(p) <= tol; }))
          found.push_back(p);
      }
    }
  }
  for (const AcGePoint3d& p : found) points.append(p);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType, const AcGePlane&,
                                               AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                               Adesk::GsMarker otherGsMarker) const {
  return subIntersectWith(entity, intType, points, thisGsMarker, otherGsMarker);
}
