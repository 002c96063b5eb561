// A host entity exploded into host parts, through a replaceable hook: the gate's drawing helpers install
// their own body.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

using KvGetEntityGeometryListHook = HRESULT (*)(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database);

// Appends the entity's parts (new entities, not resident; the caller deletes them) through the installed
// hook.
HRESULT KvGetEntityGeometryList(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database);
// The default: the host's explode of the entity with the wipeouts among the parts deleted. E_FAIL (nothing
// appended) when there is no entity or the host does not explode it.
HRESULT KvGetEntityGeometryListDefault(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database);
// Installs a body (null: the default); answers the body installed before.
KvGetEntityGeometryListHook SetKvGetEntityGeometryListHook(KvGetEntityGeometryListHook hook);
