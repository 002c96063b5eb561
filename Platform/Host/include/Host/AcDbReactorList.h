// An object's reactor list in the host's array form, and the two queries on its entries.
#pragma once

#include <Host/AcDb.h>

// The object's reactors in the order added, as the host's array: a persistent entry is its id's
// 64-bit value with the low bit set (ids are aligned stub addresses), which acdbIsPersistentReactor
// tests and acdbPersistentReactorObjectId takes back. Empty for null or an object without reactors.
KVS_HOST_API AcDbVoidPtrArray acdbReactorList(const AcDbObject* object);
KVS_HOST_API bool acdbIsPersistentReactor(void* reactor);
// Null for an entry that is not a persistent reactor.
KVS_HOST_API AcDbObjectId acdbPersistentReactorObjectId(void* reactor);
