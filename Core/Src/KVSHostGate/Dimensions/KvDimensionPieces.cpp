// The pieces of a host dimension, rebuilt from its definition.
#include "Dimensions/KvDimensionPieces.h"

#include <Host/AcDbDimensions.h>

bool KvGetDimensionPiece(std::int32_t /*piece*/, const AcDbDimension* /*pDim*/, KvsEntityGeometry& geometry) {
  geometry.setNull();
  return false;
}
