// The dimension adapter's factory row: the placeholder adapter's factory.
#include "Dimensions/KvDbDimensionRow.h"

#include "Dimensions/KvDbDimension.h"

constinit WiringRow<HRESULT(IKvObject**)> CreateKvDbDimension(&KvDbDimension::CreateInstance);
