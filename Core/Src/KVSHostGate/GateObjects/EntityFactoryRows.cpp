// The entity factory rows and their common default.
#include "GateObjects/EntityFactoryRows.h"

#include <CKvDbEntity.h>

HRESULT FactoryNotBuilt(IKvObject** object) {
  if (object) *object = nullptr;
  return E_NOTIMPL;
}

constinit WiringRow<HRESULT(IKvObject**)> CreateKvUnknownEntity(&FactoryNotBuilt);
constinit WiringRow<HRESULT(IKvObject**)> CreateKvBlockRef(&FactoryNotBuilt);
constinit WiringRow<HRESULT(IKvObject**)> CreateKvImageRef(&FactoryNotBuilt);
constinit WiringRow<HRESULT(IKvObject**)> CreateKvDbEntity(&NewKvDbEntity);

HRESULT NewKvDbEntity(IKvObject** object) {
  // Nowhere to hand the object to: nothing is made.
  if (!object) return E_INVALIDARG;
  auto* made = new CKvDbEntity;  // KT's allocator; null when it fails
  *object = made ? static_cast<IKvObject*>(made) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}
