// Crossed objects: plain host curves whose platform objects the platform took over, turned into the
// gate's pseudo-primitives.
#pragma once

#include <KVSTypes.h>
#include <KvsArray.h>
#include <Windows/Types.h>

// The module's array of crossed work ids; null until made.
extern KvsArray<kvsWorkID>* gpCrossedObjects;
// Makes the array (once; the module's attach) and frees it (its detach).
void CreateCrossedObjects();
void DestroyCrossedObjects();

// Replaces the host entity of each crossed work id, in order, by its pseudo-primitive carrying the
// platform object, keeping the host id, xdata and extension dictionary; ids that cannot be converted are
// skipped. Empties the array; S_OK.
HRESULT ConvertCrossedObjects();
