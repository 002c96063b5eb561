// The platform's body holder and its plain body.
//
// Implementation notes: the holder asks the object manager for its body when it is made (so the gate's
// factory, once registered, makes the body) and keeps the body's IKv3dBody part with one reference. The
// plain body stands for a body of another implementation than the gate's: it overrides only what the
// interfaces leave without a body, with E_NOTIMPL and cleared out-arguments.
#include "objects/KvBodyHolder.h"

#include <IKvModeler.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypBodyHolderTesting.h>
#include <KvsIds.h>

#include "testing/KvTypReset.h"

namespace {

bool s_foreignBodies = false;

class KvPlatformPlainBody final : public IKv3dBody {
 public:
  HRESULT save(IKvsStream* stream) override { return IKv3dBody::save(stream); }
  HRESULT load(IKvsStream* stream) override { return IKv3dBody::load(stream); }
  HRESULT _fevOp3(kvsWorkID& id, GUID& classId) override {
    id.setNull();
    classId = GUID{};
    return E_NOTIMPL;
  }
  HRESULT _fevOp4(std::int32_t& value) override { return Zero(value); }
  HRESULT _fevOp5(std::int32_t& value) override { return Zero(value); }
  HRESULT _fevOp6(std::int32_t& value) override { return Zero(value); }
  HRESULT _fevOp7(std::int32_t& value) override { return Zero(value); }
  HRESULT _fevOp8(std::int32_t& value) override { return Zero(value); }
  HRESULT _fevOp9(std::int32_t& value) override { return Zero(value); }
  HRESULT _fevOp12(KvsArray<kvsWorkID>& ids) override { return Empty(ids); }
  IKvObject* _fevOp13() override { return nullptr; }
  HRESULT _fevOp14(KvsArray<kvsWorkID>& ids) override { return Empty(ids); }
  HRESULT _geomOp1() override { return E_NOTIMPL; }
  HRESULT _geomOp2(const KvFEVRefKeyData& /*key*/, KvsEntityGeometry& geometry) override {
    geometry.setNull();
    return E_NOTIMPL;
  }
  HRESULT _geomOp3() override { return E_NOTIMPL; }
  HRESULT _geomOp4() override { return E_NOTIMPL; }
  HRESULT _geomOp5() override { return E_NOTIMPL; }
  HRESULT _geomOp6() override { return E_NOTIMPL; }
  bool _geomOp7() override { return true; }
  std::int32_t _geomOp8(const kvsWorkID&, const KvFEVRefKeyData&, std::int32_t) override { return 0; }
  std::int32_t _geomOp9(const kvsWorkID&, const KvFEVRefKeyData&, std::int32_t) override { return 0; }
  bool _geomOp10() override { return false; }
  IKvObject* _geomOp11() override { return nullptr; }

 private:
  static HRESULT Zero(std::int32_t& value) {
    value = 0;
    return E_NOTIMPL;
  }
  static HRESULT Empty(KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    return E_NOTIMPL;
  }
};

class KvPlatformBodyHolder final : public IKv3dBodyHolder {
 public:
  KvPlatformBodyHolder() {
    if (s_foreignBodies) {
      m_pBody = kvs::testing::kvtyp::makeForeignBody();
      return;
    }
    IKvObject* made = nullptr;
    if (!gpKvObjManager || FAILED(gpKvObjManager->CreateObject(CLSID_KvBodyConstructorFactory, &made, 0)) ||
        !made)
      return;
    void* part = nullptr;
    if (SUCCEEDED(made->QueryInterface(IID_IKv3dBody, &part)) && part) m_pBody = static_cast<IKv3dBody*>(part);
    made->Release();
  }
  ~KvPlatformBodyHolder() override {
    if (m_pBody) m_pBody->Release();
  }

  IKv3dBody* body() override { return m_pBody; }

 private:
  IKv3dBody* m_pBody = nullptr;  // one reference
};

}  // namespace

namespace kvs::standin::kvtyp {

HRESULT MakeBodyHolder(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = new KvPlatformBodyHolder;
  return S_OK;
}

void ResetBodyHolders() {
  s_foreignBodies = false;
}

}  // namespace kvs::standin::kvtyp

namespace kvs::testing::kvtyp {

void setHolderBodyForeign(bool foreign) {
  kvs::standin::kvtyp::EnsureReset();
  s_foreignBodies = foreign;
}

IKv3dBody* makeForeignBody() {
  IKv3dBody* body = new KvPlatformPlainBody;
  if (body) body->AddRef();
  return body;
}

}  // namespace kvs::testing::kvtyp
