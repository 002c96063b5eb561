// A host entity exploded into host parts.
#include "KVSHostGate/KvGetEntityGeometryList.h"

#include <Host/AcDbWipeout.h>

namespace {

// Breaks an entity into parts one level deep through a replaceable function pointer, which is
// never null because installing null restores the default. The default explodes into a list of its
// own and passes on only what the caller should own.
KvGetEntityGeometryListHook gGeometryList = &KvGetEntityGeometryListDefault;

}  // namespace

HRESULT KvGetEntityGeometryList(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database) {
  return gGeometryList(entity, parts, database);
}

HRESULT KvGetEntityGeometryListDefault(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* /*database*/) {
  if (!entity) return E_FAIL;
  AcDbVoidPtrArray exploded(0, 8);
  if (entity->explode(exploded) != Acad::eOk) {
    // Parts left by a failed explode are still owned here, so they are deleted and the caller's
    // list stays untouched.
    for (int i = 0; i < exploded.length(); ++i) delete static_cast<AcDbEntity*>(exploded[i]);
    return E_FAIL;
  }
  for (int i = 0; i < exploded.length(); ++i) {
    auto* part = static_cast<AcDbEntity*>(exploded[i]);
    if (AcDbWipeout::cast(part))
      delete part;
    else
      parts.append(part);
  }
  return S_OK;
}

KvGetEntityGeometryListHook SetKvGetEntityGeometryListHook(KvGetEntityGeometryListHook hook) {
  const KvGetEntityGeometryListHook previous = gGeometryList;
  gGeometryList = hook ? hook : &KvGetEntityGeometryListDefault;
  return previous;
}
