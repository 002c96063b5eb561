// The text, hatch and linetype-shape drawers: the installed hook, else nothing drawn yet.
#include "KVSEntity/KvTextHatchShapeDrawers.h"

namespace {

KvDrawTextHook gTextHook = nullptr;
KvDrawLinetypeShapesHook gShapesHook = nullptr;

template <class Hook>
Hook Replace(Hook& slot, Hook hook) {
  const Hook previous = slot;
  slot = hook;
  return previous;
}

}  // namespace

void KvDrawText(const KvsEntityGeometry& item, AcGiCommonDraw* draw, DWORD flags, AcDbEntity* entity,
                AcDbDatabase* database, double scale, KVS_STANDARD standard) {
  if (gTextHook) gTextHook(item, draw, flags, entity, database, scale, standard);
}

void KvDrawLinetypeShapes(const kvsRepeatedShape& shape, AcGiCommonDraw* draw, double scale, AcDbEntity* entity,
                          AcDbDatabase* database) {
  if (gShapesHook) gShapesHook(shape, draw, scale, entity, database);
}

KvDrawTextHook SetDrawTextHook(KvDrawTextHook hook) { return Replace(gTextHook, hook); }
KvDrawLinetypeShapesHook SetDrawLinetypeShapesHook(KvDrawLinetypeShapesHook hook) {
  return Replace(gShapesHook, hook);
}
