// The traits steps of the geometry-list renderer: the per-call state and the steps that settle an
// item's colour, linetype, lineweight, linetype scale, transparency and highlight before it is drawn.
#pragma once

#include "KVSEntity/KvGeometryRenderer.h"

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Host/AcGi.h>

#include <cstdint>
#include <unordered_map>

// What one renderer call carries from item to item.
struct KvRenderCall {
  AcGiCommonDraw* draw = nullptr;
  AcGiSubEntityTraits* traits = nullptr;
  DWORD flags = 0;
  KVS_STANDARD standard = 0;
  const KvsArray<KvElementOverride>* overrides = nullptr;  // null or empty: no element index
  AcDbEntity* entity = nullptr;
  AcDbDatabase* database = nullptr;
  const KvsEntityGeometry* parent = nullptr;
  double scale = 1.0;

  AcCmTransparency entryTransparency;  // the traits' transparency when the call began
  std::int32_t lastOpacity = 100;      // the opacity whose transparency was set last
  DWORD markerCounter = KVS_RENDER_MARKER_BASE;
  // The highlight colour word, looked up on first need.
  bool highlightLookedUp = false;
  DWORD highlightColour = KVS_COLOR_NONE;
  // The element index by key (the last record of each key), built on first need.
  bool indexBuilt = false;
  std::unordered_map<std::int32_t, int> elementIndex;
};

// The element override record of the item (by its property 256, the last record of the key); null
// when there is no table or no record.
const KvElementOverride* KvFindElementRecord(KvRenderCall& call, const KvsEntityGeometry& item);

// Normal traits: opacity, style words, line style record, colour, lineweight, linetype scale, linetype
// and the element override. False when the item is not drawn (opacity 0, or a hidden element while
// hidden elements are not shown); then no trait has changed unless the opacity had to be set first.
// record is the item's element override record (null without).
bool KvApplyItemTraits(KvRenderCall& call, const KvsEntityGeometry& item, const KvElementOverride*& record);
// Entity-style mode: the entity's own colour, linetype and lineweight (code 105: those of line code 5)
// and its linetype scale.
void KvApplyEntityStyleTraits(KvRenderCall& call, const KvsEntityGeometry& item);
// Highlight: the highlight colour, and lineweight 1.00 mm for every kind but text, when the item's
// property 269 and the flags ask for it.
void KvApplyHighlight(KvRenderCall& call, const KvsEntityGeometry& item);
// The line thickness of a text item from the drawing's text line settings.
void KvApplyTextLineThickness(KvRenderCall& call, const KvsEntityGeometry& item);
