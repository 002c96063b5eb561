// CDbObject: the platform object bound to a host object, on the platform's object base. It binds one
// platform object to one host object id, mirrors its dependent list as persistent reactors on the host
// object, finds the platform document the object belongs to, erases the host object with the platform
// object and adds its own part to the object's stream.
//
// Implementation notes: CDbObjectPrototype is a virtual base, so the most derived class builds it (and
// IKvDbObject, IKvPropertySource, IKvObject) once. The operations that reach the host (open host
// objects, the id link map, persistent reactors, the stream-ids watcher) are compiled into the gate
// (GateObjects/CDbObject*.cpp); this header names the host object class forward only.
#pragma once

#include <IKvDocuments.h>
#include <KvsHostObjectId.h>
#include <KvxCtl/KvxCtl.h>

#include <cstdint>

class AcDbObject;

// Bits of m_lStatus that the bound objects set or test (KVS_DB_CHANGED, KVS_DB_UPDATE_REFUSED and
// KVS_DB_XDATA_CHANGED come with the object base).
// The host object was marked modified for undo in the current refresh stamp; cleared by an update.
inline constexpr LONG KVS_DB_HOST_MARKED = 0x2;
// The host object is erased or lies in another document.
inline constexpr LONG KVS_DB_HOST_GONE = 0x4;
// The object has dependents mirrored on its host object.
inline constexpr LONG KVS_DB_DEPENDENTS_MIRRORED = 0x2000;
// The dependent list changed since the last update.
inline constexpr LONG KVS_DB_DEPENDENTS_CHANGED = 0x10000;
// What the bound objects answer when a change is refused (a locked host entity).
inline constexpr HRESULT KVS_E_CHANGE_REFUSED = static_cast<HRESULT>(0x8004BA1E);
// What update and syncEntity answer when the host object is erased.
inline constexpr HRESULT KVS_E_HOST_OBJECT_ERASED = static_cast<HRESULT>(0x8004BA21);
// The base update's answer when nothing changed, beside S_FALSE.
inline constexpr HRESULT KVS_S_UNCHANGED = static_cast<HRESULT>(0x0004BA09);
// The stream mode bit of a copy: no CDbObject part is written or read.
inline constexpr DWORD KVS_STREAM_NO_OBJECT_PART = 0x10000;

class CDbObject : public virtual CDbObjectPrototype {
 public:
  CDbObject() = default;
  ~CDbObject() override = default;

  // ---- IKvDbObject ----
  // 1: E_ACCESSDENIED while KVS_DB_UPDATE_REFUSED is set. Otherwise the base erase (its answer is not
  // used), then the host object is erased: E_FAIL when it does not open or refuses, else the owner id
  // is cleared and S_OK.
  HRESULT erase() override;
  // 2: a version block 1.0 with the work ids of the host ids the gate's stream-ids watcher recorded so
  // far (a count of 0 when another watcher or none is current). Nothing in a copy stream.
  HRESULT write(IKvsStream* pStream) override;
  // 4: S_FALSE when no block is there; another major version, a negative count or one larger than
  // the stream still holds answer KVS_E_STREAM_FORMAT. The ids are read (so the stream reports them to
  // the current watcher) but not kept. Nothing in a copy stream.
  HRESULT read(IKvsStream* pStream) override;
  // 8: the documents manager's document of the owner id; none without one.
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override;
  // 9: the owner id; a null one is first resolved from the host object when it is bound and not
  // erased (which may set KVS_DB_HOST_GONE).
  kvsWorkID getOwnerId() override;
  // 12, 13: KVS_E_CHANGE_REFUSED while KVS_DB_UPDATE_REFUSED is set; S_FALSE for a null id, an id
  // already held (add) or not held (remove); otherwise writeEnabled(8), KVS_DB_DEPENDENTS_CHANGED and
  // the list changes. With link, a bound object whose dependent is loaded and has an owner mirrors the
  // list on its host object at once (a host object that does not open is reported; S_OK all the same,
  // the list has changed).
  HRESULT AddDependentId(const kvsWorkID& id, bool link) override;
  HRESULT RemoveDependentId(const kvsWorkID& id, bool link) override;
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

  // ---- Own operations, each given the bound host object already open ----
  // Makes the host object's persistent reactors match the dependent list (dependents by their host
  // ids, a dimension by its associativity container); keeps a container that stands for this object's
  // own host object and removes every other reactor the list does not name. Sets
  // KVS_DB_DEPENDENTS_MIRRORED when there are dependents, clears KVS_DB_DEPENDENTS_CHANGED. E_INVALIDARG
  // without an object; a refusal of the add or the removal is reported and answered after both ran.
  virtual HRESULT syncPersistentReactors(AcDbObject* pObj);
  // Rebuilds the dependent list from the host object's persistent reactors (a container by the object
  // it stands for). E_FAIL without an object; S_FALSE, the list kept, without an owner id or while
  // KVS_DB_DEPENDENTS_CHANGED is set.
  virtual HRESULT loadDependentIds(AcDbObject* pObj);
  // Adds (removes) the ids as persistent reactors of the object and, for a block reference, of each of
  // its attributes. E_INVALIDARG without an object, S_FALSE without an owner id, S_OK for no ids,
  // E_ACCESSDENIED for a proxy; a refusal by the host (an id or an attribute) is reported and answers
  // E_FAIL after the other ids were done.
  virtual HRESULT addPersistentReactors(AcDbObject* pObj, const KvsArray<KvsHostObjectId>& ids);
  virtual HRESULT removePersistentReactors(AcDbObject* pObj, const KvsArray<KvsHostObjectId>& ids);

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
  LONG m_attachedChangeCount = -1;  // the change counter (m_lChangeCount) at the last association attach

 private:
  int FindDependent(const kvsWorkID& id) const {
    for (int i = 0; i < m_dependentIDs.GetSize(); ++i)
      if (m_dependentIDs[i] == id) return i;
    return -1;
  }
  // The link step of AddDependentId and RemoveDependentId for the dependent of id.
  void LinkDependent(const kvsWorkID& id);
  // Adds or removes persistent reactors (addPersistentReactors, removePersistentReactors).
  HRESULT ChangePersistentReactors(AcDbObject* pObj, const KvsArray<KvsHostObjectId>& ids, bool add);
};
