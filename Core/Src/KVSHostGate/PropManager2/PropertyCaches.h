// The property palette's caches of standard property values, emptied at every command start. The
// property bridge installs the body; until then the row does nothing.
#pragma once

#include "KVSHostGate/WiringRow.h"

// Empties the two property caches of the property palette.
extern WiringRow<void()> ClearPropertyCaches;
