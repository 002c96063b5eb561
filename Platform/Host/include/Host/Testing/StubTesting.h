// Test control of damaged ids: poisoned stubs.
#pragma once

#include <Host/AcDbStubCheck.h>

namespace kvs::testing::host {

// From now on every use of the id (isValid, isErased, database, handle, an open, its journal name)
// throws AcDbBadStub; kvsIsReadableStub still answers true. A null or stale id is left alone. Until
// clearPoison or the reset.
KVS_HOST_API void poison(const AcDbObjectId& id);
KVS_HOST_API void clearPoison();

}  // namespace kvs::testing::host
