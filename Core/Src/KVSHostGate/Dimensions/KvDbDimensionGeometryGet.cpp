// The geometry of each host dimension class read into the record.
#include "Dimensions/KvDbDimensionExchange.h"

#include <Host/AcDbDimensions.h>

namespace kvdim {

HRESULT ReadDimensionGeometry(const AcDbDimension* /*pDim*/, const ExchangeParty& /*party*/) { return E_NOTIMPL; }

}  // namespace kvdim
