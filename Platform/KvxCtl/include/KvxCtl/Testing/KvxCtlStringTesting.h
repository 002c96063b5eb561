// Test control of KvxCtl's string table (kept apart from KvxCtlTesting.h, which many tests include).
#pragma once

#include <KvxCtl/KvxCtl.h>

namespace kvs::testing::kvxctl {

// False takes KvxCtl's string table out of the module's resources (the module stays in the module
// table, every string of it missing); true puts it back. The KvxCtl reset puts it back before each test.
KVS_KVXCTL_API void setStringTableRegistered(bool registered);

}  // namespace kvs::testing::kvxctl
