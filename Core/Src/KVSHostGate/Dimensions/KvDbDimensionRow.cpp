// The dimension adapter's factory row.
#include "Dimensions/KvDbDimensionRow.h"

#include "GateObjects/EntityFactoryRows.h"

constinit WiringRow<HRESULT(IKvObject**)> CreateKvDbDimension(&FactoryNotBuilt);
