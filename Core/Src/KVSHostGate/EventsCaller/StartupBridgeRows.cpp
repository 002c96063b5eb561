// The bridge rows of the platform's start and stop.
#include "EventsCaller/StartupBridgeRows.h"

#include "EventsCaller/CEventsCaller.h"
#include "GateObjects/EntityFactoryRows.h"

#include <KT/KT.h>
#include <ikavrix.h>
#include <KvTyp/KvTyp.h>

namespace {

// The sink advised until the bridge supplies its own: it handles no event.
struct PlaceholderSink final : IKvEventsSink {};
PlaceholderSink gPlaceholderSink;

HRESULT AdviseSink() {
  return gpKvContext ? gpKvContext->Advise(&gPlaceholderSink, 0, KtGetAdviseCookie(0)) : E_FAIL;
}
HRESULT UnadviseSink() { return gpKvContext ? gpKvContext->Unadvise(&gPlaceholderSink, 0) : E_FAIL; }
void Nothing() {}
void RefreshPickFirst() { gEventsCaller.RefreshPickfirstRecord(); }

}  // namespace

constinit WiringRow<HRESULT()> AdviseEventsSink(&AdviseSink);
constinit WiringRow<HRESULT()> UnadviseEventsSink(&UnadviseSink);
constinit WiringRow<void()> AdviseParamsManager(&Nothing);
constinit WiringRow<void()> UnadviseParamsManager(&Nothing);
constinit WiringRow<HRESULT(IKvObject**)> CreateConstructionLine(&FactoryNotBuilt);
constinit WiringRow<void()> PickFirstChanged(&RefreshPickFirst);
