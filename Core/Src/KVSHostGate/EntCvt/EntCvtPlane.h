// The host's plane frame of a normal (its entities keep 2D data and angles in it) and the class tests
// the conversions share.
#pragma once

#include <Host/AcGe.h>

#include <cmath>

namespace kvs::gate {

// The x and y axes of the plane with the normal, by the host's arbitrary-axis rule.
inline void PlaneAxes(const AcGeVector3d& normal, AcGeVector3d& xAxis, AcGeVector3d& yAxis) {
  const AcGeVector3d n = normal.normal();
  const bool nearZ = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64;
  xAxis = (nearZ ? AcGeVector3d(0, 1, 0) : AcGeVector3d(0, 0, 1)).crossProduct(n).normal();
  yAxis = n.crossProduct(xAxis).normal();
}

// The angle of a vector in the plane frame of the normal.
inline double AngleInPlane(const AcGeVector3d& v, const AcGeVector3d& normal) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal, xAxis, yAxis);
  return std::atan2(v.dotProduct(yAxis), v.dotProduct(xAxis));
}

// The plane frame's x axis: the host's angle 0 in the plane of the normal.
inline AcGeVector3d PlaneXAxis(const AcGeVector3d& normal) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal, xAxis, yAxis);
  return xAxis;
}

}  // namespace kvs::gate
