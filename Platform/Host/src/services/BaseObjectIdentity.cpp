// The automation object of one entity, as far as its base-object interface: the entity's id.
#include <Host/AcAutomation.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/HostTesting.h>

#include <new>

#include "services/AutomationModel.h"
#include "services/HostComObject.h"

namespace {

// Wraps one entity id in a counted COM object whose GetObjectId journals the call and hands the id
// back.
class BaseObjectIdentity final
    : public kvs::standin::host::HostComObject<kvs::standin::host::NoLateBinding<IAcadBaseObjectIdentity>> {
 public:
  explicit BaseObjectIdentity(const AcDbObjectId& id) : m_id(id) {}

  HRESULT GetObjectId(AcDbObjectId* id) override {
    const HRESULT hr = kvs::standin::host::AutomationCall("GetObjectId", "GetObjectId", "BaseObject",
                                                          "BaseObject", kvs::testing::host::idName(m_id));
    // Tested after the journaled call, so even a null pointer leaves a journal line.
    if (!id) return E_POINTER;
    *id = AcDbObjectId::kNull;
    if (hr != S_OK) return hr;
    *id = m_id;
    return S_OK;
  }

 private:
  const IID& InterfaceId() const override { return IID_IAcadBaseObjectIdentity; }
  // Private, so outside code ends the object through Release and not by deleting it.
  ~BaseObjectIdentity() override = default;
  AcDbObjectId m_id;
};

}  // namespace

namespace kvs::testing::host {

IUnknown* automationObject(const AcDbObjectId& id) {
  // The caller gets the first reference, or null when memory runs out.
  return new (std::nothrow) BaseObjectIdentity(id);
}

}  // namespace kvs::testing::host
