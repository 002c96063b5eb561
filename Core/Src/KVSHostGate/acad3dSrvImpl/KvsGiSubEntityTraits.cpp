// The capture traits' start values and run-time class.
#include "acad3dSrvImpl/KvsGiSubEntityTraits.h"

#include "kvsBaseObject/ModuleClasses.h"

namespace {

AcCmEntityColor Blue() {
  AcCmEntityColor color;
  (void)color.setRGB(0, 0, 255);  // a constant
  return color;
}

}  // namespace

KvsGiSubEntityTraits::KvsGiSubEntityTraits() : m_trueColor(Blue()) {
  m_color = static_cast<Adesk::UInt16>(m_trueColor.colorIndex());
}

AcRxClass* KvsGiSubEntityTraits::desc() {
  return ModuleClassDesc(ModuleClass::KvsGiSubEntityTraits);
}
AcRxClass* KvsGiSubEntityTraits::isA() const {
  return desc();
}
