// The checks of an id's stub: whether the host made it, and the exception a damaged stub throws.
#pragma once

#include <Host/AcDb.h>

#include <exception>

// Thrown by every use of a poisoned id (isValid, isErased, database, handle, an open; test control
// kvs::testing::host::poison in Host/Testing/StubTesting.h), as the host throws for a stub it finds
// damaged.
class KVS_HOST_API AcDbBadStub : public std::exception {
 public:
  const char* what() const noexcept override { return "AcDbBadStub"; }
};

// Whether the stub an id holds is one the host made (of any life, so a stale id answers true): the
// readability test of an id before it is used. False for the null id and for any other word. Never
// throws, also for a poisoned id.
KVS_HOST_API bool kvsIsReadableStub(const AcDbObjectId& id);
