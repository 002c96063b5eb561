// The host's dimension classes, so far as class rows only: each can be made, knows its class and files
// as a plain entity; no dimension data, measurement or block yet.
#pragma once

#include <Host/AcDb.h>

// The base of every dimension. Registered as "AcDbDimension"; not creatable.
class KVS_HOST_API AcDbDimension : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDimension)
};

// Declares a creatable dimension class without data of its own.
#define KVS_HOST_DIMENSION_ROW(CLASS)     \
  class KVS_HOST_API CLASS : public AcDbDimension { \
   public:                                \
    ACRX_DECLARE_MEMBERS(CLASS)           \
  };

// DXF "DIMENSION" unless noted.
KVS_HOST_DIMENSION_ROW(AcDbRotatedDimension)
KVS_HOST_DIMENSION_ROW(AcDbAlignedDimension)
KVS_HOST_DIMENSION_ROW(AcDbRadialDimension)
KVS_HOST_DIMENSION_ROW(AcDbDiametricDimension)
KVS_HOST_DIMENSION_ROW(AcDb2LineAngularDimension)
KVS_HOST_DIMENSION_ROW(AcDb3PointAngularDimension)
KVS_HOST_DIMENSION_ROW(AcDbOrdinateDimension)
// DXF "ARC_DIMENSION".
KVS_HOST_DIMENSION_ROW(AcDbArcDimension)
// The jogged radial dimension, DXF "LARGE_RADIAL_DIMENSION": a dimension, not a radial one.
KVS_HOST_DIMENSION_ROW(AcDbRadialDimensionLarge)

#undef KVS_HOST_DIMENSION_ROW
