// The centre, radius, normal and thickness that the circle and the arc keep at the head of their data
// records: the checks, setters and filing both classes apply to them. Data is any record with the
// members center, radius, normal and thickness.
#pragma once

#include "entities/EntitySupport.h"

namespace kvs::standin::host::circle {

// The constructor's values: a normal or radius the setters would refuse keeps the record's default.
template <class Data>
void Init(Data& data, const AcGePoint3d& center, const AcGeVector3d& normal, double radius) {
  data.center = center;
  if (UsableDirection(normal)) data.normal = normal.normal();
  if (PositiveLength(radius)) data.radius = radius;
}

template <class Data>
Acad::ErrorStatus SetCenter(AcDbObject& object, Data& data, const AcGePoint3d& center) {
  return SetIfValid(object, Finite(center), data.center, center);
}
template <class Data>
Acad::ErrorStatus SetRadius(AcDbObject& object, Data& data, double radius) {
  return SetIfValid(object, PositiveLength(radius), data.radius, radius);
}
// The normal is stored as a unit vector.
template <class Data>
Acad::ErrorStatus SetNormal(AcDbObject& object, Data& data, const AcGeVector3d& normal) {
  if (!UsableDirection(normal)) return Acad::eInvalidInput;
  return SetIfValid(object, true, data.normal, normal.normal());
}
template <class Data>
Acad::ErrorStatus SetThickness(AcDbObject& object, Data& data, double thickness) {
  return SetIfValid(object, Finite(thickness), data.thickness, thickness);
}

// The extents of the part of the circle from the angle start on through sweep (in (0, 2 pi]).
template <class Data>
AcDbExtents Extents(const Data& data, double start, double sweep) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(data.normal, xAxis, yAxis);
  AcDbExtents extents;
  AddEllipticExtents(extents, data.center, xAxis * data.radius, yAxis * data.radius, start, sweep);
  return extents;
}

// Filed in the order centre, radius, normal, thickness.
template <class Data>
void Write(AcDbDwgFiler& filer, const Data& data) {
  filer.writePoint3d(data.center);
  filer.writeDouble(data.radius);
  filer.writeVector3d(data.normal);
  filer.writeDouble(data.thickness);
}
template <class Data>
void Read(AcDbDwgFiler& filer, Data& data) {
  filer.readPoint3d(&data.center);
  filer.readDouble(&data.radius);
  filer.readVector3d(&data.normal);
  filer.readDouble(&data.thickness);
}

// Whether read values are ones the setters accept; when they are, the normal is made a unit vector.
template <class Data>
bool Accept(Data& data) {
  if (!Finite(data.center) || !PositiveLength(data.radius) || !UsableDirection(data.normal) ||
      !Finite(data.thickness))
    return false;
  data.normal = data.normal.normal();
  return true;
}

}  // namespace kvs::standin::host::circle
