// The class rows and their defaults.
#include "Dimensions/DimensionClassRows.h"

#include "KVSHostGate/FakeHostClasses.h"

constinit WiringRow<void(const ACHAR*)> RegisterDimensionClass(&RegisterFakeHostClass);
constinit WiringRow<void(const ACHAR*)> DeleteDimensionClass(&DeleteFakeHostClass);
