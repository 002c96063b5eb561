// Test control of COM: test-scoped classes and the opt-in end check of strings and arrays left alive.
#pragma once

#include <Windows/ComClasses.h>

#include <cstddef>

namespace kvs::testing::com {

// Registers a class for the current test only: the Windows reset revokes it (a class registered by a
// layer under the same id must be registered again by that layer's reset).
KVS_WINDOWS_API void registerTestClass(REFCLSID classId, kvs::standin::ComClassCreator creator);

// BSTRs and SAFEARRAYs made in the current test and not yet freed.
KVS_WINDOWS_API std::size_t liveStrings();
KVS_WINDOWS_API std::size_t liveArrays();

// Switches on, for the current test, the end check "win.com.memory": every BSTR and SAFEARRAY made in
// the test is freed. One line per one left, in the order made: `BSTR "<text>" left alive`,
// `SAFEARRAY of <kind> [<count>] left alive`.
KVS_WINDOWS_API void checkStringsAndArraysAtEnd();

}  // namespace kvs::testing::com
