// The module solid's placement write-back hook.
#include "kvsBaseObject/ModuleSolidPlacement.h"

namespace {

ModuleSolidPlacementHook gWriteModuleSolidPlacement = &WriteModuleSolidPlacementDefault;

}  // namespace

HRESULT WriteModuleSolidPlacement(AcDbEntity* entity, IKvEntity* part) {
  return gWriteModuleSolidPlacement(entity, part);
}

HRESULT WriteModuleSolidPlacementDefault(AcDbEntity*, IKvEntity*) { return S_FALSE; }

ModuleSolidPlacementHook SetWriteModuleSolidPlacementHook(ModuleSolidPlacementHook hook) {
  const ModuleSolidPlacementHook previous = gWriteModuleSolidPlacement;
  gWriteModuleSolidPlacement = hook ? hook : &WriteModuleSolidPlacementDefault;
  return previous;
}
