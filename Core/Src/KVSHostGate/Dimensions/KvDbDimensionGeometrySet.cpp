// The geometry of each host dimension class written from the platform dimension's record.
#include "Dimensions/KvDbDimensionExchange.h"

#include <Host/AcDbDimensions.h>

namespace kvdim {

HRESULT WriteDimensionGeometry(AcDbDimension* /*pDim*/, const ExchangeParty& /*party*/) { return E_NOTIMPL; }

}  // namespace kvdim
