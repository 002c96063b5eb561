// The module's property palette pieces that its entry sequence reaches: the per-instance property source
// and the scale bar window. Wiring rows; tests replace them for a while.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

struct IPropertySource;

// A new property source with one reference for the caller (null when none can be made): the module's
// CKvPropertySource.
extern WiringRow<IPropertySource*()> CreatePropertySource;
// The scale bar's window (gScaleBar's); null until the first "Scale".
extern WiringRow<HWND()> ScaleBarWindow;
