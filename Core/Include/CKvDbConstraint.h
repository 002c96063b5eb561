// CKvDbConstraint: a registered variant of CKvDbObject for 3D constraints that only carries data. Its
// stream is CKvDbObject's framed by one version block 1.0.
#pragma once

#include <CKvDbObject.h>
#include <IKvObjects.h>
#include <KvsDebug.h>

#include <cstdint>

// The class interface of the constraint {00000007-7007-AAAA-AAAA-050B00000000}.
inline constexpr CLSID CLSID_CKvDbConstraint = KvsPlatformGuid(0x00000007, KVS_GUID_GROUP_7007);

// A version number that a stream fills through a pointer and that the caller compares as a number.
struct KvsVersionNumber {
  std::int32_t value = 0;
  operator std::int32_t*() { return &value; }
  operator std::int32_t() const { return value; }
};

class CKvDbConstraint : public virtual CKvDbObject, public virtual IKvDb3dConstraint {
 public:
  CKvDbConstraint() = default;
  ~CKvDbConstraint() override = default;

  // ---- IKvDbObject ----
  // A version block 1.0 around the object's data; no stream: E_POINTER.
  HRESULT write(IKvsStream* pStream) override {
    if (!pStream) return E_POINTER;
    ERRRET2(pStream->putVersion(1, 0));
    ERRRET2(CKvDbObject::write(pStream));
    ERRRET2(pStream->writeVersionBlockEnd());
    return S_OK;
  }
  // Nothing is read unless the next item opens a block of major version 1 (the minor is not looked at).
  HRESULT read(IKvsStream* pStream) override {
    RETERRIF(!pStream || pStream->getCurrentTagType() != kMST_Version, KVS_E_STREAM_FORMAT);
    KvsVersionNumber major;
    std::int32_t minor = 0;
    ERRRET2(pStream->getVersion(major, &minor));
    RETERRIF(major != 1, KVS_E_STREAM_FORMAT);
    ERRRET2(CKvDbObject::read(pStream));
    ERRRET2(pStream->readVersionBlockEnd());
    return S_OK;
  }

  // ---- IKvDb3dConstraint: neutral answers ----
  HRESULT _cnsSlot0() override { return E_NOTIMPL; }
  HRESULT _cnsSlot1() override { return E_NOTIMPL; }
  kvsWorkID _cnsSlot2() override { return kvsWorkID(); }
  kvsWorkID _cnsSlot3() override { return kvsWorkID(); }
  kvsWorkID _cnsSlot4() override { return kvsWorkID(); }
  kvsWorkID _cnsSlot5() override { return kvsWorkID(); }
  bool _cnsSlot6() override { return false; }
  bool _cnsSlot7() override { return false; }
  void _cnsSlot8(KvsArray<kvsWorkID>& ids) override { ids.RemoveAll(); }
  bool _cnsSlot9() override { return false; }
  // 10-12: not implemented for a data-only constraint; each call reports it.
  bool _cnsSlot10() override {
    LOGERR(E_NOTIMPL);
    return false;
  }
  bool _cnsSlot11() override {
    LOGERR(E_NOTIMPL);
    return false;
  }
  bool _cnsSlot12() override {
    LOGERR(E_NOTIMPL);
    return false;
  }
  std::int32_t _cnsSlot13() override { return _cnsSlot6() ? 1 : 2; }

  // ---- IKvObject ----
  // The class interface answers the object; otherwise CKvDbObject's chain, then IKvDb3dConstraint's.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == CLSID_CKvDbConstraint) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    const HRESULT hr = CKvDbObject::QueryInterface(riid, ppv);
    if (SUCCEEDED(hr)) return hr;
    return IKvDb3dConstraint::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvDb3dConstraint; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
