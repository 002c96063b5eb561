// The geometry-list renderer: every platform object shown in a drawing is drawn through
// drawEntityGeometry, which settles the traits of each item and emits its primitives.
#pragma once

#include "KVSEntity/KvDrawers.h"

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>
#include <Host/AcGi.h>

class KvHatchCache;

// Renderer flags (the flags argument of drawEntityGeometry).
inline constexpr DWORD KVS_RENDER_HIGHLIGHT = 0x1;         // highlight every item not excluded by 269
inline constexpr DWORD KVS_RENDER_NO_HIGHLIGHT_ALL = 0x2;  // cancels the highlight-all of 0x1
inline constexpr DWORD KVS_RENDER_MARKERS = 0x4;           // emit selection markers
inline constexpr DWORD KVS_RENDER_ENTITY_STYLE = 0x8;      // the entity's own traits (needs an entity)
inline constexpr DWORD KVS_RENDER_TEXT_FRAMES = 0x10;      // texts as their frame rectangles
inline constexpr DWORD KVS_RENDER_KEEP_TRAITS = 0x20;      // keep-traits mode; texts get no line thickness
inline constexpr DWORD KVS_RENDER_TEXT_FACING = 0x80;      // texts face the viewer in viewport draws
inline constexpr DWORD KVS_RENDER_TEXT_FLAGS = KVS_RENDER_TEXT_FRAMES | KVS_RENDER_TEXT_FACING;

// The selection-marker counter's value at the start of a call: the first marker drawn is one above.
inline constexpr DWORD KVS_RENDER_MARKER_BASE = 0x7F7F7F7F;

// Draws a geometry list: draw context, list, flags (KVS_RENDER_...), standard, the element override
// table (null: none), the address of the caller's hatch cache pointer (null: none), the host entity and
// database (either may be null), the parent item whose unset style words are inherited (null: none) and
// the object's drawing scale.
void drawEntityGeometry(AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags, KVS_STANDARD standard,
                        const KvsArray<KvElementOverride>* overrides, KvHatchCache** hatchCache, AcDbEntity* entity,
                        AcDbDatabase* database, const KvsEntityGeometry* parent, double scale);
