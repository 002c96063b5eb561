// The palette rows and their defaults: the module's property source and the scale bar's window.
#include "Palette/PaletteRows.h"

#include "PropManager2/CKvPropertySource.h"
#include "ScaleDlg/CScaleCB.h"

#include <Host/AcOpm.h>
#include <Windows/Com.h>

namespace {

HWND BarWindow() { return gScaleBar ? gScaleBar->GetSafeHwnd() : nullptr; }

}  // namespace

constinit WiringRow<IPropertySource*()> CreatePropertySource(&CreateKvPropertySource);
constinit WiringRow<HWND()> ScaleBarWindow(&BarWindow);
