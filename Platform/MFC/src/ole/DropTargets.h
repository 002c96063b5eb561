// The drop targets registered with windows, shared by the drag and the window maps.
#pragma once

#include <Windows/Types.h>

#include <vector>

class COleDropTarget;

namespace kvs::standin::mfc {

// Registered targets in registration order.
std::vector<COleDropTarget*>& DropTargets();
// A destroyed window's target is revoked.
void RevokeDropTargetsOf(HWND window);

}  // namespace kvs::standin::mfc
