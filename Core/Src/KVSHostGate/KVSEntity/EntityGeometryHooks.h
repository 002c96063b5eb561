// The services the custom entity's drawing and explode call: the renderer and the outline drawing,
// the mask background colour and the draw-all flag. Each is a replaceable hook with a default, so tests
// can record what the carrier passes and the subsystems that own a service can install theirs.
#pragma once

#include "KVSEntity/KvDrawers.h"

#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <cstdint>

class AcGiCommonDraw;
class KvHatchCache;

// The renderer flags the custom entity's drawing passes (KVS_RENDER_... of KvGeometryRenderer.h), by
// why it passes them.
inline constexpr DWORD KVS_DRAW_SECOND_STATUS = 0x1;  // the platform object's status has 0x10: highlight
inline constexpr DWORD KVS_DRAW_SECOND_LIST = 0x2;    // the list is the sink's second list: no highlight-all
inline constexpr DWORD KVS_DRAW_GS_MARKERS = 0x4;     // the drawn items get GS markers
inline constexpr DWORD KVS_DRAW_GEOMETRY = 0x8;       // the sink answers IKvGeometry: entity-style mode

// Draws a list for the custom entity: the arguments of drawEntityGeometry (KvGeometryRenderer.h).
using DrawEntityGeometryHook = void (*)(AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags,
                                        KVS_STANDARD standard, const KvsArray<KvElementOverride>* overrides,
                                        KvHatchCache** hatchCache, AcDbEntity* entity, AcDbDatabase* database,
                                        const KvsEntityGeometry* parent, double scale);
void KvDrawCarrierGeometry(AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags, KVS_STANDARD standard,
                           const KvsArray<KvElementOverride>* overrides, KvHatchCache** hatchCache,
                           AcDbEntity* entity, AcDbDatabase* database, const KvsEntityGeometry* parent, double scale);
// Installs a hook (null: the renderer, drawEntityGeometry); answers the one installed before.
DrawEntityGeometryHook SetDrawEntityGeometryHook(DrawEntityGeometryHook hook);

// Draws one outline (a polyline item) filled with the current traits.
using DrawOutlineHook = void (*)(const KvsEntityGeometry& outline, AcGiCommonDraw* draw);
void DrawOutline(const KvsEntityGeometry& outline, AcGiCommonDraw* draw);
// The default: the outline's polyline as a filled contour (KvDrawFilledContour).
void DrawOutlineDefault(const KvsEntityGeometry& outline, AcGiCommonDraw* draw);
DrawOutlineHook SetDrawOutlineHook(DrawOutlineHook hook);

// The background colour of mask outlines: paper space's or model space's current background.
using MaskBackgroundColorHook = AcCmEntityColor (*)(bool paperSpace);
AcCmEntityColor KvMaskBackgroundColor(bool paperSpace);
// The default: the host's background colour of the space (KvGetBackgroundColor).
AcCmEntityColor KvMaskBackgroundColorDefault(bool paperSpace);
MaskBackgroundColorHook SetMaskBackgroundColorHook(MaskBackgroundColorHook hook);

// Whether every element of a platform object counts for drawing and markers whatever its element-table
// record says.
using DrawAllElementsHook = bool (*)();
bool KvDrawAllElements();
// The default: gbShowHiddenElements (the module's drawing parameters).
bool KvDrawAllElementsDefault();
DrawAllElementsHook SetDrawAllElementsHook(DrawAllElementsHook hook);
