// The 2D solid: corners, thickness and normal, its drawing, filing and typed open.
#include <Host/AcDbSolid.h>
#include <Host/AcGi.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <Host/AcDbFiler.h>

#include <cmath>

using kvs::standin::host::OpenTyped;
using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::Unreadable;
using kvs::standin::host::UsableNormal;

KVS_HOST_DEFINE_CLASS(AcDbSolid, AcDbEntity, u"SOLID")

AcDbSolid::AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2)
    : AcDbSolid(p0, p1, p2, p2) {}

AcDbSolid::AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3) {
  m_data.corners[0] = p0;
  m_data.corners[1] = p1;
  m_data.corners[2] = p2;
  m_data.corners[3] = p3;
}

Acad::ErrorStatus AcDbSolid::getPointAt(Adesk::UInt16 index, AcGePoint3d& point) const {
  if (index > 3) return Acad::eInvalidInput;
  point = m_data.corners[index];
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::setPointAt(Adesk::UInt16 index, const AcGePoint3d& point) {
  if (!kvs::standin::host::Finite(point)) return Acad::eInvalidInput;
  if (index > 3) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.corners[index] = point;
  return Acad::eOk;
}

double AcDbSolid::thickness() const { return m_data.thickness; }

Acad::ErrorStatus AcDbSolid::setThickness(double thickness) {
  if (!std::isfinite(thickness)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.thickness = thickness;
  return Acad::eOk;
}

AcGeVector3d AcDbSolid::normal() const { return m_data.normal; }

Acad::ErrorStatus AcDbSolid::setNormal(const AcGeVector3d& normal) {
  if (!UsableNormal(normal)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.normal = normal.normal();
  return Acad::eOk;
}

// A filled shell of one face. The corners come in pairs across the shape, so the outline runs 0, 1,
// 3, 2; a fourth corner equal to the third leaves the triangle 0, 1, 2.
Adesk::Boolean AcDbSolid::subWorldDraw(AcGiWorldDraw* draw) {
  const AcGePoint3d* corners = m_data.corners;
  const bool triangle = corners[3] == corners[2];
  const Adesk::Int32 quad[] = {4, 0, 1, 3, 2};
  const Adesk::Int32 three[] = {3, 0, 1, 2};
  draw->subEntityTraits().setFillType(kAcGiFillAlways);
  draw->geometry().shell(triangle ? 3 : 4, corners, triangle ? 4 : 5, triangle ? three : quad);
  draw->subEntityTraits().setFillType(kAcGiFillNever);
  return Adesk::kTrue;
}

Acad::ErrorStatus AcDbSolid::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  for (const AcGePoint3d& corner : m_data.corners) filer->writePoint3d(corner);
  filer->writeDouble(m_data.thickness);
  filer->writeVector3d(m_data.normal);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSolid::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbEntity::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    Data data;
    for (AcGePoint3d& corner : data.corners) filer->readPoint3d(&corner);
    filer->readDouble(&data.thickness);
    filer->readVector3d(&data.normal);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!UsableNormal(data.normal)) return Unreadable(*filer);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbSolid::kvsEntitySnapshot() {
  return [this, data = m_data]() {
    m_data = data;
  };
}

Acad::ErrorStatus acdbOpenObject(AcDbSolid*& solid, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(solid, id, mode, openErased);
}
