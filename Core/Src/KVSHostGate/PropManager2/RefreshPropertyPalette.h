// The property palette's refresh after a platform property was edited.
#pragma once

// Makes the property palette read the selected objects again. whole during the host's property-change
// command: the pick-first set is set again to the objects the event bridge recorded for it. Otherwise
// the palette set's current palette is told to show the current values. Failures are reported and end
// the refresh; nothing reaches the caller.
void RefreshPropertyPalette(bool whole);
