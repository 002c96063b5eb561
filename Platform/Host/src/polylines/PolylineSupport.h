// Shared pieces of the solid and polyline entities: the typed open, the plane frame of a normal and the
// checks their readers apply to filed values.
#pragma once

#include "db/ObjectAccess.h"

#include <Host/AcDb.h>
#include <Host/AcGe.h>

#include <cmath>

namespace kvs::standin::host {

// The typed open of a class: eNotThatKindOfClass (nothing left open) for an object of another class,
// otherwise as the plain open.
template <class T>
Acad::ErrorStatus OpenTyped(T*& out, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  out = nullptr;
  if (ObjectAccess::CheckExists(id, true) == Acad::eOk && !T::cast(ObjectAccess::Stub(id)->object))
    return Acad::eNotThatKindOfClass;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = ObjectAccess::Open(object, id, mode, openErased);
  out = static_cast<T*>(object);
  return status;
}

// The point (x, y) of the plane of the normal at the elevation, in world coordinates. The plane's axes
// follow the arbitrary-axis rule: x is world Y (near-vertical normals) or world Z crossed with the normal.
inline AcGePoint3d PlaneToWorld(double x, double y, double elevation, const AcGeVector3d& normal) {
  constexpr double kNearAxis = 1.0 / 64.0;
  const AcGeVector3d n = normal.normal();
  const AcGeVector3d& world =
      std::fabs(n.x) < kNearAxis && std::fabs(n.y) < kNearAxis ? AcGeVector3d::kYAxis : AcGeVector3d::kZAxis;
  const AcGeVector3d ax = world.crossProduct(n).normal();
  const AcGeVector3d ay = n.crossProduct(ax).normal();
  return AcGePoint3d::kOrigin + ax * x + ay * y + n * elevation;
}

// A filed normal the setters would accept: finite and not of zero length.
inline bool UsableNormal(const AcGeVector3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.length() > 0.0;
}

}  // namespace kvs::standin::host
