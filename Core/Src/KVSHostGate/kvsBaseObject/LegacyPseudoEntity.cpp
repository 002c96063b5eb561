// The old pseudo-entity record read into a new platform geometry object.
#include <CDbObject.h>
#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/CDbEntityPrototype.h>

#include "IGate/LegacyReadRecord.h"
#include "KVSEntity/CKVSEntity2.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/LegacyRecordReaders.h"

namespace {

// The items, copied, moved by the placement unless kept where they are.
kvsGeomEntArray Placed(const KvsArray<KvsEntityGeometry>& items, const KvGeMatrix3d& placement, bool move) {
  kvsGeomEntArray placed;
  for (int i = 0; i < items.GetSize(); ++i) placed.Add(items[i]);
  // Only the copies are transformed, so the record's own lists keep their stored coordinates.
  if (move) placed.transformBy(placement);
  return placed;
}

}  // namespace

HRESULT ReadLegacyPseudoEntity(AcDbDwgFiler* filer, CKVSEntity2* entity, REFIID id) {
  LegacyReadRecord record;
  if (!entity || ReadLegacyData(filer, record) != S_OK) return E_FAIL;
  // This check comes after ReadLegacyData on purpose: the filer has then moved past the record
  // even when its data is dropped.
  if (entity->dbObject()) return S_OK;

  IKvObject* made = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->CreateObject(IID_IKvGeometry, &made, 1)) || !made)
    return E_FAIL;
  MObjPtr<IKvObject> holder;
  holder.Attach(made);  // the manager hands out one reference
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> object;
  KvsQueryInterface(made, IID_IKvDbObject, object);
  auto* platform = dynamic_cast<CDbObject*>(object.p);
  if (!platform) return E_FAIL;

  // From here on the object stays with the entity, so each later E_FAIL leaves it attached.
  entity->setDbObject(object.p);
  AcDbObjectId hostId;
  entity->objectId(hostId);
  platform->m_acadId = hostId;
  gIdsManager.updateLink(object->m_ID, hostId, 1);
  gpKvObjManager->RegisterObject(object.p);
  AcDbObjectId ownerId;
  if (!hostId.isNull()) entity->ownerId(ownerId);
  // Without a host id there is no owner to look up, and the owner stays a default kvsWorkID.
  platform->m_ownerId = hostId.isNull() ? kvsWorkID() : gIdsManager.getKvsIdByAcadId(ownerId, true);

  const bool move = id != IID_IKvHatch;
  MComQIPtr<IKvEntity, &IID_IKvEntity> sink;
  if (object->m_pSink.p) KvsQueryInterface(object->m_pSink.p, IID_IKvEntity, sink);
  // A missing sink costs only the first list and is no failure, unlike a missing IKvCdEntity part
  // or an empty second list below.
  if (sink) sink->covering().Append(Placed(record.m_firstList, record.m_placement, move));

  MComQIPtr<IKvCdEntity, &IID_IKvCdEntity> cd;
  KvsQueryInterface(made, IID_IKvCdEntity, cd);
  if (!cd) return E_FAIL;
  cd->m_2dOriginalCache = Placed(record.m_secondList, record.m_placement, move);
  // The test stands before getBoundBlock, so the bound is taken only from a list that has at least
  // one item.
  if (cd->m_2dOriginalCache.GetSize() == 0) return E_FAIL;
  if (CDbEntityPrototype* prototype = entity->entityPrototype())
    prototype->m_bound = cd->m_2dOriginalCache.getBoundBlock(0);
  return S_OK;
}
