// The control library's part of IKvEntity: its query and the interactive edit.
#include <IKvEntity.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdio>
#include <string>

HRESULT IKvEntity::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvEntity) {
    *ppv = this;
    AddRef();
    return S_OK;
  }
  return IKvObject::QueryInterface(riid, ppv);
}

// Tests answer with a KvxAnswer (its code is the answer); journal "kvxctl.entity": "onEdit x,y,z 0xMODE".
// A program has no interactive edit here: the entity stays as it is and 0 answers.
HRESULT IKvEntity::onEdit(const KvGePoint3d& point, DWORD mode) {
  if (!kvs::testing::active()) return S_OK;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(mode));
  kvs::testing::record("kvxctl.entity", "onEdit",
                       kvs::testing::num(point.x) + "," + kvs::testing::num(point.y) + "," +
                           kvs::testing::num(point.z) + " " + hex);
  return static_cast<HRESULT>(kvs::testing::script().take<kvs::testing::KvxAnswer>().answer);
}
