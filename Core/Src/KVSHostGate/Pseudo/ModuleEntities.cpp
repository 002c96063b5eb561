// The minimal module entities over the host's multiline text and dimensions.
#include "Pseudo/ModuleEntities.h"

namespace {

// Every capability except transforming (the host's proxy flags of the module's classes).
constexpr int kProxyFlags = 893;

// Registers the class under its parent when the host does not know it yet; the class.
AcRxClass* Register(const ACHAR* name, const ACHAR* parent, AcRxPseudoConstructor make, const ACHAR* dxfName) {
  if (AcRxClass* known = acrxFindAcRxClass(name)) return known;
  AcRxClass* made = newAcRxClass(name, parent, kProxyFlags, make, dxfName);
  acrxBuildClassHierarchy();
  return made;
}

template <class T>
AcRxObject* Construct() {
  return new T;
}

}  // namespace

// Each class is looked up on every call: a class the host retires must not be answered later.
#define KVS_MODULE_ENTITY(CLASS, PARENT, DXF)                                                        \
  AcRxClass* CLASS::desc() { return acrxFindAcRxClass(u## #CLASS); }                                 \
  AcRxClass* CLASS::isA() const { return desc(); }                                                   \
  AcRxClass* CLASS::rxInit() { return Register(u## #CLASS, u## #PARENT, &Construct<CLASS>, u"" DXF); }

KVS_MODULE_ENTITY(KvDbMarker, AcDbMText, "KVDBMARKER")
KVS_MODULE_ENTITY(KvHugeRadius, AcDbRadialDimension, "KVHUGERADIUS")
KVS_MODULE_ENTITY(KvOffsetDimension, AcDbAlignedDimension, "KVOFFSETDIMENSION")
KVS_MODULE_ENTITY(KvArcDimension, AcDb3PointAngularDimension, "KVARCDIMENSION")

#undef KVS_MODULE_ENTITY
