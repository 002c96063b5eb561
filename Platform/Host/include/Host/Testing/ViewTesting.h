// Test control of the host's graphics views, display state and viewport exchange. Never included by
// the system's own code. Everything here is back to its default at the host reset: no graphics views,
// the identity pixel-to-world and display-to-world mappings, the default display colours, no pause, counts at 0.
#pragma once

#include <Host/AcGs.h>

namespace kvs::testing::host {

// The graphics view of the viewport number, made (with the defaults of AcGsView) when it has none.
// The view lives until removeGsView or the host reset.
KVS_HOST_API AcGsView& addGsView(int viewportNumber);
// The viewport number has no graphics view any more (nothing happens when it had none).
KVS_HOST_API void removeGsView(int viewportNumber);

// The device-to-world mapping of window 0 (device (x, y) is the point (x, y, 0) transformed by it).
KVS_HOST_API void setPixelToWorld(const AcGeMatrix3d& deviceToWorld);

// The display-to-world mapping acedTrans uses for display coordinates (code 2).
KVS_HOST_API void setDisplayToWorld(const AcGeMatrix3d& displayToWorld);

// The display colours acedGetCurrentColors answers (0x00BBGGRR).
KVS_HOST_API void setDisplayColors(DWORD modelBackground, DWORD layoutBackground);

// How often the live viewports were written into the viewport table and the table back into them.
struct ViewportWrites {
  int toTable = 0;
  int toViewports = 0;
};
KVS_HOST_API ViewportWrites viewportWrites();

// Display pauses and resumes so far, and the pauses still open.
struct DisplayPauses {
  int paused = 0;
  int resumed = 0;
  int open = 0;
};
KVS_HOST_API DisplayPauses displayPauses();

}  // namespace kvs::testing::host
