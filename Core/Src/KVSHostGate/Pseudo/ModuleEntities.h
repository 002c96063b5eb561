// The module's custom host entities over the host's dimensions, as the conversions
// reach them: their classes, found through their descriptor caches (rxInit registers a class through
// the module's routine when the host does not know it, and rebuilds the hierarchy). Minimal holders
// until the full classes are installed; each keeps no data of its own, so it files and reads as its
// host base.
#pragma once

#include <Host/AcDbDimensions.h>
#include <Host/AcDbText.h>

// The marker (registered as "KvDbMarker" under "AcDbMText") is a full class of its own.
#include "Dimensions/KvDbMarker.h"

// A radial dimension of a large radius ("KvHugeRadius" under "AcDbRadialDimension").
class KvHugeRadius : public AcDbRadialDimension {
 public:
  ACRX_DECLARE_MEMBERS(KvHugeRadius)
  static AcRxClass* rxInit();
  static AcRxObject* pseudoConstructor();
};

// An offset dimension ("KvOffsetDimension" under "AcDbAlignedDimension").
class KvOffsetDimension : public AcDbAlignedDimension {
 public:
  ACRX_DECLARE_MEMBERS(KvOffsetDimension)
  static AcRxClass* rxInit();
  static AcRxObject* pseudoConstructor();
};

// An arc-length dimension of the platform ("KvArcDimension" under "AcDb3PointAngularDimension").
class KvArcDimension : public AcDb3PointAngularDimension {
 public:
  ACRX_DECLARE_MEMBERS(KvArcDimension)
  static AcRxClass* rxInit();
  static AcRxObject* pseudoConstructor();
};
