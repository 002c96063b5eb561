// The platform's answers for an entity that 3D constraints may attach to: the stand-in has no
// constraint solver, so nothing may attach and nothing is attached.
#include <IKvEntities.h>

bool IKv3dConstraintCompatible::canBeConstrainted() {
  return false;
}

HRESULT IKv3dConstraintCompatible::getAttached3dConstraints(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return S_OK;
}
