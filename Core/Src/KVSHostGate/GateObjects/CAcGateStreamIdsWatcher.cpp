// The gate's stream-ids watcher: host ids of a platform stream's work ids, filed after its bytes.
#include "GateObjects/CAcGateStreamIdsWatcher.h"

#include "Managers/IdLinkMap.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDbFiler.h>

namespace {

// True when every bit of the group is set; the flags 0xFFFFFFFF hold nothing.
bool Holds(DWORD flags, DWORD group) {
  return flags != KVS_REF_NONE && (flags & group) == group;
}

DWORD ObjManagerMode() {
  return gpKvObjManager ? gpKvObjManager->GetMode() : 0;
}

}  // namespace

HRESULT CBaseStreamIdsWatcher::OnId(kvsWorkID& id, DWORD) {
  if (!id.isNull()) m_unresolved.Add(id);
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
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  if (Holds(flags, KVS_REF_KEPT)) m_kept.SetAt(hostId, true);
  if (Holds(flags, KVS_REF_NOT_FILED))
    Append(AcDbObjectId::kNull, 8);
  else if (Holds(flags, KVS_REF_HARD))
    Append(hostId, 20);
  else if (Holds(flags, KVS_REF_SPECIAL))
    Append(hostId, 128);
  else
    Append(hostId, 4);
  if (hostId.isNull()) CBaseStreamIdsWatcher::OnId(id, flags);
  return S_OK;
}

bool CAcGateStreamIdsWatcher::ScreenedToNull(const AcDbObjectId& id, AcDbDatabase* database, bool hard,
                                             std::int32_t kind) const {
  if (id.isNull()) return false;
  if (id.database() != database) return true;
  return !hard && kind != 128 && !IsKept(id);
}

Acad::ErrorStatus CAcGateStreamIdsWatcher::WriteIds(AcDbDwgFiler* filer, AcDbDatabase* database, IKvObject*) {
  const AcDb::FilerType type = filer->filerType();
  filer->writeInt32(m_ids.length());
  // Copies screen their references: ids of other drawings and ids that nothing keeps are not carried
  // into the copy. (Screening inside a deep-clone translation, and hard ids for an object's clone-along
  // list, wait for the deep-clone state.)
  const bool screened = ObjManagerMode() != 2 && type == AcDb::kCopyFiler;
  const bool cloneFiler = type == AcDb::kDeepCloneFiler || type == AcDb::kWblockCloneFiler;
  for (int i = 0; i < m_ids.length(); ++i) {
    const std::int32_t kind = i < m_kinds.GetSize() ? m_kinds[i] : 4;
    const bool hard = cloneFiler && kind == 20;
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
  if (count < 0) return Acad::eFilerError;
  const bool nullAll = ObjManagerMode() != 2 && ownId && ownId->isNull();
  AcDbObjectIdArray read(0, 8);
  for (Adesk::Int32 i = 0; i < count; ++i) {
    AcDbObjectId hostId;
    status = filer->readSoftPointerId(&hostId);
    if (status == Acad::eOk) status = filer->filerStatus();
    if (status != Acad::eOk) return status;
    if (nullAll) hostId.setNull();
    read.append(hostId);
  }
  for (int i = 0; i < read.length(); ++i) Append(read[i], 4);
  if (ownId) {
    if (m_ids.isEmpty())
      Append(*ownId, 4);
    else
      m_ids[0] = *ownId;
  }
  m_database = database;
  return Acad::eOk;
}

HRESULT CAcGateStreamIdsWatcher::OnIdRead(kvsWorkID& id, DWORD flags) {
  if (m_ids.isEmpty()) return E_FAIL;
  if (Holds(flags, KVS_REF_NOT_FILED)) {
    DropFirst();
    return 1;
  }
  const AcDbObjectId first = m_ids.first();
  const DWORD mode = ObjManagerMode();
  if (Holds(flags, KVS_REF_RELINK2))
    gIdsManager.updateLink(id, first, 2);
  else if ((mode & 0x180) != 0 && Holds(flags, KVS_REF_SPECIAL)) {
    if (!first.isNull()) gIdsManager.updateLink(id, first, 1);
  } else {
    // The object manager's state word (bits 32 and 64) is not reachable yet; its case re-links as here.
    gIdsManager.updateLink(id, first, 1);
  }
  DropFirst();
  return S_OK;
}
