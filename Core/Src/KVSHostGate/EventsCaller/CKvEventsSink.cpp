// The module's receiver of the platform's own events.
#include "EventsCaller/CKvEventsSink.h"

#include "EventsCaller/CEventsCaller.h"
#include "GateUtils/CrossedObjects.h"
#include "IGate/CKvNativeGate.h"
#include "PropManager2/PlatformReady.h"

namespace {

constexpr std::int32_t kEventPlatformReady = 4;
constexpr std::int32_t kEventConvertCrossed = 14;

}  // namespace

constinit CKvEventsSink gKvEventsSink;

HRESULT CKvEventsSink::OnSystemEvent(std::int32_t code, KvsEventParam*, void*) {
  if (code == kEventPlatformReady) {
    gbPlatformReady = true;
    // Classes the platform bound to new host classes at run time join the hierarchy only on request.
    auto* gate = dynamic_cast<CKvNativeGate*>(gpKvNativeGate);
    if (gate && gate->m_bRebuildHierarchy) gate->RebuildClassHierarchy();
  } else if (code == kEventConvertCrossed) {
    ConvertCrossedObjects();
  }
  return S_OK;
}

HRESULT CKvEventsSink::ApplyPendingUpdates() {
  gEventsCaller.ApplyPendingUpdates();
  return S_OK;
}
