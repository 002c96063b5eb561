// The line entity (and the curve base class): end points, thickness, normal.
#include <Host/AcDbCurves.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbCurve, AcDbEntity)
KVS_HOST_DEFINE_CLASS(AcDbLine, AcDbCurve, u"LINE")

AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) {
  m_data.start = start;
  m_data.end = end;
}

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& point) {
  if (!Finite(point)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.start = point;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& point) {
  if (!Finite(point)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.end = point;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::setThickness(double thickness) {
  if (!Finite(thickness)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.thickness = thickness;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& normal) {
  if (!UsableDirection(normal)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.normal = normal.normal();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& extents) const {
  extents = AcDbExtents();
  extents.addPoint(m_data.start);
  extents.addPoint(m_data.end);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); }, [&] {
    filer->writePoint3d(m_data.start);
    filer->writePoint3d(m_data.end);
    filer->writeDouble(m_data.thickness);
    filer->writeVector3d(m_data.normal);
  });
}

Acad::ErrorStatus AcDbLine::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    Data data;
    filer->readPoint3d(&data.start);
    filer->readPoint3d(&data.end);
    filer->readDouble(&data.thickness);
    filer->readVector3d(&data.normal);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!Finite(data.start) || !Finite(data.end) || !Finite(data.thickness) || !UsableDirection(data.normal))
      return Unreadable(*filer);
    data.normal = UnitAsFiled(data.normal);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbLine::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbCurve*& curve, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(curve, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenObject(AcDbLine*& line, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(line, id, mode, openErased);
}
