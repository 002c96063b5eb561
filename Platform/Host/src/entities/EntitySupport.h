// Pieces the entity classes share: typed opens, value checks, plane axes and the filing of their data.
#pragma once

#include "db/ObjectAccess.h"
#include "db/ObjectFiling.h"

#include <Host/AcDb.h>

#include <cmath>
#include <functional>

namespace kvs::standin::host {

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a T.
template <class T>
Acad::ErrorStatus OpenTyped(T*& out, const AcDbObjectId& id, AcDb::OpenMode mode, bool openErased) {
  out = nullptr;
  if (ObjectAccess::CheckExists(id, true) == Acad::eOk && !T::cast(ObjectAccess::Stub(id)->object))
    return Acad::eNotThatKindOfClass;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = ObjectAccess::Open(object, id, mode, openErased);
  out = static_cast<T*>(object);
  return status;
}

// The live object behind an id, without opening it; null for a null, stale or purged id.
inline AcDbObject* Resident(const AcDbObjectId& id) {
  return ObjectAccess::CheckExists(id, true) == Acad::eOk ? ObjectAccess::Stub(id)->object : nullptr;
}

// A null id, or a record of the class in the entity's database (any database while it is not
// resident): what a style setter accepts.
inline bool NullOrRecordOf(const AcDbEntity& entity, const AcDbObjectId& id, AcRxClass* recordClass) {
  if (id.isNull()) return true;
  const AcDbObject* object = Resident(id);
  if (!object || !object->isKindOf(recordClass)) return false;
  return !entity.database() || object->database() == entity.database();
}

inline bool Finite(double value) { return std::isfinite(value); }
inline bool Finite(const AcGePoint3d& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }
inline bool Finite(const AcGeVector3d& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool PositiveLength(double value) { return Finite(value) && value > 0.0; }
// A finite vector that is not of zero length: it can be a normal or an axis.
inline bool UsableDirection(const AcGeVector3d& v) { return Finite(v) && !v.isZeroLength(); }

// Stores the value when it is valid, after the write check; eInvalidInput (nothing changed) otherwise.
template <class T>
Acad::ErrorStatus SetIfValid(AcDbObject& object, bool valid, T& field, const T& value) {
  if (!valid) return Acad::eInvalidInput;
  object.assertWriteEnabled();
  field = value;
  return Acad::eOk;
}

// The x and y axes of the plane with the normal (the arbitrary-axis rule).
inline void PlaneAxes(const AcGeVector3d& normal, AcGeVector3d& xAxis, AcGeVector3d& yAxis) {
  const AcGeVector3d n = normal.normal();
  const bool nearZ = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64;
  xAxis = (nearZ ? AcGeVector3d(0, 1, 0) : AcGeVector3d(0, 0, 1)).crossProduct(n).normal();
  yAxis = n.crossProduct(xAxis).normal();
}

// The point (x, y) of the plane of the normal at the elevation, in world coordinates.
inline AcGePoint3d PlaneToWorld(double x, double y, double elevation, const AcGeVector3d& normal) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal, xAxis, yAxis);
  return AcGePoint3d::kOrigin + xAxis * x + yAxis * y + normal.normal() * elevation;
}

// A filed normal the polyline and solid setters accept: finite and of any length above 0 (no tolerance,
// unlike UsableDirection).
inline bool UsableNormal(const AcGeVector3d& v) { return Finite(v) && v.length() > 0.0; }

// Adds the extreme points of centre + cos(t) u + sin(t) v for t from start to start + sweep
// (sweep in (0, 2 pi]): the two ends and every axis extreme inside.
void AddEllipticExtents(AcDbExtents& extents, const AcGePoint3d& center, const AcGeVector3d& u,
                        const AcGeVector3d& v, double start, double sweep);

// An elliptical arc given by its angles from the major axis, in the ellipse's parameters (the point at t
// is centre + cos(t) major + sin(t) minor): the start parameter and the sweep in (0, 2 pi]. Angles equal
// or a whole turn apart give the whole ellipse. On an ellipse that is not a circle, an angle and its
// parameter differ away from the axes.
void EllipseParameters(double startAngle, double endAngle, double ratio, double& start, double& sweep);

// A copy of the entity that is not resident, of its class: its data through a copy filer, without owner
// or extension dictionary. Null with the status when filing or the host heap fails.
AcDbEntity* FilerCopy(const AcDbEntity& original, Acad::ErrorStatus& status);

// Writes the class's data after the parent's part. Read: ReadAfterParent (ObjectFiling.h).
template <class Parent, class Own>
Acad::ErrorStatus WriteAfterParent(AcDbDwgFiler* filer, Parent&& parent, Own&& own) {
  if (Acad::ErrorStatus status = parent(); status != Acad::eOk) return status;
  own();
  return filer->filerStatus();
}

}  // namespace kvs::standin::host
