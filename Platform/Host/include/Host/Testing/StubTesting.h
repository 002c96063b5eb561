// Test control of damaged ids and failing closes: poisoned stubs, the close fault.
#pragma once

#include <Host/AcDbStubCheck.h>

namespace kvs::testing::host {

// From now on every use of the id (isValid, isErased, database, handle, an open, its journal name)
// throws AcDbBadStub; kvsIsReadableStub still answers true. A null or stale id is left alone. Until
// clearPoison or the reset.
KVS_HOST_API void poison(const AcDbObjectId& id);
KVS_HOST_API void clearPoison();

// Every close of the id's object closes it, then answers the status (fault "host.close", keyed by the
// id's journal name as "host.open" is), so a failure path can be reached without leaving it open.
KVS_HOST_API void failClose(const AcDbObjectId& id, Acad::ErrorStatus status);

}  // namespace kvs::testing::host
