// The bridge rows of the platform's start and stop.
#include "EventsCaller/StartupBridgeRows.h"

#include "ConstructionLine/CKvConstructionLine.h"

#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/CKvEventsSink.h"
#include "KVSHostGate/CParamsManager.h"

#include <KT/KT.h>
#include <ikavrix.h>
#include <KvTyp/KvTyp.h>

namespace {

HRESULT AdviseSink(IKvEventsSink* sink) {
  return gpKvContext ? gpKvContext->Advise(sink, 0, KtGetAdviseCookie(0)) : E_FAIL;
}
HRESULT UnadviseSink(IKvEventsSink* sink) { return gpKvContext ? gpKvContext->Unadvise(sink, 0) : E_FAIL; }

HRESULT AdviseEvents() { return AdviseSink(&gKvEventsSink); }
HRESULT UnadviseEvents() { return UnadviseSink(&gKvEventsSink); }
void AdviseParams() { AdviseSink(&gParamsManager); }
void UnadviseParams() { UnadviseSink(&gParamsManager); }
void RefreshPickFirst() { gEventsCaller.RefreshPickfirstRecord(); }

}  // namespace

constinit WiringRow<HRESULT()> AdviseEventsSink(&AdviseEvents);
constinit WiringRow<HRESULT()> UnadviseEventsSink(&UnadviseEvents);
constinit WiringRow<void()> AdviseParamsManager(&AdviseParams);
constinit WiringRow<void()> UnadviseParamsManager(&UnadviseParams);
constinit WiringRow<HRESULT(IKvObject**)> CreateConstructionLine(&CreateKvConstructionLine);
constinit WiringRow<void()> PickFirstChanged(&RefreshPickFirst);
