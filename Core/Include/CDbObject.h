// CDbObject: the platform object bound to a host object, on the platform's object base. This header
// holds the part the object chain relies on: members, identity, dependents, erase and its stream part.
//
// Implementation notes: CDbObjectPrototype is a virtual base, so the most derived class builds it (and
// IKvDbObject, IKvPropertySource, IKvObject) once. The host binding (owner resolution, persistent
// reactors, the host object's erase) joins the operations below where they say so.
#pragma once

#include <IKvDocuments.h>
#include <KvsHostObjectId.h>
#include <KvxCtl/KvxCtl.h>

#include <cstdint>

// The bit of m_lStatus that says the dependent list changed since the last update.
inline constexpr LONG KVS_DB_DEPENDENTS_CHANGED = 0x10000;
// What the bound objects answer when a change is refused (a locked host entity).
inline constexpr HRESULT KVS_E_CHANGE_REFUSED = static_cast<HRESULT>(0x8004BA1E);
// The stream mode bit of a copy: no CDbObject part is written or read.
inline constexpr DWORD KVS_STREAM_NO_OBJECT_PART = 0x10000;

class CDbObject : public virtual CDbObjectPrototype {
 public:
  CDbObject() = default;
  ~CDbObject() override = default;

  // ---- IKvDbObject ----
  // 1: refused (E_ACCESSDENIED) while KVS_DB_UPDATE_REFUSED is set; otherwise the base erase (its
  // answer is not used) and the owner id is cleared.
  HRESULT erase() override {
    if (m_lStatus & KVS_DB_UPDATE_REFUSED) return E_ACCESSDENIED;
    CDbObjectPrototype::erase();
    m_ownerId = kvsWorkID();
    return S_OK;
  }
  // 2: a version block 1.0 with the ids recorded for the object (none yet: a count of 0).
  HRESULT write(IKvsStream* pStream) override {
    if (!pStream) return E_POINTER;
    if (pStream->getMode() & KVS_STREAM_NO_OBJECT_PART) return S_OK;
    HRESULT hr = pStream->putVersion(1, 0);
    if (SUCCEEDED(hr)) hr = pStream->writeInt(0);
    if (SUCCEEDED(hr)) hr = pStream->writeVersionBlockEnd();
    return FAILED(hr) ? hr : S_OK;
  }
  // 4: S_FALSE when no block is there; another major version, a negative count or one larger than
  // the stream still holds answer KVS_E_STREAM_FORMAT. The ids are read (so the stream reports them)
  // but not kept.
  HRESULT read(IKvsStream* pStream) override {
    if (!pStream) return E_POINTER;
    if (pStream->getMode() & KVS_STREAM_NO_OBJECT_PART) return S_OK;
    if (pStream->getCurrentTagType() != kMST_Version) return S_FALSE;
    std::int32_t major = 0;
    HRESULT hr = pStream->getVersion(&major);
    if (FAILED(hr)) return hr;
    if (major != 1) return KVS_E_STREAM_FORMAT;
    std::int32_t count = 0;
    hr = pStream->readInt(count);
    if (FAILED(hr)) return hr;
    if (count < 0 || static_cast<DWORD>(count) > pStream->getRemainingSize()) return KVS_E_STREAM_FORMAT;
    for (std::int32_t i = 0; i < count; ++i) {
      kvsWorkID id;
      hr = pStream->readWorkID(id);
      if (FAILED(hr)) return hr;
    }
    hr = pStream->readVersionBlockEnd();
    return FAILED(hr) ? hr : S_OK;
  }
  // 8: the document comes from the documents manager by the owner id; none while unbound.
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override {
    return MComQIPtr<IKvDocument, &IID_IKvDocument>();
  }
  kvsWorkID getOwnerId() override { return m_ownerId; }
  // 12, 13: KVS_E_CHANGE_REFUSED while KVS_DB_UPDATE_REFUSED is set; S_FALSE for a null id, an id
  // already held (add) or not held (remove); otherwise writeEnabled(8), KVS_DB_DEPENDENTS_CHANGED and
  // the list changes. link is taken up by the host binding.
  HRESULT AddDependentId(const kvsWorkID& id, bool /*link*/) override {
    if (m_lStatus & KVS_DB_UPDATE_REFUSED) return KVS_E_CHANGE_REFUSED;
    if (id.isNull() || FindDependent(id) >= 0) return S_FALSE;
    writeEnabled(8);
    m_lStatus |= KVS_DB_DEPENDENTS_CHANGED;
    m_dependentIDs.Add(id);
    return S_OK;
  }
  HRESULT RemoveDependentId(const kvsWorkID& id, bool /*link*/) override {
    if (m_lStatus & KVS_DB_UPDATE_REFUSED) return KVS_E_CHANGE_REFUSED;
    const int index = FindDependent(id);
    if (index < 0) return S_FALSE;
    writeEnabled(8);
    m_lStatus |= KVS_DB_DEPENDENTS_CHANGED;
    m_dependentIDs.RemoveAt(index);
    return S_OK;
  }
  HRESULT GetDependentIds(KvsArray<kvsWorkID>& ids) override {
    ids = m_dependentIDs;
    return S_OK;
  }
  // 23: event 1 with an entity part clears the owner id and passes the event to the base; anything
  // else is not handled.
  HRESULT onSystemEvent(std::int32_t event, WPARAM wParam, LPARAM lParam) override {
    if (event != 1 || !m_pSink.p) return E_NOTIMPL;
    m_ownerId = kvsWorkID();
    return CDbObjectPrototype::onSystemEvent(1, wParam, lParam);
  }

  // ---- IKvObject ----
  // As the base's query, but the class id answers the CDbObject part: the virtual prototype base sits
  // at another address.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == CLSID_CDbObjectPrototype) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvDbObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &CLSID_CDbObjectPrototype; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // ---- Members ----
  KvsHostObjectId m_acadId;  // the bound host object's id; null until the object is bound
  kvsWorkID m_ownerId;       // the platform id of the object's owner, resolved on demand
  std::int32_t m_hostStamp = -1;  // the refresh stamp at which the host object was last marked modified

 protected:
  // The refresh from the host object (slot 20 of the registered classes); id may be null. The host
  // binding reads the host object here; until an object is bound there is nothing to refresh (S_FALSE).
  HRESULT refreshFromHost(const kvsWorkID* /*id*/) { return S_FALSE; }

 private:
  int FindDependent(const kvsWorkID& id) const {
    for (int i = 0; i < m_dependentIDs.GetSize(); ++i)
      if (m_dependentIDs[i] == id) return i;
    return -1;
  }
};
