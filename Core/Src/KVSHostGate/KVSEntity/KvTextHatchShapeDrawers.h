// The text, hatch and linetype-shape drawers the geometry-list renderer hands items to. Until they draw,
// each journals its call and arguments to "gate.drawers" (test mode only) and draws nothing.
#pragma once

#include "KVSEntity/KvDrawers.h"

class KvHatchCache;

// A text item; flags are the renderer's masked with 0x90 (0x10 frame display, 0x80 view alignment).
void KvDrawText(const KvsEntityGeometry& item, AcGiCommonDraw* draw, DWORD flags, AcDbEntity* entity,
                AcDbDatabase* database, double scale, KVS_STANDARD standard);
// A hatch under its element key (property 256, -1 without one), through the caller's hatch cache (null:
// none), with the element's override record (null: none).
void KvDrawHatchGeometry(const kvsHatch& hatch, AcGiCommonDraw* draw, std::int32_t key, KvHatchCache** hatchCache,
                         const KvElementOverride* record, AcDbDatabase* database, AcDbEntity* entity);
// The shapes of a linetype repeated along a curve.
void KvDrawLinetypeShapes(const kvsRepeatedShape& shape, AcGiCommonDraw* draw, double scale, AcDbEntity* entity,
                          AcDbDatabase* database);
