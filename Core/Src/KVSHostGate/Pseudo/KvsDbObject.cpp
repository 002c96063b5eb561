// The minimal custom entity that carries a platform object.
#include "Pseudo/KvsDbObject.h"

namespace {

// Every capability except transforming (the host's proxy flags of the module's classes).
constexpr int kProxyFlags = 893;

AcRxObject* Construct() { return new kvsDbObject; }

}  // namespace

// The class is looked up on each call: a class the host retires must not be answered later.
AcRxClass* kvsDbObject::desc() { return acrxFindAcRxClass(u"kvsDbObject"); }
AcRxClass* kvsDbObject::isA() const { return desc(); }

AcRxClass* kvsDbObject::rxInit() {
  if (AcRxClass* known = desc()) return known;
  AcRxClass* made = newAcRxClass(u"kvsDbObject", u"AcDbEntity", kProxyFlags, &Construct, u"KVSDBOBJECT");
  acrxBuildClassHierarchy();
  return made;
}

AcRxClass* TableClass() { return acrxFindAcRxClass(u"AcDbTable"); }
