// The hatch drawer: the installed hook, else nothing drawn yet. The text and linetype-shape drawers
// have files of their own.
#include "KVSEntity/KvTextHatchShapeDrawers.h"

namespace {

KvDrawHatchGeometryHook gHatchHook = nullptr;

}  // namespace

void KvDrawHatchGeometry(const kvsHatch& hatch, AcGiCommonDraw* draw, std::int32_t key, KvHatchCache** hatchCache,
                         const KvElementOverride* record, AcDbDatabase* database, AcDbEntity* entity) {
  if (gHatchHook) gHatchHook(hatch, draw, key, hatchCache, record, database, entity);
}

KvDrawHatchGeometryHook SetDrawHatchGeometryHook(KvDrawHatchGeometryHook hook) {
  const KvDrawHatchGeometryHook previous = gHatchHook;
  gHatchHook = hook;
  return previous;
}
