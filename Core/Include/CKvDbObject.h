// CKvDbObject: the registered platform object class over a host object. It writes changed data back
// into the host object (update), reloads the object from it once per refresh stamp (syncEntity) and
// marks the host object modified for undo before a change (markHostModified); its stream is the base's
// block followed by CDbObject's part.
//
// Implementation notes: update, syncEntity and markHostModified open the host object and are compiled
// into the gate (GateObjects/CKvDbObject.cpp). The named values travel as the host object's xdata of
// the application KVS_XDATA_APP.
#pragma once

#include <CDbObject.h>
#include <KvsDebug.h>

// The registered application under which the named values are the host object's xdata.
inline constexpr const WCHAR* KVS_XDATA_APP = u"KvsXdata5";

class CKvDbObject : public virtual CDbObject {
 public:
  CKvDbObject() = default;
  ~CKvDbObject() override = default;

  // ---- IKvDbObject ----
  // 2, 4: the base's block, then CDbObject's part; a failure is reported and answered.
  HRESULT write(IKvsStream* pStream) override {
    ERRRET2(CDbObjectPrototype::write(pStream));
    ERRRET2(CDbObject::write(pStream));
    return S_OK;
  }
  HRESULT read(IKvsStream* pStream) override {
    ERRRET2(CDbObjectPrototype::read(pStream));
    ERRRET2(CDbObject::read(pStream));
    return S_OK;
  }
  // 6: the base update, then the host object:
  // - erased: KVS_DB_HOST_GONE set, the pending dependent and xdata bits cleared, KVS_E_HOST_OBJECT_ERASED;
  // - a failed base update is answered (a refused change, KVS_E_CHANGE_REFUSED, also drops the pending
  //   dependent, xdata and change bits); an unbound object answers S_FALSE;
  // - pending dependents are mirrored and pending xdata written (the host object marked modified
  //   without undo); when the base changed something the host object is marked modified and
  //   KVS_DB_CHANGED and KVS_DB_HOST_MARKED are cleared. A host object that does not open answers the
  //   open's code; xdata the host refuses is reported and its code answered once the rest is done.
  HRESULT update() override;
  // 20: once per refresh stamp, unless refreshing is suspended or the object is unbound (S_FALSE): the
  // stamp is kept, the owner resolved (KVS_E_HOST_OBJECT_ERASED for an erased owner), the dependent
  // list and the named values reloaded from the host object. A failed open is answered; xdata that
  // cannot be read is reported and answered after the rest.
  HRESULT syncEntity(const kvsWorkID* id) override;

  // Own slot 14 of the base: opens the bound host object for write with undo recording once per refresh
  // stamp and sets KVS_DB_HOST_MARKED. S_OK without anything done for an unbound object, while
  // KVS_DB_HOST_MARKED is set or when it was done in this stamp; E_ACCESSDENIED when the open fails.
  HRESULT markHostModified() override;

  // ---- IKvObject ----
  // The class interface answers the object; anything else goes to CDbObject's chain.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == CLSID_CKvDbObject) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return CDbObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvDbObject; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
