// The values that differ between the deliverable builds of the gate module. Each deliverable defines
// them in its own small source; the gate's object library holds no definition, so a module or test
// binary that links none fails to link.
#pragma once

#include <Windows/Types.h>

// The maintenance release given to host classes the gate registers at run time.
extern const int gGateMaintenanceRelease;
// The module's file name.
extern const WCHAR* const gGateModuleFileName;
// What the module's host version query answers: the host SDK version it is built against.
extern const int gGateApiVersion;
