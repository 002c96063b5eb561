// The adapter of a host dimension: its factory, its construction and its query.
#include "Dimensions/KvDbDimension.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDbDimensions.h>

KvDbDimension::KvDbDimension() {
  AddInterface(CLSID_KvDbDimensionFactory, this);
  if (gpKvStyleManager) m_dimScale = gpKvStyleManager->GetCurrentScale(true);
}

HRESULT KvDbDimension::CreateInstance(IKvObject** object) {
  if (!object) return E_POINTER;
  // The class allocator answers null rather than throwing: the caller gets no object and learns why.
  auto* made = new KvDbDimension;
  if (!made) {
    *object = nullptr;
    return E_OUTOFMEMORY;
  }
  *object = static_cast<IKvObject*>(static_cast<CDbEntity*>(made));
  return S_OK;
}

HRESULT KvDbDimension::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The adapter's own answers; the entity base answers the rest (its class id, which the measurement
  // factor of a platform dimension is asked by, and the object's interface table).
  struct Row {
    const IID* id;
    void* part;
  };
  const Row rows[] = {
      {&CLSID_KvDbDimensionFactory, this},
      {&IID_IKvDbEntity, static_cast<IKvDbEntity*>(this)},
  };
  for (const Row& row : rows) {
    if (*row.id != riid) continue;
    *ppv = row.part;
    AddRef();
    return S_OK;
  }
  return CDbEntity::QueryInterface(riid, ppv);
}

bool KvDbDimension::isKindOf(REFIID id) {
  return id == CLSID_KvDbDimensionFactory || CDbEntity::isKindOf(id) || (m_pSink.p && m_pSink->isKindOf(id));
}
