// The adapter of a host dimension: its factory, its construction and its query.
#include "Dimensions/KvDbDimension.h"

#include <Host/AcDbDimensions.h>

KvDbDimension::KvDbDimension() { AddInterface(CLSID_KvDbDimensionFactory, this); }

HRESULT KvDbDimension::CreateInstance(IKvObject** object) {
  if (!object) return E_POINTER;
  auto* made = new KvDbDimension;
  *object = made ? static_cast<IKvObject*>(static_cast<CDbEntity*>(made)) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}

HRESULT KvDbDimension::QueryInterface(REFIID riid, void** ppv) { return CDbEntity::QueryInterface(riid, ppv); }

bool KvDbDimension::isKindOf(REFIID id) { return CDbEntity::isKindOf(id) || (m_pSink.p && m_pSink->isKindOf(id)); }
