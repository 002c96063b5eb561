// The palette rows and their defaults.
#include "Palette/PaletteRows.h"

namespace {

IPropertySource* NoSource() { return nullptr; }
HWND NoWindow() { return nullptr; }

}  // namespace

constinit WiringRow<IPropertySource*()> CreatePropertySource(&NoSource);
constinit WiringRow<HWND()> ScaleBarWindow(&NoWindow);
