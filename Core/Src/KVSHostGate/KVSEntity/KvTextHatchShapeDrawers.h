// The text, hatch and linetype-shape drawers the geometry-list renderer hands items to (each in a file
// of its own: KvTextDrawer.cpp, KvHatchDrawer.cpp, KvLinetypeShapesDrawer.cpp).
#pragma once

#include "KVSEntity/KvDrawers.h"

class KvHatchCache;

// A text item; flags are the renderer's masked with 0x90 (0x10 frame display, 0x80 view alignment).
// An empty text or one below 0.0001 high draws nothing. Its background mask (flag bit 29, no frames)
// goes under it; then its frame, its styled text, or its own geometry through the renderer. A
// viewport draw with view alignment turns it about its centre to face the viewer.
void KvDrawText(const KvsEntityGeometry& item, AcGiCommonDraw* draw, DWORD flags, AcDbEntity* entity,
                AcDbDatabase* database, double scale, KVS_STANDARD standard);
// A hatch under its element key (property 256, -1 without one), through the caller's hatch cache (null:
// none), with the element's override record (null: none).
void KvDrawHatchGeometry(const kvsHatch& hatch, AcGiCommonDraw* draw, std::int32_t key, KvHatchCache** hatchCache,
                         const KvElementOverride* record, AcDbDatabase* database, AcDbEntity* entity);
// The shapes of a linetype repeated along a curve, with its dashes (or the whole curve, or no curve
// for a dash length of 0). No base curve, or dash and gap lengths both below 0.0001, are reported and
// draw nothing; a period not above 0.0001 draws the curve once, plain.
void KvDrawLinetypeShapes(const kvsRepeatedShape& shape, AcGiCommonDraw* draw, double scale, AcDbEntity* entity,
                          AcDbDatabase* database);
