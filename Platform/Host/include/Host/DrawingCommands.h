// The command line's drawing commands, for scripts that need host entities to work on.
#pragma once

#include <Host/AcBase.h>

namespace kvs::standin::host {

// Adds the drawing commands to the command stack, group "HOST_DRAW" (again: nothing more).
// "DIMROTATED <x,y[,z]> <x,y[,z]> <x,y[,z]> <degrees>" appends a rotated dimension to the current space
// of the current drawing: the two extension line points, the dimension line point (world coordinates)
// and the dimension line's rotation in degrees, with the drawing's current layer, linetype and dimension
// style. A line it cannot use is refused in words, as the file commands refuse theirs.
KVS_HOST_API void addDrawingCommands();

}  // namespace kvs::standin::host
