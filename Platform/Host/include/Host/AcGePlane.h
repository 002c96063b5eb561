// The host's plane: a point on it and its unit normal. Entity intersections take one as their
// projection plane.
#pragma once

#include <Host/AcGe.h>

#include <cmath>

class AcGePlane {
 public:
  // The XY plane through the origin.
  AcGePlane() = default;
  // A zero or non-finite normal keeps the z axis.
  AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) : m_origin(origin) {
    const double length = normal.length();
    if (length > 0.0 && std::isfinite(length)) m_normal = normal / length;
  }

  AcGePoint3d pointOnPlane() const { return m_origin; }
  AcGeVector3d normal() const { return m_normal; }
  // The signed distance of the point from the plane along its normal.
  double signedDistanceTo(const AcGePoint3d& point) const { return (point - m_origin).dotProduct(m_normal); }

  static const AcGePlane kXYPlane;

 private:
  AcGePoint3d m_origin = AcGePoint3d::kOrigin;
  AcGeVector3d m_normal = AcGeVector3d::kZAxis;
};

inline const AcGePlane AcGePlane::kXYPlane{};
