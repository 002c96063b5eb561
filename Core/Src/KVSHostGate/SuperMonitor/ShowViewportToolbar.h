// The viewport toolbar a right click in paper space shows over a viewport.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

#include <Host/AcDb.h>

// Shows the toolbar for the viewport at the screen position, owned by the parent window, with the
// framework's resource handle switched to this module for the call; S_OK when it ended with OK,
// otherwise E_ABORT.
extern WiringRow<HRESULT(AcDbObjectId viewport, int screenX, int screenY, HWND parent)> ShowViewportToolbar;
