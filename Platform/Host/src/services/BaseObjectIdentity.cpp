// The automation object of one entity, as far as its base-object interface: the entity's id.
#include <Host/AcAutomation.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/HostTesting.h>

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <new>

#include "services/HostComObject.h"

namespace {

class BaseObjectIdentity final : public kvs::standin::host::HostComObject<IAcadBaseObjectIdentity> {
 public:
  explicit BaseObjectIdentity(const AcDbObjectId& id) : m_id(id) {}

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
  const IID& InterfaceId() const override { return IID_IAcadBaseObjectIdentity; }
  ~BaseObjectIdentity() override = default;
  AcDbObjectId m_id;
};

}  // namespace

namespace kvs::testing::host {

IUnknown* automationObject(const AcDbObjectId& id) {
  return new (std::nothrow) BaseObjectIdentity(id);
}

}  // namespace kvs::testing::host
