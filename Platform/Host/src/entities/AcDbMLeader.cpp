// The multileader's scale.
#include <Host/AcDbEntityClasses.h>

#include <cmath>

Acad::ErrorStatus AcDbMLeader::setScale(double scale) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!std::isfinite(scale) || scale <= 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_scale = scale;
  return Acad::eOk;
}
