// The module's own entities in a drawing: telling them by class and listing them.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>
#include <Windows/Types.h>

// True for objects of kvsDbObject, kvsDbObject3dSolid and kvsDbNoGraphicObject and classes derived from
// them; else for a class whose name begins with "kvsDbObject" or "kvsPseudo" or is one of
// KvArcDimension, KvHugeRadius, KvOffsetDimension, KvDbMarker, KVSHLPrimitive and KvDbGraphicsContainer.
// False for null.
bool IsModuleEntity(const AcDbObject* object);

// Empties ids, then appends every module entity (IsModuleEntity) of every block record of the database
// (null: the working one) that does not come from an external reference, in table and block order.
// E_FAIL when there is no database or its block table does not open; entities that do not open are
// skipped.
HRESULT KvListModuleEntities(AcDbObjectIdArray& ids, AcDbDatabase* database);
// The same walk for the pseudo-primitives (IsKvsPseudoEntity).
void KvListPseudoEntities(AcDbObjectIdArray& ids, AcDbDatabase* database);
