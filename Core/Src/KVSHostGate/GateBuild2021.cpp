// The 2021 deliverable's build values.
#include "IGate/GateBuild.h"

const int gGateMaintenanceRelease = 174;
const WCHAR* const gGateModuleFileName = u"kvsHostGate2021.dll";
const int gGateApiVersion = 0;
