// The entity factory rows and their common default.
#include "GateObjects/CKvBlockRef.h"
#include "GateObjects/CKvImageRef.h"
#include "GateObjects/CKvUnknownEntity.h"
#include "GateObjects/EntityFactoryRows.h"

#include <CKvDbEntity.h>

HRESULT FactoryNotBuilt(IKvObject** object) {
  if (object) *object = nullptr;
  return E_NOTIMPL;
}

constinit WiringRow<HRESULT(IKvObject**)> CreateKvUnknownEntity(&NewKvUnknownEntity);
HRESULT MakeUnknownEntity(IKvObject** object) { return CreateKvUnknownEntity(object); }
constinit WiringRow<HRESULT(IKvObject**)> CreateKvBlockRef(&NewKvBlockRef);
constinit WiringRow<HRESULT(IKvObject**)> CreateKvImageRef(&NewKvImageRef);
constinit WiringRow<HRESULT(IKvObject**)> CreateKvDbEntity(&NewKvDbEntity);

namespace {

// A new T from KT's allocator (its operator new) handed out as its IKvObject part.
template <class T>
HRESULT NewPlatformObject(IKvObject** object) {
  // Nowhere to hand the object to: nothing is made.
  if (!object) return E_INVALIDARG;
  auto* made = new T;  // null when the allocation fails
  *object = made ? static_cast<IKvObject*>(made) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT NewKvDbEntity(IKvObject** object) {
  return NewPlatformObject<CKvDbEntity>(object);
}

HRESULT NewKvUnknownEntity(IKvObject** object) {
  return NewPlatformObject<CKvUnknownEntity>(object);
}
