// The deep clone's stream-ids watcher: clones on the fly what the cloned platform objects refer to.
#include "EventsCaller/CKvXlateIdsWatcher.h"

#include "EventsCaller/DeepCloneState.h"
#include "Managers/IdLinkMap.h"

CKvXlateIdsWatcher::~CKvXlateIdsWatcher() {
  if (IsStarted()) Stop();
}

HRESULT CKvXlateIdsWatcher::OnId(kvsWorkID& id, DWORD flags) {
  CBaseStreamIdsWatcher::OnId(id, flags);
  if (!KvsRefHolds(flags, KVS_REF_HARD)) return 0;
  const AcDbObjectId sourceId = gIdsManager.getIdByKvsId(id);
  AcDbIdPair pair(sourceId, AcDbObjectId::kNull, false);
  if (m_map.compute(pair)) return 0;  // cloned already

  AcDbObject* source = nullptr;
  if (acdbOpenObject(source, sourceId, AcDb::kForRead) != Acad::eOk) return 0;
  AcDbObject* owner = nullptr;
  if (acdbOpenObject(owner, source->ownerId(), AcDb::kForWrite) == Acad::eOk) {
    AcDbObject* clone = nullptr;
    if (source->deepClone(owner, clone, m_map, true) == Acad::eOk && clone && m_map.compute(pair)) {
      gDeepCloneState.Map(sourceId, pair.value());
      (void)clone->setOwnerId(source->ownerId());  // the owner the host gave the source
      m_bDone = false;
    }
    if (clone) clone->close();
    owner->close();
  }
  source->close();
  return 0;
}
