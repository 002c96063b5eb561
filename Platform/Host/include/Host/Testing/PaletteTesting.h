// Test control of the host's palettes and main frame.
#pragma once

#include <Host/AdUiPalette.h>

namespace kvs::testing::host {

// What CAdUiPaletteSet::RemovePalette does until the reset: remove (1), refuse (0) or throw
// PaletteRemovalError.
enum class PaletteRemoval { Remove, Refuse, Throw };
KVS_HOST_API void setPaletteRemoval(PaletteRemoval removal);
struct PaletteRemovalError {};

// Puts the tab of the palette at that index under the rectangle of the set's client area.
KVS_HOST_API void placePaletteTab(CAdUiPaletteSet& set, int index, const RECT& rect);

// acedGetAcadFrame answers null while absent (until the reset).
KVS_HOST_API void setMainFrameAbsent(bool absent);

}  // namespace kvs::testing::host
