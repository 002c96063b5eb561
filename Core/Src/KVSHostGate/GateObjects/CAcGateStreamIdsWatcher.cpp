// The gate's stream-ids watcher: host ids of a platform stream's work ids, filed after its bytes.
#include "GateObjects/CAcGateStreamIdsWatcher.h"

#include "EventsCaller/DeepCloneState.h"
#include "Managers/IdLinkMap.h"

#include <IKvGeomObject.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDbFiler.h>

#include <optional>

namespace {

DWORD ObjManagerMode(std::int32_t kind = 0) {
  return gpKvObjManager ? gpKvObjManager->GetMode(kind, 0, 0) : 0;
}

DWORD ObjManagerState() {
  return gpKvObjManager ? gpKvObjManager->GetState() : 0;
}

// Items the filer holds after its read position; none known when it cannot seek.
std::optional<Adesk::Int64> ItemsLeft(AcDbDwgFiler* filer) {
  const Adesk::Int64 position = filer->tell();
  if (filer->seek(0, 2) != Acad::eOk) {
    filer->resetFilerStatus();
    return std::nullopt;
  }
  const Adesk::Int64 end = filer->tell();
  filer->seek(position, 0);
  return end - position;
}

}  // namespace

// A count or length that is negative or claims more than the filer holds cannot be read, as the host
// answers for its own counts.
bool KvFiledCountFits(AcDbDwgFiler* filer, Adesk::Int64 count, Adesk::Int64 cap) {
  if (count < 0) return false;
  const std::optional<Adesk::Int64> left = ItemsLeft(filer);
  return left ? count <= *left : count <= cap;
}

bool KvFiledReadOk(AcDbDwgFiler* filer, Acad::ErrorStatus status) {
  return status == Acad::eOk && filer->filerStatus() == Acad::eOk;
}

// A length is compared with the bytes the record still holds, so a small record claiming a large block
// allocates nothing; where the filer cannot tell, an item must be left to hold the bytes.
bool KvFiledLengthFits(AcDbDwgFiler* filer, Adesk::Int64 length) {
  if (length < 0 || length > KVS_MAX_FILED_BYTES) return false;
  if (length == 0) return true;
  const Adesk::Int64 left = filer->bytesLeft();
  return left >= 0 ? length <= left : KvFiledCountFits(filer, 1, 1);
}

HRESULT CBaseStreamIdsWatcher::OnId(kvsWorkID& id, DWORD) {
  KvSubentId data;
  if (gpKvSubentIdent && gpKvSubentIdent->getSubentDataByID(id, data) == S_OK) m_unresolved.Add(data);
  return S_OK;
}

bool CAcGateStreamIdsWatcher::IsKept(const AcDbObjectId& id) const {
  bool kept = false;
  return m_kept.Lookup(id, kept);
}

void CAcGateStreamIdsWatcher::Append(const AcDbObjectId& id, std::int32_t kind) {
  m_ids.append(id);
  m_kinds.Add(kind);
}

void CAcGateStreamIdsWatcher::DropFirst() {
  m_ids.removeAt(0);
  if (m_kinds.GetSize() > 0) m_kinds.RemoveAt(0);
}

HRESULT CAcGateStreamIdsWatcher::OnId(kvsWorkID& id, DWORD flags) {
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id, m_ownHostId);
  if (KvsRefHolds(flags, KVS_REF_KEPT)) m_kept.SetAt(hostId, true);
  if (KvsRefHolds(flags, KVS_REF_NOT_FILED))
    Append(AcDbObjectId::kNull, 8);
  else if (KvsRefHolds(flags, KVS_REF_HARD))
    Append(hostId, 20);
  else if (KvsRefHolds(flags, KVS_REF_SPECIAL))
    Append(hostId, 128);
  else
    Append(hostId, 4);
  if (hostId.isNull()) CBaseStreamIdsWatcher::OnId(id, flags);
  return S_OK;
}

bool CAcGateStreamIdsWatcher::ScreenedToNull(const AcDbObjectId& id, AcDbDatabase* database, bool hard,
                                             std::int32_t kind) const {
  if (id.isNull()) return false;
  if (id.database() != database) return !gDeepCloneState.IsSource(id);
  if (hard || kind == 128 || IsKept(id)) return false;
  return !gDeepCloneState.IsSource(id) && !gDeepCloneState.IsClone(id);
}

void CAcGateStreamIdsWatcher::CollectCloneAlong(IKvObject* object, AcDbObjectIdArray& cloneList) {
  if (!object) return;
  IKvGeomObject* geom = nullptr;
  if (object->QueryInterface(IID_IKvGeomObject, reinterpret_cast<void**>(&geom)) != S_OK || !geom) return;
  if ((geom->GetFlags() & KVS_GEOM_FLAG_CLONE_ALONG) != 0) {
    KvsArray<kvsWorkID> workIds;
    if (SUCCEEDED(geom->GetCloneAlongIds(workIds))) gIdsManager.getIdsByKvsIds(cloneList, workIds);
  }
  geom->Release();
}

