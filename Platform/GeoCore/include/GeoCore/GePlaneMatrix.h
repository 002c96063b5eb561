// The plane-to-world and world-to-plane matrices of a normal or a plane, and the angle from one vector
// to another about a reference axis: templates over the value types, so the host's (AcGe) and the
// platform's (KvGe) names share them.
#pragma once

#include <GeoCore/GeMatrix3d.h>
#include <GeoCore/GePlane.h>
#include <GeoCore/GeVector3d.h>

#include <cmath>

namespace kvs::standin {

// The angle from v to w turning about the reference axis (counter-clockwise seen from its tip), in
// [0, 2pi); 0 when either vector is zero.
template <class Tag>
double GeAngleTo(const GeVector3d<Tag>& v, const GeVector3d<Tag>& w, const GeVector3d<Tag>& reference) {
  constexpr double kTwoPi = 6.283185307179586;
  const double angle = v.angleTo(w);
  if (angle == 0.0 || v.crossProduct(w).dotProduct(reference) >= 0.0) return angle;
  const double turned = kTwoPi - angle;
  return turned >= kTwoPi ? 0.0 : turned;
}

// The plane-to-world matrix of a normal (GeMatrix3d::planeToWorld, the arbitrary-axis rule).
template <class Tag>
GeMatrix3d<Tag> GePlaneToWorld(const GeVector3d<Tag>& normal) {
  return GeMatrix3d<Tag>::planeToWorld(normal);
}
// The same for a plane: its normal's axes at its point.
template <class Tag>
GeMatrix3d<Tag> GePlaneToWorld(const GePlane<Tag>& plane) {
  GeMatrix3d<Tag> matrix = GePlaneToWorld(plane.normal());
  const GePoint3d<Tag> origin = plane.pointOnPlane();
  for (unsigned r = 0; r < 3; ++r) matrix.entry[r][3] = origin[r];
  return matrix;
}
// The world-to-plane matrices: the inverses.
template <class Tag>
GeMatrix3d<Tag> GeWorldToPlane(const GeVector3d<Tag>& normal) {
  return GePlaneToWorld(normal).inverse();
}
template <class Tag>
GeMatrix3d<Tag> GeWorldToPlane(const GePlane<Tag>& plane) {
  return GePlaneToWorld(plane).inverse();
}

}  // namespace kvs::standin
