// The factories of the gate's platform object classes, registered with the object manager at start-up.
#pragma once

#include <Windows/Types.h>

class IKvObject;

// The factories of CKvDbObject and CKvDbConstraint: a new object with a count of 0 into *object; E_POINTER
// for a null output; E_OUTOFMEMORY with a null output when the object cannot be allocated.
HRESULT CreateKvDbObject(IKvObject** object);
HRESULT CreateKvDbConstraint(IKvObject** object);

// Registers the factories of CKvDbObject, CKvDbEntity, CKvDbConstraint and KvDbDimension, in that order,
// without display name and with image index -1 (the entity and dimension through their rows).
void RegisterObjectFactories();
