// CDbObject's host binding: owner and document, dependents with their link step, erase and the
// object's stream part.
#include <CDbObject.h>

#include "Documents/CKvDocumentManager.h"
#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "Managers/OwnerLookups.h"

#include <KT/KtWatcher.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>

// A refused object is left before anything changes. The prototype's erase runs ahead of the
// host's, so an E_FAIL from here on means that the prototype's step has already been done.
HRESULT CDbObject::erase() {
  if (m_lStatus & KVS_DB_UPDATE_REFUSED) return E_ACCESSDENIED;
  CDbObjectPrototype::erase();
  AcDbObject* pObj = nullptr;
  if (FAILED(OpenObject(pObj, m_acadId, AcDb::kForWrite)) || !pObj) return E_FAIL;
  const Acad::ErrorStatus status = pObj->erase();
  // Closed before the status is tested, so that a refused erase does not leave the object open.
  CloseObject(pObj);
  if (status != Acad::eOk) return E_FAIL;
  m_ownerId = kvsWorkID();
  return S_OK;
}

kvsWorkID CDbObject::getOwnerId() {
  // The owner is resolved on first need and then kept. For an unbound or erased object it stays
  // null, which callers here take as having no owner.
  if (m_ownerId.isNull() && m_acadId) {
    const AcDbObjectId id = m_acadId;
    if (!id.isErased()) KvResolveObjectDocument(m_ownerId, m_lStatus, nullptr, id, false);
  }
  return m_ownerId;
}

MComQIPtr<IKvDocument, &IID_IKvDocument> CDbObject::getDocument() {
  const kvsWorkID owner = getOwnerId();
  if (owner.isNull()) return MComQIPtr<IKvDocument, &IID_IKvDocument>();
  return gKvDocManager.GetDocumentById(owner);
}

// ---- Dependents ----

HRESULT CDbObject::AddDependentId(const kvsWorkID& id, bool link) {
  if (m_lStatus & KVS_DB_UPDATE_REFUSED) return KVS_E_CHANGE_REFUSED;
  if (id.isNull() || FindDependent(id) >= 0) return S_FALSE;
  writeEnabled(8);
  // Set before LinkDependent, because syncPersistentReactors clears it once the list is mirrored.
  // While it is set, loadDependentIds leaves the list alone; rebuilding from the host's reactors
  // would lose this change.
  m_lStatus |= KVS_DB_DEPENDENTS_CHANGED;
  m_dependentIDs.Add(id);
  if (link) LinkDependent(id);
  return S_OK;
}

HRESULT CDbObject::RemoveDependentId(const kvsWorkID& id, bool link) {
  if (m_lStatus & KVS_DB_UPDATE_REFUSED) return KVS_E_CHANGE_REFUSED;
  const int index = FindDependent(id);
  if (index < 0) return S_FALSE;
  writeEnabled(8);
  m_lStatus |= KVS_DB_DEPENDENTS_CHANGED;
  // The id must leave the list before LinkDependent runs, because the sync compares the whole list
  // with the host's reactors. With A, B, C and B removed, the list wants A and C, so B's reactor
  // is dropped.
  m_dependentIDs.RemoveAt(index);
  if (link) LinkDependent(id);
  return S_OK;
}

// The list is mirrored at once only for a bound object whose dependent is loaded and has an owner.
void CDbObject::LinkDependent(const kvsWorkID& id) {
  if (!m_acadId || !gpKvObjManager) return;
  IKvObject* object = nullptr;
  if (gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) return;
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> dependent;
  dependent = object;
  // The smart pointer holds its own reference by now, so the one GetObjectByID handed out is given
  // back.
  object->Release();
  if (!dependent || dependent->getOwnerId().isNull()) return;
  AcDbObject* pObj = nullptr;
  LOGERR2(OpenObject(pObj, m_acadId, AcDb::kForWrite));
  if (!pObj) return;
  syncPersistentReactors(pObj);
  CloseObject(pObj);
}

// ---- The stream part ----

HRESULT CDbObject::write(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  if (pStream->getMode() & KVS_STREAM_NO_OBJECT_PART) return S_OK;
  // The ids recorded so far, counted before writing: each id written is recorded once more (appended
  // behind them), so they are read from the watcher's list as they are written, with no copy of it.
  auto* watcher = dynamic_cast<CAcGateStreamIdsWatcher*>(KtStreamIdsWatcher::Current());
  const int count = watcher ? watcher->Ids().length() : 0;
  // The layout is a version block holding the count and then that many work ids. Without a watcher
  // the count is 0, and the block is still written so that read finds its version tag.
  HRESULT hr = pStream->putVersion(1, 0);
  if (SUCCEEDED(hr)) hr = pStream->writeInt(count);
  for (int i = 0; SUCCEEDED(hr) && i < count; ++i) {
    const kvsWorkID id = gIdsManager.getKvsIdByAcadId(watcher->Ids()[i], false);
    hr = pStream->writeWorkID(id);
  }
  if (SUCCEEDED(hr)) hr = pStream->writeVersionBlockEnd();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CDbObject::read(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  if (pStream->getMode() & KVS_STREAM_NO_OBJECT_PART) return S_OK;
  // Without a version tag there is no object part here, and S_FALSE is returned before anything is
  // consumed.
  if (pStream->getCurrentTagType() != kMST_Version) return S_FALSE;
  std::int32_t major = 0;
  HRESULT hr = pStream->getVersion(&major);
  if (FAILED(hr)) return hr;
  if (major != 1) return KVS_E_STREAM_FORMAT;
  std::int32_t count = 0;
  hr = pStream->readInt(count);
  if (FAILED(hr)) return hr;
  // The count comes from the stream, so it is checked against the smallest size of that many work
  // ids before the loop relies on it.
  if (!kvsStreamCountFits(pStream, count, kvsStreamMinItemSize(kMST_WorkID))) return KVS_E_STREAM_FORMAT;
  // The ids are read only to move past them to the block's end; they are not kept, and
  // m_dependentIDs is not filled from them.
  for (std::int32_t i = 0; i < count; ++i) {
    kvsWorkID id;
    hr = pStream->readWorkID(id);
    if (FAILED(hr)) return hr;
  }
  hr = pStream->readVersionBlockEnd();
  return FAILED(hr) ? hr : S_OK;
}
