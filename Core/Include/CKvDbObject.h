// CKvDbObject: the registered platform object class over a host object; its stream is the base's
// block followed by CDbObject's part.
#pragma once

#include <CDbObject.h>
#include <KvsDebug.h>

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
  // 6: the base's answer. A refused change (KVS_E_CHANGE_REFUSED) drops the pending dependent, xdata
  // and change flags; an unbound object has nothing to write back (S_FALSE).
  HRESULT update() override {
    const HRESULT hr = CDbObjectPrototype::update();
    if (FAILED(hr)) {
      if (hr == KVS_E_CHANGE_REFUSED) m_lStatus &= ~(KVS_DB_DEPENDENTS_CHANGED | KVS_DB_XDATA_CHANGED | KVS_DB_CHANGED);
      return hr;
    }
    if (!m_acadId) return S_FALSE;
    return hr;
  }
  // 20: the refresh from the host object, with no id.
  HRESULT syncEntity(const kvsWorkID* /*id*/) override { return refreshFromHost(nullptr); }

  // Own slot 14 of the base: the host binding marks the bound host object modified here, once per
  // refresh stamp; an unbound object has nothing to mark.
  HRESULT markHostModified() override { return S_OK; }

  // ---- IKvObject ----
  // The class interface answers the object; anything else goes to the base's chain.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == CLSID_CKvDbObject) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return CDbObjectPrototype::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvDbObject; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
