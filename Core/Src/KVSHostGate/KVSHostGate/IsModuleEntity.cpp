// Telling the module's own custom entities by their host classes.
#include "KVSHostGate/IsModuleEntity.h"

#include <Host/AcDb.h>

#include <string_view>

namespace {

// Decides from an object's runtime class whether it counts as one of the module's entities.
// Callers go through one function pointer that starts at the default test and is never null, so it
// is called without a check. The default searches the parent chain for a carrier class first and
// only then looks at the name of the object's own class.
IsModuleEntityHook gIsModuleEntity = &IsModuleEntityDefault;

constexpr std::u16string_view kCarrierClasses[] = {u"kvsDbObject", u"kvsDbObject3dSolid", u"kvsDbNoGraphicObject"};
constexpr std::u16string_view kOwnClasses[] = {u"KvArcDimension", u"KvHugeRadius",   u"KvOffsetDimension",
                                               u"KvDbMarker",     u"KVSHLPrimitive", u"KvDbGraphicsContainer"};

// A null class or name becomes the empty view, which matches no carrier, prefix or listed name.
std::u16string_view NameOf(const AcRxClass* cls) {
  const ACHAR* name = cls ? cls->name() : nullptr;
  return name ? std::u16string_view(name) : std::u16string_view();
}

// True when the class or one of its parents is a class that carries a platform object.
bool DerivesFromCarrier(const AcRxClass* cls) {
  for (; cls; cls = cls->myParent())
    for (const std::u16string_view carrier : kCarrierClasses)
      if (NameOf(cls) == carrier) return true;
  return false;
}

}  // namespace

bool IsModuleEntity(const AcDbObject* object) { return gIsModuleEntity(object); }

bool IsModuleEntityDefault(const AcDbObject* object) {
  if (!object) return false;
  const AcRxClass* cls = object->isA();
  if (DerivesFromCarrier(cls)) return true;
  const std::u16string_view name = NameOf(cls);
  // Parents no longer count from here on: a class derived from KvHugeRadius is recognised only if
  // its own name passes.
  if (name.starts_with(u"kvsDbObject") || name.starts_with(u"kvsPseudo")) return true;
  for (const std::u16string_view own : kOwnClasses)
    if (name == own) return true;
  return false;
}

IsModuleEntityHook SetIsModuleEntityHook(IsModuleEntityHook hook) {
  const IsModuleEntityHook previous = gIsModuleEntity;
  gIsModuleEntity = hook ? hook : &IsModuleEntityDefault;
  return previous;
}
