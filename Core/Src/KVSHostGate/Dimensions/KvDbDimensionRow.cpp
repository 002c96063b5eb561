// The dimension adapter's factory row: the adapter's own factory.
#include "Dimensions/KvDbDimensionRow.h"

#include "Dimensions/KvDbDimension.h"

constinit WiringRow<HRESULT(IKvObject**)> CreateKvDbDimension(&KvDbDimension::CreateInstance);
