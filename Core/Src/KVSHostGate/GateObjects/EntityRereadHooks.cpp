// The entity parts' reread hooks.
#include "GateObjects/EntityRereadHooks.h"

#include "GateObjects/CKvBlockRef.h"
#include "GateObjects/CKvImageRef.h"

namespace {

// Neither slot is ever null: both start with a body and Install puts the fallback in place of a
// null hook, so the forwarding calls below need no test.
EntityRereadHook gReadFromBlockRef = &ReadBlockRefPart;
EntityRereadHook gReadFromImage = &ReadImagePart;

// The answer can be passed back later to restore the earlier body.
EntityRereadHook Install(EntityRereadHook& slot, EntityRereadHook hook, EntityRereadHook fallback) {
  const EntityRereadHook previous = slot;
  slot = hook ? hook : fallback;
  return previous;
}

}  // namespace

HRESULT ReadFromBlockRef(IKvEntity* part, AcDbEntity* entity) { return gReadFromBlockRef(part, entity); }
HRESULT ReadFromImage(IKvEntity* part, AcDbEntity* entity) { return gReadFromImage(part, entity); }

// Installing null does not select these; a caller that wants no reread must pass them explicitly.
HRESULT ReadFromBlockRefDefault(IKvEntity*, AcDbEntity*) { return S_FALSE; }
HRESULT ReadFromImageDefault(IKvEntity*, AcDbEntity*) { return S_FALSE; }

EntityRereadHook SetReadFromBlockRefHook(EntityRereadHook hook) {
  return Install(gReadFromBlockRef, hook, &ReadBlockRefPart);
}
EntityRereadHook SetReadFromImageHook(EntityRereadHook hook) {
  return Install(gReadFromImage, hook, &ReadImagePart);
}
