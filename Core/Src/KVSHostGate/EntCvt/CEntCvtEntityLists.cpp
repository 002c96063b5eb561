// Lists of host entities as platform geometry lists.
#include "EntCvt/CEntCvt.h"

#include "KVSHostGate/KvGetEntityStyle.h"

namespace {

// Appends the item of each entity that converts; null entries and entities without geometry add nothing.
template <class Entities, class Convert>
void AppendConverted(kvsGeomEntArray& geometry, const Entities& entities, int count, Convert convert) {
  for (int i = 0; i < count; ++i) {
    AcDbEntity* entity = entities[i];
    if (!entity) continue;
    KvsEntityGeometry item;
    if (SUCCEEDED(convert(item, entity))) geometry.Add(item);
  }
}

HRESULT PlainGeometry(KvsEntityGeometry& item, AcDbEntity* entity) { return CEntCvt::GetEntityGeometry(item, entity); }

}  // namespace

HRESULT CEntCvt::GetGeometryOfEntities(kvsGeomEntArray& geometry, const KvsArray<AcDbEntity*>& entities) {
  AppendConverted(geometry, entities, entities.GetSize(), PlainGeometry);
  return S_OK;
}

HRESULT CEntCvt::GetGeometryOfEntities(kvsGeomEntArray& geometry, const KvsArray<AcDbEntity*>& entities,
                                       bool withStyle) {
  if (!withStyle) return GetGeometryOfEntities(geometry, entities);
  AppendConverted(geometry, entities, entities.GetSize(), KvGetEntityStyle);
  return S_OK;
}

HRESULT CEntCvt::GetGeometryOfEntities(kvsGeomEntArray& geometry, const AcArray<AcDbEntity*>& entities) {
  AppendConverted(geometry, entities, entities.length(), PlainGeometry);
  return S_OK;
}
