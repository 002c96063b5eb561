// The jogged radius dimension: registration, its getters and its reference axis.
#include "Dimensions/KvHugeRadius.h"

#include "kvsBaseObject/ModuleClasses.h"

AcRxObject* KvHugeRadius::pseudoConstructor() {
  return new KvHugeRadius;
}
AcRxClass* KvHugeRadius::desc() {
  return ModuleClassDesc(ModuleClass::KvHugeRadius);
}
AcRxClass* KvHugeRadius::isA() const {
  return desc();
}
AcRxClass* KvHugeRadius::rxInit() {
  return RegisterModuleEntityClass(ModuleClass::KvHugeRadius);
}

AcGePoint3d KvHugeRadius::overrideCenter() const {
  return m_overrideCenter;
}

AcGePoint3d KvHugeRadius::jogPoint() const {
  return m_jogPoint;
}

AcGeVector3d KvHugeRadius::referenceAxis() const {
  return m_referenceAxis;
}

Acad::ErrorStatus KvHugeRadius::setReferenceAxis(const AcGeVector3d& axis) {
  // The assertion has to come before the assignment: it checks that the object is open for write
  // and lets the host record the old state for undo. The vector is then kept as given, neither
  // normalised nor compared with the normal.
  assertWriteEnabled();
  m_referenceAxis = axis;
  return Acad::eOk;
}
