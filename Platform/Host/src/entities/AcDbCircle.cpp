// The circle entity: centre, radius, normal, thickness.
#include <Host/AcDbCurves.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <numbers>

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbCircle, AcDbCurve, u"CIRCLE")

AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius) {
  m_data.center = center;
  if (UsableDirection(normal)) m_data.normal = normal.normal();
  if (PositiveLength(radius)) m_data.radius = radius;
}

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& center) {
  if (!Finite(center)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.center = center;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::setRadius(double radius) {
  if (!PositiveLength(radius)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.radius = radius;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& normal) {
  if (!UsableDirection(normal)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.normal = normal.normal();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::setThickness(double thickness) {
  if (!Finite(thickness)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.thickness = thickness;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& extents) const {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_data.normal, xAxis, yAxis);
  extents = AcDbExtents();
  AddEllipticExtents(extents, m_data.center, xAxis * m_data.radius, yAxis * m_data.radius, 0.0,
                     2 * std::numbers::pi);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); }, [&] {
    filer->writePoint3d(m_data.center);
    filer->writeDouble(m_data.radius);
    filer->writeVector3d(m_data.normal);
    filer->writeDouble(m_data.thickness);
  });
}

Acad::ErrorStatus AcDbCircle::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    Data data;
    filer->readPoint3d(&data.center);
    filer->readDouble(&data.radius);
    filer->readVector3d(&data.normal);
    filer->readDouble(&data.thickness);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!Finite(data.center) || !PositiveLength(data.radius) || !UsableDirection(data.normal) ||
        !Finite(data.thickness))
      return Unreadable(*filer);
    data.normal = data.normal.normal();
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbCircle::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbCircle*& circle, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(circle, id, mode, openErased);
}
