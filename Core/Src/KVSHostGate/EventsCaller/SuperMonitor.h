// The double-click monitor: the mouse hook and input point monitor that catch a double click on a
// platform object. Its start and stop are wiring rows; the default keeps only the on/off mark.
#pragma once

#include "KVSHostGate/WiringRow.h"

// Installs the hook and the current drawing's monitor and marks the monitor on; answers 1.
extern WiringRow<int()> StartSuperMonitor;
// Removes them and marks the monitor off; answers 1.
extern WiringRow<int()> StopSuperMonitor;
// True while the monitor is on.
extern WiringRow<bool()> IsSuperMonitorOn;
// Nothing while context flag bit 24 is set; otherwise stops the monitor when it is on and starts it when
// it is off (also the handler of "sm").
extern WiringRow<void()> ToggleSuperMonitor;
