// The module's property palette pieces that its entry sequence reaches: the per-instance property source
// and the scale bar window. Wiring rows until the palette component supplies them.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

struct IPropertySource;

// A new property source with one reference for the caller (null when none can be made): the module's
// CKvPropertySource.
extern WiringRow<IPropertySource*()> CreatePropertySource;
// The scale bar window; null when it does not exist (the default).
extern WiringRow<HWND()> ScaleBarWindow;
// Set when the event bridge hid the scale bar because fewer than two drawings were left; the next
// drawing created shows it again and clears the mark. False from load.
extern bool gbScaleBarHiddenByBridge;
