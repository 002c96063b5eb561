// The text, hatch and linetype-shape drawers the geometry-list renderer hands items to. Each runs its
// installed hook when one is set (tests record the calls through it); until the drawers draw, the
// default draws nothing.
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

// Hooks with the drawers' arguments; installing null puts the default back. Each setter answers the
// hook installed before.
using KvDrawTextHook = void (*)(const KvsEntityGeometry& item, AcGiCommonDraw* draw, DWORD flags,
                                AcDbEntity* entity, AcDbDatabase* database, double scale, KVS_STANDARD standard);
using KvDrawLinetypeShapesHook = void (*)(const kvsRepeatedShape& shape, AcGiCommonDraw* draw, double scale,
                                          AcDbEntity* entity, AcDbDatabase* database);
KvDrawTextHook SetDrawTextHook(KvDrawTextHook hook);
KvDrawLinetypeShapesHook SetDrawLinetypeShapesHook(KvDrawLinetypeShapesHook hook);
