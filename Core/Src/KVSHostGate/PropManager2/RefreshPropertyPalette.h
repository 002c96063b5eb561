// The property palette's refresh after a platform property was edited.
#pragma once

#include <KvsPtr.h>

#include <Host/AcOpm.h>

// The palette set, its current palette and that palette's inner object, walked in that order. The walk
// stops at the first that cannot be had (index -1 when the set has no current palette); the members
// release the inner object, the palette and the set, in that order.
struct CurrentPaletteWalk {
  MObjPtr<IOpmPaletteSet, &IID_IOpmPaletteSet> set;
  LONG index = -1;
  MObjPtr<IOpmPalette, &IID_IOpmPalette> palette;
  MObjPtr<IOpmPaletteGrid, &IID_IOpmPaletteGrid> grid;
};
void WalkCurrentPalette(CurrentPaletteWalk& walk);

// Makes the property palette read the selected objects again. whole during the host's property-change
// command: the pick-first set is set again to the objects the event bridge recorded for it. Otherwise
// the palette set's current palette is told to show the current values. Failures are reported and end
// the refresh; nothing reaches the caller.
void RefreshPropertyPalette(bool whole);
