// The property palette's caches of host names, emptied at every command start.
#pragma once

#include "KVSHostGate/WiringRow.h"

// Empties the dimension style and text style name caches, so a renamed style shows its new name from
// the next command on.
extern WiringRow<void()> ClearPropertyCaches;
