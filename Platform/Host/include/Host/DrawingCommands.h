// The command line's drawing commands, for scripts that need host entities to work on.
#pragma once

#include <Host/AcBase.h>

#include <string>
#include <vector>

namespace kvs::standin::host {

// Adds the drawing commands to the command stack, group "HOST_DRAW" (again: nothing more).
// "DIMROTATED <x,y[,z]> <x,y[,z]> <x,y[,z]> <degrees>" appends a rotated dimension to the current space
// of the current drawing: the two extension line points, the dimension line point (world coordinates)
// and the dimension line's rotation in degrees, with the drawing's current layer, linetype and dimension
// style. A line it cannot use is refused in words, as the file commands refuse theirs; so are points so
// far apart that the measurement would not be a finite number.
// "LINE [<x,y[,z]> ...]" appends lines from point to point: the points on its line, then each asked
// ("Specify first point:", then "Specify next point:" again and again) until Enter or Escape; a text that
// is no point is turned down with a re-prompt.
KVS_HOST_API void addDrawingCommands();
// The names of the open documents whose drawing changed since it was made, read or saved (DBMOD), in the
// documents' order: what the file commands CLOSE and QUIT ask about before closing (they ask "Save changes
// to <name>? [Yes/No/Cancel] <Cancel>:"; Yes saves under the drawing's own name, No discards the
// changes, anything else keeps the document open).
KVS_HOST_API std::vector<std::u16string> documentsWithUnsavedChanges();

}  // namespace kvs::standin::host
