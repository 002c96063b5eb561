// Takes a host dimension into the platform dimension's data record.
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDbDimensionExchange.h"

#include <Host/AcDbDimensions.h>

HRESULT KvDbDimension::get(IKvObject* pSink, AcDbDimension* pDim) {
  if (!pSink || !pDim) return E_INVALIDARG;
  return E_NOTIMPL;
}
