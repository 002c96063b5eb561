// The control library's part of IKvDbObject: its members, the change flags, parent and children ids,
// pending references, albums, the erase test and the object's IKvObject operations.
#include <IKvEntities.h>
#include <KvPendingReferences.h>

IKvDbObject::IKvDbObject() = default;

// The entity part outlives its owner only when someone else holds it: it no longer names the owner.
IKvDbObject::~IKvDbObject() {
  if (m_pSink.p && m_pSink.p->m_pOwner == this) m_pSink.p->m_pOwner = nullptr;
  delete m_pPendingRefs;
}

HRESULT IKvDbObject::addPendingReference(AcDbObject* object, const WCHAR* name) {
  if (!object) return E_POINTER;
  if (!m_pPendingRefs) m_pPendingRefs = new KvPendingReferenceMap;
  if (!m_pPendingRefs) return E_OUTOFMEMORY;
  m_pPendingRefs->SetAt(object, KvsStringW(name ? name : u""));
  return S_OK;
}

void IKvDbObject::clearPendingReferences() {
  delete m_pPendingRefs;
  m_pPendingRefs = nullptr;
}

LONG IKvDbObject::getObjChangesFlags() {
  return m_lStatus;
}

void IKvDbObject::setObjChangesFlags(LONG flags) {
  m_lStatus = flags;
}

// Albums are kept by the platform's album service, which a plain object does not reach: no albums.
HRESULT IKvDbObject::getAlbums(IKvAlbums** albums) {
  if (albums) *albums = nullptr;
  return S_FALSE;
}

HRESULT IKvDbObject::setParentID(const kvsWorkID& parentId) {
  m_parentID = parentId;
  return S_OK;
}

// The children in the order they were recorded; S_FALSE when there are none.
HRESULT IKvDbObject::getChildrenIDsEx(KvsArray<kvsWorkID>& ids, DWORD /*flags*/) {
  ids.RemoveAll();
  ids.Append(m_childrenIDs);
  return ids.GetSize() > 0 ? S_OK : S_FALSE;
}

// S_FALSE, with the null id, when no parent was set.
HRESULT IKvDbObject::getParent(kvsWorkID& parentId) {
  parentId = m_parentID;
  return m_parentID.isNull() ? S_FALSE : S_OK;
}

// An object whose host entity lies on a locked layer refuses to be erased.
bool IKvDbObject::canBeErased() {
  return (m_lStatus & KVS_DB_UPDATE_REFUSED) == 0;
}

HRESULT IKvDbObject::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvDbObject) {
    *ppv = this;
    AddRef();
    return S_OK;
  }
  const HRESULT hr = IKvPropertySource::QueryInterface(riid, ppv);
  if (SUCCEEDED(hr) || !ppv) return hr;
  // What the object does not answer, its entity part may (its typed geometry views, its interfaces),
  // under KT's re-entry guard: a part that hands the id back ends the round.
  if (m_pSink.p && SUCCEEDED(QueryOwner(m_pSink.p, riid, ppv)) && *ppv) return S_OK;
  *ppv = nullptr;
  return hr;
}

// The object keeps no group pointers: there is nothing to reset or to append.
HRESULT IKvDbObject::_onResetGrpPtrs() {
  return S_OK;
}

HRESULT IKvDbObject::_onAppendGrpObjPtrs(void* /*objPtrMap*/, bool /*flag*/) {
  return S_OK;
}

bool IKvDbObject::isKindOf(REFIID id) {
  return id == IID_IKvDbObject || IKvObject::isKindOf(id);
}

// The object's own state stays as it is; classes that cache more invalidate that themselves.
void IKvDbObject::invalidate() {
  IKvObject::invalidate();
}
