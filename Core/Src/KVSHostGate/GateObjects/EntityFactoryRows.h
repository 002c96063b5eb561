// The factories of the platform entity classes the gate builds on host entities: the foreign host
// entity, the block reference, the image reference and the platform database entity. Wiring rows whose
// defaults make their objects.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

class IKvObject;

// {00000001-FEFE-...}: CKvUnknownEntity, any host entity the platform has no class for (default
// NewKvUnknownEntity).
extern WiringRow<HRESULT(IKvObject** object)> CreateKvUnknownEntity;
// {00000015-0001-...}: CKvBlockRef (default NewKvBlockRef, GateObjects/CKvBlockRef.h).
extern WiringRow<HRESULT(IKvObject** object)> CreateKvBlockRef;
// {00000025-0001-...}: CKvImageRef (default NewKvImageRef, GateObjects/CKvImageRef.h).
extern WiringRow<HRESULT(IKvObject** object)> CreateKvImageRef;
// {00000003-0001-...}: CKvDbEntity (default NewKvDbEntity).
extern WiringRow<HRESULT(IKvObject** object)> CreateKvDbEntity;

// The CKvDbEntity factory: a new object from KT's allocator (the class's operator new), handed out as its
// IKvObject part with its reference count 0 (the object manager takes the caller's reference), S_OK. A
// failed allocation answers E_OUTOFMEMORY with a null output; a null output makes nothing (E_INVALIDARG).
HRESULT NewKvDbEntity(IKvObject** object);
// The CKvUnknownEntity factory, on the same terms.
HRESULT NewKvUnknownEntity(IKvObject** object);

// The factory the object manager keeps for CKvUnknownEntity's classes: reaches the row's current body.
HRESULT MakeUnknownEntity(IKvObject** object);

// The default of a factory row whose class is not built: a null output (when given) and E_NOTIMPL.
HRESULT FactoryNotBuilt(IKvObject** object);
