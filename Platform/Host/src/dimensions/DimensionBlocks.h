// Drawing-wide work on the dimensions' blocks.
#pragma once

#include <Host/AcDb.h>

namespace kvs::standin::host::dims {

// Builds the block of every live dimension of the drawing that names no live block and can be opened
// for write (a dimension held open elsewhere is left as it is).
void BuildMissingDimensionBlocks(AcDbDatabase& database);

}  // namespace kvs::standin::host::dims
