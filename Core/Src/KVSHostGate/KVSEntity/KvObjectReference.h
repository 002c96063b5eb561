// Drawing an object reference item (a kvsObjGeomRef) for the geometry-list renderer.
#pragma once

#include "KVSEntity/KvDrawers.h"

class KvHatchCache;

// Draws the referenced object under the reference's placement: a block record's entities, a platform
// entity under the inverse of its own placement, another entity as a drawable, or a temporary object's
// list by a nested renderer call. The arguments are the renderer call's.
void KvDrawObjectReference(AcGiCommonDraw* draw, const kvsObjGeomRef& reference, DWORD flags, KVS_STANDARD standard,
                           KvHatchCache** hatchCache, AcDbEntity* entity, AcDbDatabase* database,
                           const KvsEntityGeometry* parent, double scale);
