// The match-properties protocol extension of kvsDbObject: copies the host properties the flags name and
// lets the target's platform entity match the source's.
#pragma once

#include <Host/AcDbMatchProperties.h>

class CBaseMatchProperties : public AcDbMatchProperties {
 public:
  CBaseMatchProperties() = default;

  // 1. Each property the flags name is set on target through its host setter (sub-entities included).
  // 2. With both entities held open, their platform objects are found by work id.
  // 3. When both are platform entities with a sink, the target's sink matches the source's with the
  //    same flags and the target platform object is updated.
  void copyProperties(AcDbEntity* source, AcDbEntity* target, unsigned int flags) const override;
};

// The module's one instance, attached to kvsDbObject's class at load.
CBaseMatchProperties& BaseMatchPropertiesObject();
