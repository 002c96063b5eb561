// The palette rows and their defaults: the module's property source, and no scale bar window.
#include "Palette/PaletteRows.h"

#include "PropManager2/CKvPropertySource.h"

#include <Host/AcOpm.h>
#include <Windows/Com.h>

namespace {

HWND NoWindow() { return nullptr; }

}  // namespace

constinit WiringRow<IPropertySource*()> CreatePropertySource(&CreateKvPropertySource);
constinit WiringRow<HWND()> ScaleBarWindow(&NoWindow);
bool gbScaleBarHiddenByBridge = false;
