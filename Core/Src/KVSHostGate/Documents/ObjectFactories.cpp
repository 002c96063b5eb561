// The factories of the gate's platform object classes and their registration.
#include "Documents/ObjectFactories.h"

#include <CKvDbConstraint.h>
#include <CKvDbObject.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>

#include <cstring>
#include <new>

namespace {

// A failed allocation leaves the output null and still answers S_OK.
HRESULT CreateKvDbObject(IKvObject** object) {
  if (!object) return E_POINTER;
  auto* made = new CKvDbObject;
  *object = made ? static_cast<IKvObject*>(made) : nullptr;
  return S_OK;
}

// The constraint is built in zero-filled memory.
HRESULT CreateKvDbConstraint(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  void* memory = KvsNew(sizeof(CKvDbConstraint));
  if (!memory) return S_OK;
  std::memset(memory, 0, sizeof(CKvDbConstraint));
  *object = static_cast<IKvObject*>(::new (memory) CKvDbConstraint);
  return S_OK;
}

}  // namespace

void RegisterObjectFactories() {
  if (!gpKvObjManager) return;
  gpKvObjManager->RegisterFactory(CLSID_CKvDbObjectFactory, &CreateKvDbObject, nullptr, -1, 0, 0);
  // The factories of CKvDbEntity ({00000003-0001-...}) and of the dimension adapter KvDbDimension
  // ({00000011-0001-...}) are to be registered here once those classes are built.
  gpKvObjManager->RegisterFactory(CLSID_CKvDbConstraintFactory, &CreateKvDbConstraint, nullptr, -1, 0, 0);
}
