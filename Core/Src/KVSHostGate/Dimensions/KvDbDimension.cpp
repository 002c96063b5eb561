// The placeholder adapter of a host dimension: its factory, its query and the recorded fill.
#include "Dimensions/KvDbDimension.h"

#include <Host/AcDbDimensions.h>

namespace {

std::vector<KvDbDimensionSetCall>& Calls() {
  static std::vector<KvDbDimensionSetCall> calls;
  return calls;
}

HRESULT gSetResult = S_OK;

}  // namespace

HRESULT KvDbDimension::CreateInstance(IKvObject** object) {
  if (!object) return E_POINTER;
  auto* made = new KvDbDimension;
  *object = made ? static_cast<IKvObject*>(made) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}

HRESULT KvDbDimension::set(AcDbDimension* pDim, IKvObject* pSink) {
  KvDbDimensionSetCall call;
  call.dimension = pDim;
  if (pDim && pDim->isA()) call.className = pDim->isA()->name();
  call.sink = pSink;
  Calls().push_back(call);
  return gSetResult;
}

const std::vector<KvDbDimensionSetCall>& KvDbDimension::SetCalls() { return Calls(); }

void KvDbDimension::SetSetResult(HRESULT result) { gSetResult = result; }

void KvDbDimension::ResetSetRecord() {
  Calls().clear();
  gSetResult = S_OK;
}

HRESULT KvDbDimension::QueryInterface(REFIID riid, void** ppv) {
  const HRESULT hr = CDbObject::QueryInterface(riid, ppv);
  if (SUCCEEDED(hr) || hr == E_POINTER || !m_pSink.p) return hr;
  return QueryOwner(m_pSink.p, riid, ppv);
}

bool KvDbDimension::isKindOf(REFIID id) { return CDbObject::isKindOf(id) || (m_pSink.p && m_pSink->isKindOf(id)); }
