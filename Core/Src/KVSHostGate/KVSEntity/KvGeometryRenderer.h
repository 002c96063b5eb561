// The geometry-list renderer: every platform object shown in a drawing is drawn through
// drawEntityGeometry, which settles the traits of each item and emits its primitives.
#pragma once

#include "KVSEntity/KvDrawers.h"

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>
#include <Host/AcGi.h>

class KvHatchCache;

// Draws a geometry list: draw context, list, flags (KVS_RENDER_...), standard, the element override
// table (null: none), the address of the caller's hatch cache pointer (null: none), the host entity and
// database (either may be null), the parent item whose unset style words are inherited (null: none) and
// the object's drawing scale.
void drawEntityGeometry(AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags, KVS_STANDARD standard,
                        const KvsArray<KvElementOverride>* overrides, KvHatchCache** hatchCache, AcDbEntity* entity,
                        AcDbDatabase* database, const KvsEntityGeometry* parent, double scale);
