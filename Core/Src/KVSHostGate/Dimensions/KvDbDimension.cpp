// The adapter of a host dimension: its factory and its query.
#include "Dimensions/KvDbDimension.h"

#include <Host/AcDbDimensions.h>

HRESULT KvDbDimension::CreateInstance(IKvObject** object) {
  if (!object) return E_POINTER;
  auto* made = new KvDbDimension;
  *object = made ? static_cast<IKvObject*>(made) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}

HRESULT KvDbDimension::QueryInterface(REFIID riid, void** ppv) {
  const HRESULT hr = CDbObject::QueryInterface(riid, ppv);
  if (SUCCEEDED(hr) || hr == E_POINTER || !m_pSink.p) return hr;
  return QueryOwner(m_pSink.p, riid, ppv);
}

bool KvDbDimension::isKindOf(REFIID id) { return CDbObject::isKindOf(id) || (m_pSink.p && m_pSink->isKindOf(id)); }
