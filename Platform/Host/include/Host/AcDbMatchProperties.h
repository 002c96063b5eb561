// The match-properties protocol extension: a class attaches one to its class object (addX), and
// property matching asks the target's class for it (queryX) and lets it copy what the flags name.
#pragma once

#include <Host/AcDb.h>

class KVS_HOST_API AcDbMatchProperties : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMatchProperties)

  // The properties a copy covers, as bits of its flags.
  enum Flags : unsigned int {
    kColorFlag = 0x1,
    kLayerFlag = 0x2,
    kLtypeFlag = 0x4,
    kLtscaleFlag = 0x10,
    kLweightFlag = 0x100,
    kPlotstylenameFlag = 0x200,
    kMaterialFlag = 0x2000,
    kTransparencyFlag = 0x10000,
  };

  // Copies the properties the flags name from source to target (open for write).
  virtual void copyProperties(AcDbEntity* source, AcDbEntity* target, unsigned int flags) const = 0;
};
