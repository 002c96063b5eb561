// Test control of the platform's settings store object (KvTyp/KvTypSettingsStore.h).
#pragma once

#include <KvTyp/KvTypSettingsStore.h>

#ifndef KVS_KVTYP_API
#define KVS_KVTYP_API __attribute__((visibility("default")))
#endif

namespace kvs::testing::kvtyp {

// Until the reset: the object manager cannot make the store (CreateObject answers E_FAIL).
KVS_KVTYP_API void setSettingsStoreAbsent(bool absent);
// Until the reset: opening that section of that module fails.
KVS_KVTYP_API void makeSettingsSectionUnopenable(const WCHAR* moduleName, const WCHAR* section);

}  // namespace kvs::testing::kvtyp
