// The custom host object that carries a non-graphic platform object.
#include "Pseudo/KvsDbNoGraphicObject.h"

#include "kvsBaseObject/ModuleClasses.h"

AcRxObject* kvsDbNoGraphicObject::pseudoConstructor() { return new kvsDbNoGraphicObject; }

AcRxClass* kvsDbNoGraphicObject::desc() { return ModuleClassDesc(ModuleClass::kvsDbNoGraphicObject); }
AcRxClass* kvsDbNoGraphicObject::isA() const { return desc(); }

AcRxClass* kvsDbNoGraphicObject::rxInit() {
  // A class already known is returned at once, so repeated calls neither register it twice nor
  // rebuild the hierarchy.
  if (AcRxClass* known = desc()) return known;
  AcRxClass* made = RegisterModuleClass(ModuleClass::kvsDbNoGraphicObject);
  // The host's class tree must be rebuilt after a registration, or kind-of tests would not see the
  // new class.
  acrxBuildClassHierarchy();
  return made;
}
