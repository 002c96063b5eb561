// The marker's text exchanged between a host dimension and the platform dimension's record.
#include "KvDbDimensionExchange.h"

namespace kvdim {

void ReadDimensionMarker(const AcDbDimension*, const ExchangeParty&) {}

void WriteDimensionMarker(AcDbDimension*, const ExchangeParty&) {}

}  // namespace kvdim
