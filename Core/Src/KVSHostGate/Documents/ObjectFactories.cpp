// The factories of the gate's platform object classes and their registration.
#include "Documents/ObjectFactories.h"

#include "Dimensions/KvDbDimensionRow.h"
#include "GateObjects/EntityFactoryRows.h"

#include <CKvDbConstraint.h>
#include <CKvDbObject.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>

#include <cstring>
#include <new>

// A failed allocation answers E_OUTOFMEMORY with a null output.
HRESULT CreateKvDbObject(IKvObject** object) {
  if (!object) return E_POINTER;
  auto* made = new CKvDbObject;
  *object = made ? static_cast<IKvObject*>(made) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}

// The constraint is built in zero-filled memory.
HRESULT CreateKvDbConstraint(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  void* memory = KvsNew(sizeof(CKvDbConstraint));
  if (!memory) return E_OUTOFMEMORY;
  std::memset(memory, 0, sizeof(CKvDbConstraint));
  *object = static_cast<IKvObject*>(::new (memory) CKvDbConstraint);
  return S_OK;
}

namespace {

// The object manager keeps the address registered; these reach the rows' current bodies.
HRESULT CreateDbEntity(IKvObject** object) { return CreateKvDbEntity(object); }
HRESULT CreateDbDimension(IKvObject** object) { return CreateKvDbDimension(object); }

}  // namespace

void RegisterObjectFactories() {
  if (!gpKvObjManager) return;
  gpKvObjManager->RegisterFactory(CLSID_CKvDbObjectFactory, &CreateKvDbObject, nullptr, -1, 0, 0);
  gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &CreateDbEntity, nullptr, -1, 0, 0);
  gpKvObjManager->RegisterFactory(CLSID_CKvDbConstraintFactory, &CreateKvDbConstraint, nullptr, -1, 0, 0);
  gpKvObjManager->RegisterFactory(CLSID_KvDbDimensionFactory, &CreateDbDimension, nullptr, -1, 0, 0);
}
