// The jogged radius dimension: registration and its own points.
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

Acad::ErrorStatus KvHugeRadius::setOverrideCenter(const AcGePoint3d& point) {
  assertWriteEnabled();
  m_overrideCenter = point;
  return Acad::eOk;
}

AcGePoint3d KvHugeRadius::jogPoint() const {
  return m_jogPoint;
}

AcGeVector3d KvHugeRadius::referenceAxis() const {
  return m_referenceAxis;
}

Acad::ErrorStatus KvHugeRadius::setJogPoint(const AcGePoint3d& point) {
  assertWriteEnabled();
  m_jogPoint = point;
  return Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::setReferenceAxis(const AcGeVector3d& axis) {
  assertWriteEnabled();
  m_referenceAxis = axis;
  return Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::placeOverrideCenter(const AcGePoint3d& point) {
  if (Acad::ErrorStatus status = setOverrideCenter(point); status != Acad::eOk) return status;
  const AcGePoint3d center = overrideCenter();
  return setJogPoint(center + (chordPoint() - center) * kJogShare);
}
