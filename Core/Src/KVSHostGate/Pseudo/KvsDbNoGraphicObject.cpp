// The custom host object that carries a non-graphic platform object.
#include "Pseudo/KvsDbNoGraphicObject.h"

namespace {

AcRxObject* Construct() { return new kvsDbNoGraphicObject; }

}  // namespace

// Looked up on each call, as kvsDbObject's class: a class the host retires must not be answered later.
AcRxClass* kvsDbNoGraphicObject::desc() { return acrxFindAcRxClass(u"kvsDbNoGraphicObject"); }
AcRxClass* kvsDbNoGraphicObject::isA() const { return desc(); }

AcRxClass* kvsDbNoGraphicObject::rxInit() {
  if (AcRxClass* known = desc()) return known;
  AcRxClass* made = newAcRxClass(u"kvsDbNoGraphicObject", u"AcDbObject", 0, &Construct, u"KVSDBNOGRAPHICOBJECT");
  acrxBuildClassHierarchy();
  return made;
}
