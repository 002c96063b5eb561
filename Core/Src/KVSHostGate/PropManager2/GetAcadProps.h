// The property list of one platform object turned into the palette's property objects.
#pragma once

#include <IKvObjects.h>
#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Com.h>

// Set while GetAcadProps asks a platform object for its property names (the dimension adapter then lists
// only its own properties); clear at all other times.
extern bool gbInGetAcadProps;

// Appends one property object (its IUnknown, one reference for the caller) per property of pEnt the
// palette shows: the three groups 0x2000, 0x40000, 0x80000 in turn, hidden ones left out; with nativeGate
// only those offered to the native gate, each asking the platform again for its state. S_OK (the list may
// be empty), S_FALSE when the object has no property list, E_INVALIDARG for a null source, the listing's
// failure, or E_OUTOFMEMORY when an object cannot be made (the array is then as before the call).
HRESULT GetAcadProps(IKvPropertySource* pEnt, KvsArray<IUnknown*>& arr, bool nativeGate = false);

// The linetype names of the host's working database as the linetype lists offer them, the "ByObject"
// entry first; the property state's list, rebuilt only when the database or its linetypes changed.
const KvsArray<KvsStringW>& WorkingLinetypeNames();
