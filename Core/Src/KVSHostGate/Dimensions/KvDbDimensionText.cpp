// The dimension text exchanged between a host dimension and the platform dimension's record, and the
// parses of the value and fit texts.
#include "KvDbDimensionExchange.h"

namespace kvdim {

void ReadDimensionText(const AcDbDimension*, const ExchangeParty&) {}

void WriteDimensionText(AcDbDimension*, const ExchangeParty&) {}

bool ParseDimensionValue(const KvsStringW&, wchar_t, double& value) {
  value = 0.0;
  return false;
}

bool ParseFitText(const KvsStringW&, KvsStringW&, std::int32_t&) { return false; }

}  // namespace kvdim
