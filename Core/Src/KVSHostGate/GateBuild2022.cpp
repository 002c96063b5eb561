// The 2022 deliverable's build values.
#include "IGate/GateBuild.h"

#include <Host/AcDb.h>

const int gGateMaintenanceRelease = 197;
const WCHAR* const gGateModuleFileName = u"kvsHostGate2022.dll";
// Built against the host SDK of the 2022 release.
const int gGateApiVersion = AcDbHostApplicationServices::kApiVersion2022;