Acad::ErrorStatus CAcGateStreamIdsWatcher::WriteIds(AcDbDwgFiler* filer, AcDbDatabase* database,
                                                    IKvObject* object) {
  const AcDb::FilerType type = filer->filerType();
  filer->writeInt32(m_ids.length());
  // Copies and deep-clone translations screen their references: ids of other drawings and ids that
  // nothing keeps are not carried along, unless the clone itself maps them. Unscreened clones file
  // the object's clone-along ids as hard pointers; other filers never use the list, so it is not
  // asked for (a save files every custom object through here).
  const bool screened =
      ObjManagerMode() != 2 && (gDeepCloneState.IsRunning() || type == AcDb::kCopyFiler);
  const bool cloneFiler = type == AcDb::kDeepCloneFiler || type == AcDb::kWblockCloneFiler;
  AcDbObjectIdArray cloneList;
  if (!screened && cloneFiler) CollectCloneAlong(object, cloneList);
  for (int i = 0; i < m_ids.length(); ++i) {
    const std::int32_t kind = i < m_kinds.GetSize() ? m_kinds[i] : 4;
    const bool hard = cloneFiler && (kind == 20 || (!m_ids[i].isNull() && cloneList.contains(m_ids[i])));
    if (screened && ScreenedToNull(m_ids[i], database, hard, kind)) m_ids[i].setNull();
    if (hard)
      filer->writeHardPointerId(m_ids[i]);
    else
      filer->writeSoftPointerId(m_ids[i]);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus CAcGateStreamIdsWatcher::ReadIds(AcDbDwgFiler* filer, AcDbDatabase* database,
                                                   const AcDbObjectId* ownId) {
  Adesk::Int32 count = 0;
  Acad::ErrorStatus status = filer->readInt32(&count);
  if (status == Acad::eOk) status = filer->filerStatus();
  if (status != Acad::eOk) return status;
  if (!KvFiledCountFits(filer, count, KVS_MAX_FILED_IDS)) {
    filer->setFilerStatus(Acad::eRecordNotReadable);
    return Acad::eRecordNotReadable;
  }
  const bool nullAll = ObjManagerMode() != 2 && ownId && ownId->isNull();
  // The ids go straight into the list, grown once for all of them; a filer error takes them out again.
  const int idsBefore = m_ids.length();
  if (count > 0 && m_ids.physicalLength() < idsBefore + count) m_ids.setPhysicalLength(idsBefore + count);
  for (Adesk::Int32 i = 0; i < count; ++i) {
    AcDbObjectId hostId;
    status = filer->readSoftPointerId(&hostId);
    if (status == Acad::eOk) status = filer->filerStatus();
    if (status != Acad::eOk) {
      m_ids.setLogicalLength(idsBefore);
      return status;
    }
    if (nullAll) hostId.setNull();
    m_ids.append(hostId);
  }
  const int kindsBefore = m_kinds.GetSize();
  m_kinds.SetSize(kindsBefore + count);
  for (Adesk::Int32 i = 0; i < count; ++i) m_kinds[kindsBefore + i] = 4;
  if (ownId) {
    if (m_ids.isEmpty())
      Append(*ownId, 4);
    else
      m_ids[0] = *ownId;
  }
  m_database = database;
  return Acad::eOk;
}

void CAcGateStreamIdsWatcher::ClearWhenForeign(kvsWorkID& id) const {
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  if (hostId.isNull() || hostId.database() != m_database) id.setNull();
}

HRESULT CAcGateStreamIdsWatcher::OnIdRead(kvsWorkID& id, DWORD flags) {
  if (m_ids.isEmpty()) return E_FAIL;
  if (KvsRefHolds(flags, KVS_REF_NOT_FILED)) {
    DropFirst();
    return 1;
  }
  const AcDbObjectId first = m_ids.first();
  const DWORD mode = ObjManagerMode(1);
  if (KvsRefHolds(flags, KVS_REF_RELINK2))
    gIdsManager.updateLink(id, first, 2);
  else if ((mode & 0x180) != 0 && KvsRefHolds(flags, KVS_REF_SPECIAL)) {
    if (!first.isNull()) gIdsManager.updateLink(id, first, 1);
  } else if ((ObjManagerState() & 64) != 0 && KvsRefHolds(flags, KVS_REF_SPECIAL)) {
    if (!first.isNull())
      gIdsManager.updateLink(id, first, 1);
    else if ((ObjManagerState() & 32) == 0)
      ClearWhenForeign(id);
  } else {
    gIdsManager.updateLink(id, first, 1);
  }
  DropFirst();
  return S_OK;
}
