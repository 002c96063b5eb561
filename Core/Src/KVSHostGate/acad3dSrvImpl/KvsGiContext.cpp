// The capture context's run-time class.
#include "acad3dSrvImpl/KvsGiContext.h"

#include "kvsBaseObject/ModuleClasses.h"

AcRxClass* KvsGiContext::desc() {
  return ModuleClassDesc(ModuleClass::KvsGiContext);
}
AcRxClass* KvsGiContext::isA() const {
  return desc();
}
