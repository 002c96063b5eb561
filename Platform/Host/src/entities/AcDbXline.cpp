// The construction line and the ray: base point and unit direction.
#include <Host/AcDbXline.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbXline, AcDbCurve, u"XLINE")
KVS_HOST_DEFINE_CLASS(AcDbRay, AcDbCurve, u"RAY")

namespace {

// The two classes keep the same data and file it alike.
void WriteLine(AcDbDwgFiler& filer, const AcGePoint3d& basePoint, const AcGeVector3d& unitDir) {
  filer.writePoint3d(basePoint);
  filer.writeVector3d(unitDir);
}

Acad::ErrorStatus ReadLine(AcDbDwgFiler& filer, AcGePoint3d& basePoint, AcGeVector3d& unitDir) {
  AcGePoint3d point;
  AcGeVector3d direction;
  filer.readPoint3d(&point);
  filer.readVector3d(&direction);
  if (filer.filerStatus() != Acad::eOk) return filer.filerStatus();
  if (!Finite(point) || !UsableDirection(direction)) return Unreadable(filer);
  basePoint = point;
  unitDir = direction.normal();
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbXline::setBasePoint(const AcGePoint3d& point) {
  return SetIfValid(*this, Finite(point), m_data.basePoint, point);
}

Acad::ErrorStatus AcDbXline::setUnitDir(const AcGeVector3d& direction) {
  if (!UsableDirection(direction)) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.unitDir, direction.normal());
}

Acad::ErrorStatus AcDbXline::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); },
                          [&] { WriteLine(*filer, m_data.basePoint, m_data.unitDir); });
}

Acad::ErrorStatus AcDbXline::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); },
                         [&] { return ReadLine(*filer, m_data.basePoint, m_data.unitDir); });
}

std::function<void()> AcDbXline::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus AcDbRay::setBasePoint(const AcGePoint3d& point) {
  return SetIfValid(*this, Finite(point), m_data.basePoint, point);
}

Acad::ErrorStatus AcDbRay::setUnitDir(const AcGeVector3d& direction) {
  if (!UsableDirection(direction)) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.unitDir, direction.normal());
}

Acad::ErrorStatus AcDbRay::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); },
                          [&] { WriteLine(*filer, m_data.basePoint, m_data.unitDir); });
}

Acad::ErrorStatus AcDbRay::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); },
                         [&] { return ReadLine(*filer, m_data.basePoint, m_data.unitDir); });
}

std::function<void()> AcDbRay::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbXline*& xline, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(xline, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenObject(AcDbRay*& ray, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(ray, id, mode, openErased);
}
