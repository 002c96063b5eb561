// The demo tool window of kvsplatform, put into a palette through the gate's tab manager, so that the
// gate's palette commands have a palette to work on in the host run.
#pragma once

#include <Windows/Types.h>

namespace kvs::standin::platform {

// The palette's name.
inline constexpr const char16_t* kDemoPaletteName = u"KvsDemo";

// Makes the tool window and adds it as the palette kDemoPaletteName (native gate slot 15, AddTab); the
// tab manager's answer, E_FAIL when there is no tab manager or no window.
HRESULT AddDemoPalette();
// Destroys the tool window; called after KVSUnInit, which takes the palettes away.
void DestroyDemoPalette();

}  // namespace kvs::standin::platform
