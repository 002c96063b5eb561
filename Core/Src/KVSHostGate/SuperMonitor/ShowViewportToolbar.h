// The viewport toolbar a right click in paper space shows over a viewport: a forward call whose body
// the viewport toolbar component supplies.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

#include <Host/AcDb.h>

// Shows the toolbar for the viewport at the screen position, owned by the parent window. The default
// reports its call to the debugger output and answers E_ABORT.
extern WiringRow<HRESULT(AcDbObjectId viewport, int screenX, int screenY, HWND parent)> ShowViewportToolbar;
