// The jogged radius dimension's filing (DWG and DXF) and the snapshot that puts its own data back.
#include "Dimensions/KvHugeRadius.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDbFiler.h>

#include <tuple>

namespace {

// The format of what follows the two points: 2 files the reference axis.
constexpr Adesk::Int32 kFormatWithAxis = 2;

}  // namespace

Acad::ErrorStatus KvHugeRadius::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  // The order from here on is the record's layout and must match dwgInFields: marker, override
  // centre, jog point, format, axis. The format goes before the axis so that the reader knows
  // whether one follows.
  filer->writeBool(true);
  filer->writePoint3d(m_overrideCenter);
  filer->writePoint3d(m_jogPoint);
  filer->writeInt32(kFormatWithAxis);
  filer->writeVector3d(m_referenceAxis);
  return filer->filerStatus();
}

Acad::ErrorStatus KvHugeRadius::dwgInFields(AcDbDwgFiler* filer) {
  // Taken before the entity's data is read, since that read already overwrites the object.
  const std::function<void()> restore = kvsFilingSnapshot();
  if (const Acad::ErrorStatus status = AcDbEntity::dwgInFields(filer); status != Acad::eOk) return status;
  bool flag = false;
  // The marker counts as 1 only if the read succeeded, the filer is still in order and the value
  // is true; a failed read and a stored false both give 0.
  const Adesk::Int32 marker = filer->readBool(&flag) == Acad::eOk && filer->filerStatus() == Acad::eOk && flag ? 1 : 0;
  if (marker != 1) {
    if (gpKvContext) gpKvContext->ReportUnreadableRecord(u"AcDbHRad", marker);
    if (restore) restore();
    return Acad::eRecordNotReadable;
  }
  AcGePoint3d center, jog;
  Adesk::Int32 format = 0;
  AcGeVector3d axis = AcGeVector3d::kXAxis;
  filer->readPoint3d(&center);
  filer->readPoint3d(&jog);
  filer->readInt32(&format);
  // With another format no vector is read and the axis stays the x axis.
  if (filer->filerStatus() == Acad::eOk && format == kFormatWithAxis) filer->readVector3d(&axis);
  if (const Acad::ErrorStatus status = filer->filerStatus(); status != Acad::eOk) {
    if (restore) restore();
    return status;
  }
  // Assigned only after the whole record has been read, and directly, since the setters would
  // shift the stored points to fit their limits.
  m_overrideCenter = center;
  m_jogPoint = jog;
  m_referenceAxis = axis;
  return Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbEntity::dxfOutFields(filer); status != Acad::eOk) return status;
  const AcRxClass* aClass = desc();
  filer->writeString(AcDb::kDxfSubclass, aClass && aClass->dxfName() ? aClass->dxfName() : u"");
  return filer->filerStatus();
}

// Refuses without reading, so the object keeps its values.
Acad::ErrorStatus KvHugeRadius::dxfInFields(AcDbDxfFiler*) { return Acad::eRecordNotReadable; }

std::function<void()> KvHugeRadius::kvsEntitySnapshot() {
  std::function<void()> base = AcDbRadialDimension::kvsEntitySnapshot();
  const auto saved = std::make_tuple(m_overrideCenter, m_jogPoint, m_referenceAxis);
  // The closure holds copies of the values but only a pointer to the object, so it must not
  // outlive it.
  return [this, base, saved] {
    if (base) base();
    std::tie(m_overrideCenter, m_jogPoint, m_referenceAxis) = saved;
  };
}
