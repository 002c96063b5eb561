// The multileader's scale and the leader's DIMSCALE.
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

Acad::ErrorStatus AcDbLeader::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbCurve::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeDouble(m_dimscale);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLeader::dwgInFields(AcDbDwgFiler* filer) {
  using namespace kvs::standin::host;
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    double scale = 1.0;
    if (Acad::ErrorStatus status = filer->readDouble(&scale); status != Acad::eOk) return status;
    if (!std::isfinite(scale) || scale < 0.0) return Unreadable(*filer);
    m_dimscale = scale;
    return Acad::eOk;
  });
}
