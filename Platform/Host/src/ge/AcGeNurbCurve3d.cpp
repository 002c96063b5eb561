// The host's 3D NURBS curve: transforming, the degenerate test and the distance to a point.
#include <Host/AcGeNurbCurve.h>

AcGeCurve3d& AcGeNurbCurve3d::transformBy(const AcGeMatrix3d& transform) {
  // Knots and weights stay: an affine map moves a rational curve through its control points.
  auto& value = kvsValueRef();
  for (AcGePoint3d& point : value.controlPointsRef()) point.transformBy(transform);
  for (AcGePoint3d& point : value.fitPointsRef()) point.transformBy(transform);
  value.startTangentRef().transformBy(transform);
  value.endTangentRef().transformBy(transform);
  return *this;
}

bool AcGeNurbCurve3d::isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol) const {
  const auto& points = kvsValue().controlPoints().empty() ? kvsValue().fitPoints() : kvsValue().controlPoints();
  bool collapsed = true;
  for (const AcGePoint3d& point : points) collapsed = collapsed && point.isEqualTo(points.front(), tol);
  degenerateType = collapsed ? AcGe::kPosition3d : type();
  return collapsed;
}

double AcGeNurbCurve3d::distanceTo(const AcGePoint3d& point, const AcGeTol&) const {
  return point.distanceTo(closestPointTo(point));
}
