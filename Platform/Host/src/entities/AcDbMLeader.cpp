// The multileader's scale, the leader's DIMSCALE and arrowhead, and the feature control frame.
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbFiler.h>

#include "db/ObjectFiling.h"

#include <cmath>

Acad::ErrorStatus AcDbMLeader::setScale(double scale) {
  // A new object is its maker's to write; a resident one must be open for write.
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!std::isfinite(scale) || scale <= 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_scale = scale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::setDimscale(double scale) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!std::isfinite(scale) || scale < 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_dimscale = scale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::setDimldrblk(AcDbObjectId blockId) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_arrowBlock = blockId;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::enableArrowHead() {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_arrowHead = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::disableArrowHead() {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_arrowHead = false;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbCurve::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeDouble(m_dimscale);
  filer->writeHardPointerId(m_arrowBlock);
  filer->writeBool(m_arrowHead);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLeader::dwgInFields(AcDbDwgFiler* filer) {
  using namespace kvs::standin::host;
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    double scale = 1.0;
    AcDbObjectId arrowBlock;
    bool arrowHead = true;
    filer->readDouble(&scale);
    filer->readHardPointerId(&arrowBlock);
    filer->readBool(&arrowHead);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!std::isfinite(scale) || scale < 0.0) return Unreadable(*filer);
    m_dimscale = scale;
    m_arrowBlock = arrowBlock;
    m_arrowHead = arrowHead;
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbFcf::setLocation(const AcGePoint3d& location) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!std::isfinite(location.x) || !std::isfinite(location.y) || !std::isfinite(location.z))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  m_location = location;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFcf::setDimscale(double scale) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!std::isfinite(scale) || scale < 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_dimscale = scale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFcf::getGeomExtents(AcDbExtents& extents) const {
  extents = AcDbExtents(m_location, m_location);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFcf::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writePoint3d(m_location);
  filer->writeDouble(m_dimscale);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbFcf::dwgInFields(AcDbDwgFiler* filer) {
  using namespace kvs::standin::host;
  return ReadAfterParent(*this, *filer, [&] { return AcDbEntity::dwgInFields(filer); }, [&] {
    AcGePoint3d location;
    double scale = 1.0;
    filer->readPoint3d(&location);
    filer->readDouble(&scale);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!std::isfinite(location.x) || !std::isfinite(location.y) || !std::isfinite(location.z) ||
        !std::isfinite(scale) || scale < 0.0)
      return Unreadable(*filer);
    m_location = location;
    m_dimscale = scale;
    return Acad::eOk;
  });
}
