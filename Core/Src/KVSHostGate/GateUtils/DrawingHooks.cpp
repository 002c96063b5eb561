// Drawing-wide routines through replaceable hooks.
#include "GateUtils/DrawingHooks.h"

namespace {

ExplodeAllObjectsHook gExplode = nullptr;

}  // namespace

HRESULT ExplodeAllObjects(AcDbDatabase* database, std::uint8_t flag) {
  return gExplode ? gExplode(database, flag) : S_OK;
}

ExplodeAllObjectsHook SetExplodeAllObjectsHook(ExplodeAllObjectsHook hook) {
  const ExplodeAllObjectsHook previous = gExplode;
  gExplode = hook;
  return previous;
}
