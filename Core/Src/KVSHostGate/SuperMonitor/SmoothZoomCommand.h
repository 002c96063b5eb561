// The double-click monitor's commands: "sm" switches the monitor, "zoom" zooms smoothly to the objects
// of the zoom target list.
#pragma once

#include <KVSTypes.h>
#include <KvsArray.h>

inline constexpr DWORD kToggleSuperMonitorFlags = 4;
inline constexpr DWORD kSmoothZoomFlags = 0;

// The objects "zoom" zooms to; empty while the module objects are not attached.
KvsArray<kvsWorkID>& ZoomTargetList();

// "sm": ToggleSuperMonitor (nothing while context flag bit 24 is set; else stops the monitor when it is
// on and starts it when it is off).
void ToggleSuperMonitorCommand(void* argument);
// "zoom": an animated zoom from the current view to the objects of the target list (41 window zooms),
// or to a format object at the target centre, or out to five times the object when the view already
// shows it. CMDECHO and AUTOSNAP are 0 meanwhile; the list is emptied.
void SmoothZoomCommand(void* argument);
