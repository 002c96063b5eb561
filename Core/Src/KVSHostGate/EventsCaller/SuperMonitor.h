// The double-click monitor: the mouse hook and input point monitor that catch a double click on a
// platform object. Its start and stop are wiring rows; the default keeps only the on/off mark.
#pragma once

#include "KVSHostGate/WiringRow.h"

class AcApDocument;

// Installs the hook and the current drawing's monitor and marks the monitor on; answers 1.
extern WiringRow<int()> StartSuperMonitor;
// Removes them and marks the monitor off; answers 1.
extern WiringRow<int()> StopSuperMonitor;
// True while the monitor is on.
extern WiringRow<bool()> IsSuperMonitorOn;
// Nothing while context flag bit 24 is set; otherwise stops the monitor when it is on and starts it when
// it is off (also the handler of "sm").
extern WiringRow<void()> ToggleSuperMonitor;
// Adds the monitor to the document's input point monitors (the event bridge, for each drawing created or
// activated); the default does nothing.
extern WiringRow<void(AcApDocument*)> AttachSuperMonitorToDocument;
// Takes the monitor out of the document's input point monitors (a drawing about to be destroyed); the
// default does nothing.
extern WiringRow<void(AcApDocument*)> DetachSuperMonitorFromDocument;
// Arms (true) or disarms the monitor's click handling; nothing while context flag bit 24 is set. The
// default keeps only the armed mark.
extern WiringRow<void(bool)> ArmSuperMonitor;
// The armed mark the default keeps (false from load).
extern WiringRow<bool()> IsSuperMonitorArmed;
