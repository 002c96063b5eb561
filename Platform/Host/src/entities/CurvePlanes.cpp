// The planes of the curves: a line lies along one line, arcs, circles and ellipses in the plane of their
// normal, a spline in the plane its points span, when they span one.
#include <Host/AcDbCurves.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "entities/EntitySupport.h"

namespace {

// The planarity of a point set: along one line, in one plane (within 1e-9 of the points' extent), or
// neither; plane is the one they span (or a plane through their line).
AcDb::Planarity PlaneOfPoints(const std::vector<AcGePoint3d>& points, AcGePlane& plane) {
  const AcGePoint3d first = points.empty() ? AcGePoint3d::kOrigin : points.front();
  AcGePoint3d far = first;
  for (const AcGePoint3d& p : points)
    if (p.distanceTo(first) > far.distanceTo(first)) far = p;
  const double extent = far.distanceTo(first);
  const double tol = 1e-9 * std::max(1.0, extent);
  if (extent <= tol) {
    plane = AcGePlane(first, AcGeVector3d::kZAxis);
    return AcDb::kLinear;
  }
  const AcGeVector3d along = (far - first) / extent;
  AcGeVector3d across;
  for (const AcGePoint3d& p : points) {
    const AcGeVector3d offset = p - first;
    const AcGeVector3d off = offset - along * offset.dotProduct(along);
    if (off.length() > across.length()) across = off;
  }
  if (across.length() <= tol) {
    plane = AcGePlane(first, along.perpVector());
    return AcDb::kLinear;
  }
  plane = AcGePlane(first, along.crossProduct(across));
  for (const AcGePoint3d& p : points)
    if (plane.distanceTo(p) > tol) return AcDb::kNonPlanar;
  return AcDb::kPlanar;
}

Acad::ErrorStatus Planar(const AcGePoint3d& origin, const AcGeVector3d& normal, AcGePlane& plane,
                         AcDb::Planarity& planarity) {
  plane = AcGePlane(origin, normal);
  planarity = AcDb::kPlanar;
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbCurve::getPlane(AcGePlane&, AcDb::Planarity&) const { return Acad::eNotApplicable; }

bool AcDbCurve::isPlanar() const {
  AcGePlane plane;
  AcDb::Planarity planarity = AcDb::kNonPlanar;
  return getPlane(plane, planarity) == Acad::eOk && planarity != AcDb::kNonPlanar;
}

Acad::ErrorStatus AcDbLine::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
  assertReadEnabled();
  const AcGeVector3d along = m_data.end - m_data.start;
  // The line's normal when it stands across the line, else any plane through the line.
  const bool across = along.isZeroLength() || std::fabs(along.normal().dotProduct(m_data.normal)) < 1e-9;
  plane = AcGePlane(m_data.start, across ? m_data.normal : along.perpVector());
  planarity = AcDb::kLinear;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
  assertReadEnabled();
  return Planar(m_data.center, m_data.normal, plane, planarity);
}

Acad::ErrorStatus AcDbCircle::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
  assertReadEnabled();
  return Planar(m_data.center, m_data.normal, plane, planarity);
}

Acad::ErrorStatus AcDbEllipse::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
  assertReadEnabled();
  return Planar(m_data.center, m_data.normal, plane, planarity);
}

Acad::ErrorStatus AcDbSpline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
  assertReadEnabled();
  const std::vector<AcGePoint3d>& points = m_data.fit ? m_data.curve.fitPoints() : m_data.curve.controlPoints();
  if (points.empty()) return Acad::eNotApplicable;
  planarity = PlaneOfPoints(points, plane);
  return Acad::eOk;
}
