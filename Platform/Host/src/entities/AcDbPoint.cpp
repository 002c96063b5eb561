// The point entity: position, normal, ECS rotation and thickness.
#include <Host/AcDbPoint.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbPoint, AcDbEntity, u"POINT")

AcDbPoint::AcDbPoint(const AcGePoint3d& position) {
  if (Finite(position)) m_data.position = position;
}

Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& position) {
  return SetIfValid(*this, Finite(position), m_data.position, position);
}

Acad::ErrorStatus AcDbPoint::setNormal(const AcGeVector3d& normal) {
  if (!UsableDirection(normal)) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.normal, normal.normal());
}

Acad::ErrorStatus AcDbPoint::setEcsRotation(double rotation) {
  return SetIfValid(*this, Finite(rotation), m_data.ecsRotation, rotation);
}

Acad::ErrorStatus AcDbPoint::setThickness(double thickness) {
  return SetIfValid(*this, Finite(thickness), m_data.thickness, thickness);
}

Acad::ErrorStatus AcDbPoint::getGeomExtents(AcDbExtents& extents) const {
  extents = AcDbExtents();
  extents.addPoint(m_data.position);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbEntity::dwgOutFields(filer); }, [&] {
    filer->writePoint3d(m_data.position);
    filer->writeVector3d(m_data.normal);
    filer->writeDouble(m_data.ecsRotation);
    filer->writeDouble(m_data.thickness);
  });
}

Acad::ErrorStatus AcDbPoint::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbEntity::dwgInFields(filer); }, [&] {
    Data data;
    filer->readPoint3d(&data.position);
    filer->readVector3d(&data.normal);
    filer->readDouble(&data.ecsRotation);
    filer->readDouble(&data.thickness);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!Finite(data.position) || !UsableDirection(data.normal) || !Finite(data.ecsRotation) ||
        !Finite(data.thickness))
      return Unreadable(*filer);
    data.normal = UnitAsFiled(data.normal);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbPoint::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbPoint*& point, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(point, id, mode, openErased);
}
