// The 2021 deliverable's build values.
#include "IGate/GateBuild.h"

#include <Host/AcDb.h>

const int gGateMaintenanceRelease = 174;
const WCHAR* const gGateModuleFileName = u"kvsHostGate2021.dll";
// Built against the host SDK of release 24.
const int gGateApiVersion = AcDbHostApplicationServices::kApiVersion;
