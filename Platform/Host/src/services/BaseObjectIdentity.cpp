// The automation object of one entity, as far as its base-object interface: the entity's id.
#include <Host/AcAutomation.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/HostTesting.h>

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <new>

namespace {

class BaseObjectIdentity final : public IAcadBaseObjectIdentity {
 public:
  explicit BaseObjectIdentity(const AcDbObjectId& id) : m_id(id) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IAcadBaseObjectIdentity) return E_NOINTERFACE;
    *object = static_cast<IAcadBaseObjectIdentity*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetObjectId(AcDbObjectId* id) override {
    const auto fault = kvs::testing::faults().check("host.automation.GetObjectId", "BaseObject");
    std::string text = "BaseObject " + kvs::testing::host::idName(m_id);
    if (fault) text += " failed";
    kvs::testing::record("host.automation", "GetObjectId", std::move(text));
    if (!id) return E_POINTER;
    *id = AcDbObjectId::kNull;
    if (fault) return *fault ? static_cast<HRESULT>(*fault) : E_FAIL;
    *id = m_id;
    return S_OK;
  }

 private:
  ~BaseObjectIdentity() = default;
  AcDbObjectId m_id;
  ULONG m_refs = 1;
};

}  // namespace

namespace kvs::testing::host {

IUnknown* automationObject(const AcDbObjectId& id) {
  return new (std::nothrow) BaseObjectIdentity(id);
}

}  // namespace kvs::testing::host
