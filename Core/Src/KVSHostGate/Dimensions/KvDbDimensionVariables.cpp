// The dimension variables exchanged between a host dimension and the platform dimension's record.
#include "Dimensions/KvDbDimensionExchange.h"

#include <Host/AcDbDimensions.h>

namespace kvdim {

void ReadDimensionVariables(const AcDbDimension* /*pDim*/, const ExchangeParty& /*party*/) {}

void WriteDimensionVariables(AcDbDimension* /*pDim*/, const ExchangeParty& /*party*/) {}

void WriteDimensionFactors(AcDbDimension* /*pDim*/, const ExchangeParty& /*party*/) {}

}  // namespace kvdim
