// The minimal custom entity that carries a platform object.
#include "Pseudo/KvsDbObject.h"

#include "kvsBaseObject/ModuleClasses.h"

namespace {

constexpr const ACHAR* kClassName = u"kvsDbObject";

}  // namespace

AcRxObject* kvsDbObject::pseudoConstructor() { return new kvsDbObject; }

// The descriptor cache; while it is empty the class dictionary is read directly.
AcRxClass* kvsDbObject::desc() {
  AcRxClass*& cache = ModuleClassCache(ModuleClass::kvsDbObject);
  if (!cache) {
    auto* classes = static_cast<AcRxDictionary*>(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY));
    cache = classes ? AcRxClass::cast(classes->at(kClassName)) : nullptr;
  }
  return cache;
}

AcRxClass* kvsDbObject::isA() const { return m_pInstanceClass ? m_pInstanceClass : desc(); }

AcRxClass* kvsDbObject::rxInit() {
  if (AcRxClass* known = desc()) return known;
  AcRxClass* made = RegisterModuleClass(ModuleClass::kvsDbObject);
  acrxBuildClassHierarchy();
  return made;
}

AcRxClass* TableClass() { return acrxFindAcRxClass(u"AcDbTable"); }
