// Pieces the entity transforms share: how a matrix moves a plane's normal, an angle in the plane, and
// the scale of a similarity.
#pragma once

#include "entities/EntitySupport.h"

#include <Host/AcGe.h>

#include <cmath>

namespace kvs::standin::host {

// The normal of the plane the matrix makes of the plane with this normal, oriented so that the images
// of the plane's axes keep their turn (a mirrored plane gets the opposite normal).
inline AcGeVector3d MovedNormal(const AcGeMatrix3d& xform, const AcGeVector3d& normal) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal, xAxis, yAxis);
  return (xform * xAxis).crossProduct(xform * yAxis).normal();
}

// The factor a uniformly scaled orthogonal matrix scales lengths by.
inline double ScaleOf(const AcGeMatrix3d& xform) { return (xform * AcGeVector3d::kXAxis).length(); }

// The angle, in the plane of the moved normal, of a direction given by its angle in the plane before
// the move.
inline double MovedAngle(const AcGeMatrix3d& xform, const AcGeVector3d& normal, const AcGeVector3d& movedNormal,
                         double angle) {
  AcGeVector3d xAxis, yAxis, newX, newY;
  PlaneAxes(normal, xAxis, yAxis);
  PlaneAxes(movedNormal, newX, newY);
  const AcGeVector3d moved = xform * (xAxis * std::cos(angle) + yAxis * std::sin(angle));
  return std::atan2(moved.dotProduct(newY), moved.dotProduct(newX));
}

// A point given in the coordinates of the plane with the normal (z along the normal), in world
// coordinates, and back.
inline AcGePoint3d FromPlane(const AcGeVector3d& normal, const AcGePoint3d& p) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal, xAxis, yAxis);
  return AcGePoint3d::kOrigin + xAxis * p.x + yAxis * p.y + normal.normal() * p.z;
}
inline AcGePoint3d ToPlane(const AcGeVector3d& normal, const AcGePoint3d& p) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal, xAxis, yAxis);
  const AcGeVector3d v = p - AcGePoint3d::kOrigin;
  return AcGePoint3d(v.dotProduct(xAxis), v.dotProduct(yAxis), v.dotProduct(normal.normal()));
}

}  // namespace kvs::standin::host
