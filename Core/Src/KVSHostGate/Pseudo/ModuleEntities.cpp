// The minimal module entities over the host's dimensions.
#include "Pseudo/ModuleEntities.h"

#include "kvsBaseObject/ModuleClasses.h"

namespace {

// Registers the class through the module's routine when the host does not know it yet and rebuilds
// the hierarchy; the class.
AcRxClass* Register(ModuleClass which) {
  if (AcRxClass* known = ModuleClassDesc(which)) return known;
  AcRxClass* made = RegisterModuleClass(which);
  acrxBuildClassHierarchy();
  return made;
}

}  // namespace

#define KVS_MODULE_ENTITY(CLASS)                                                   \
  AcRxObject* CLASS::pseudoConstructor() { return new CLASS; }                     \
  AcRxClass* CLASS::desc() { return ModuleClassDesc(ModuleClass::CLASS); }         \
  AcRxClass* CLASS::isA() const { return desc(); }                                 \
  AcRxClass* CLASS::rxInit() { return Register(ModuleClass::CLASS); }

KVS_MODULE_ENTITY(KvHugeRadius)
KVS_MODULE_ENTITY(KvOffsetDimension)
KVS_MODULE_ENTITY(KvArcDimension)

#undef KVS_MODULE_ENTITY
