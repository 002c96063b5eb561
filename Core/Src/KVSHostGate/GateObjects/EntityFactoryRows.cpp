// The entity factory rows and their common default.
#include "GateObjects/EntityFactoryRows.h"

HRESULT FactoryNotBuilt(IKvObject** object) {
  if (object) *object = nullptr;
  return E_NOTIMPL;
}

constinit WiringRow<HRESULT(IKvObject**)> CreateKvUnknownEntity(&FactoryNotBuilt);
constinit WiringRow<HRESULT(IKvObject**)> CreateKvBlockRef(&FactoryNotBuilt);
constinit WiringRow<HRESULT(IKvObject**)> CreateKvImageRef(&FactoryNotBuilt);
constinit WiringRow<HRESULT(IKvObject**)> CreateKvDbEntity(&FactoryNotBuilt);
