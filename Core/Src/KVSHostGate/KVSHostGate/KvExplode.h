// Exploding host entities into host parts: one level with the module's rules for block references and
// their attributes, and all the way down to entities that explode no further.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

// Explodes the entity one level and appends the parts (new entities, not resident; the caller's) to
// parts. E_FAIL (nothing appended) when a switch refuses the entity or the explode fails.
HRESULT KvExplodeEntity(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database, bool moduleOnly,
                        bool noHatch, bool noXref, bool noPolyline);
// Explodes the entity until no part explodes further (wipeouts stay whole); the parts are the caller's.
// When the first explode fails, a clone of the entity is appended and the failure answered.
HRESULT KvGetEntityGeometryList(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database, bool moduleOnly,
                                bool noHatch, bool noXref, bool noPolyline);
