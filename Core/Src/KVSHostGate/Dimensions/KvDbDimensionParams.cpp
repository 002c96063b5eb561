// The adapter's geometry parameters: arrowheads and dimension pieces.
#include "Dimensions/KvDbDimension.h"

HRESULT KvDbDimension::getParamAtPoint(const KvGePoint3d& /*point*/, KvGeometryParam& /*param*/) { return E_NOTIMPL; }

HRESULT KvDbDimension::getPointAtParam(const KvGeometryParam& /*param*/, KvGePoint3d& /*point*/,
                                       KvsEntityGeometry* geometry) {
  if (geometry) geometry->setNull();
  return E_NOTIMPL;
}
