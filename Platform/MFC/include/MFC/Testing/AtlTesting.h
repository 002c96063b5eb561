// Test control of the object template: the module lock count and its opt-in end check.
#pragma once

#include <MFC/Atl.h>

namespace kvs::testing::atl {

// The module's lock count now, and where it stood when the current test started.
KVS_MFC_API LONG lockCount();
KVS_MFC_API LONG lockBaseline();

// Switches on, for the current test, the end check "mfc.atl": the lock count is back at its baseline
// ("module lock count <n>, baseline <m>").
KVS_MFC_API void checkLocksAtEnd();

}  // namespace kvs::testing::atl
