// The module object, the COM map lookup and the creation fault point of the object template.
#include <MFC/Atl.h>
#include <MFC/Testing/AtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <string>

namespace {

CAtlModule s_module;

LONG s_baseline = 0;
bool s_checkRequested = false;

// The MFC reset takes the count at each test's start as its baseline; registered on first use.
void registerResetOnce() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::MFC, "mfc.atl", [] {
    s_baseline = s_module.GetLockCount();
    s_checkRequested = false;
  });
}

}  // namespace

CAtlModule* const _pAtlModule = &s_module;

LONG CAtlModule::Lock() {
  registerResetOnce();
  return ++m_nLockCnt;
}

LONG CAtlModule::Unlock() {
  if (m_nLockCnt == 0) {
    // Called from destructors: logged, never thrown.
    kvs::testing::logMisuse("ATL: module Unlock without a lock");
    return 0;
  }
  return --m_nLockCnt;
}

LONG CAtlModule::GetLockCount() const { return m_nLockCnt; }

HRESULT CComObjectRootBase::InternalQueryInterface(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID iid,
                                                   void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!object || !entries || !entries[0].piid) return E_NOINTERFACE;
  for (const _ATL_INTMAP_ENTRY* entry = entries; entry->piid; ++entry) {
    if (*entry->piid == iid || (entry == entries && iid == IID_IUnknown)) {
      IUnknown* found = entry->cast(object);
      found->AddRef();
      *result = found;
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

namespace kvs::standin {

bool AtlCreationRefused() { return kvs::testing::faults().check("mfc.atl.create").has_value(); }

}  // namespace kvs::standin

namespace kvs::testing::atl {

LONG lockCount() { return s_module.GetLockCount(); }

LONG lockBaseline() { return s_baseline; }

void checkLocksAtEnd() {
  registerResetOnce();
  s_checkRequested = true;
  static bool registered = false;
  if (registered) return;
  registered = true;
  registerEndCheck("mfc.atl", []() -> std::vector<std::string> {
    if (!s_checkRequested || s_module.GetLockCount() == s_baseline) return {};
    return {"module lock count " + std::to_string(s_module.GetLockCount()) + ", baseline " +
            std::to_string(s_baseline)};
  });
}

}  // namespace kvs::testing::atl
