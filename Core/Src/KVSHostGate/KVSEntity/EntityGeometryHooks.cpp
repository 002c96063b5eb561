// The hooks of the custom entity's drawing services and the defaults that are not the renderer's.
#include "KVSEntity/EntityGeometryHooks.h"

#include "KVSEntity/KvGeometryRenderer.h"
#include "KVSHostGate/CParamsManager.h"

#include <Host/AcGs.h>
#include <KvTyp/KvTyp.h>

namespace {

// Routes four drawing services through function pointers that start at their defaults. A caller
// uses the service function, which passes its arguments unchanged to whatever is installed. A
// setter swaps the pointer and returns the previous one, so a temporary replacement can be undone
// by installing that value again. The pointers are shared by all callers, so a swap affects every
// later call.
DrawEntityGeometryHook gDrawHook = &drawEntityGeometry;
DrawOutlineHook gOutlineHook = &DrawOutlineDefault;
MaskBackgroundColorHook gBackgroundHook = &KvMaskBackgroundColorDefault;
DrawAllElementsHook gDrawAllHook = &KvDrawAllElementsDefault;

// Installs hook (the default for null) in slot and answers what it held.
template <class Hook>
Hook Replace(Hook& slot, Hook hook, Hook fallback) {
  const Hook previous = slot;
  // A slot never becomes null here, which is why the service functions call through it without a
  // check. Passing null is therefore the way to bring the default back.
  slot = hook ? hook : fallback;
  return previous;
}

}  // namespace

void KvDrawCarrierGeometry(AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags, KVS_STANDARD standard,
                           const KvsArray<KvElementOverride>* overrides, KvHatchCache** hatchCache,
                           AcDbEntity* entity, AcDbDatabase* database, const KvsEntityGeometry* parent, double scale) {
  gDrawHook(draw, list, flags, standard, overrides, hatchCache, entity, database, parent, scale);
}
DrawEntityGeometryHook SetDrawEntityGeometryHook(DrawEntityGeometryHook hook) {
  return Replace(gDrawHook, hook, &drawEntityGeometry);
}

void DrawOutline(const KvsEntityGeometry& outline, AcGiCommonDraw* draw) { gOutlineHook(outline, draw); }
void DrawOutlineDefault(const KvsEntityGeometry& outline, AcGiCommonDraw* draw) {
  // The type is tested before polyline() is read, so an item of another kind draws nothing, as
  // does a null draw.
  if (draw && outline.geometryType() == KvsEntityGeometry::kPolyline) KvDrawFilledContour(outline.polyline(), draw);
}
DrawOutlineHook SetDrawOutlineHook(DrawOutlineHook hook) { return Replace(gOutlineHook, hook, &DrawOutlineDefault); }

AcCmEntityColor KvMaskBackgroundColor(bool paperSpace) { return gBackgroundHook(paperSpace); }
AcCmEntityColor KvMaskBackgroundColorDefault(bool paperSpace) {
  AcCmEntityColor colour;
  KvGetBackgroundColor(colour, paperSpace);
  return colour;
}
MaskBackgroundColorHook SetMaskBackgroundColorHook(MaskBackgroundColorHook hook) {
  return Replace(gBackgroundHook, hook, &KvMaskBackgroundColorDefault);
}

bool KvDrawAllElements() { return gDrawAllHook(); }
bool KvDrawAllElementsDefault() { return gbShowHiddenElements; }
DrawAllElementsHook SetDrawAllElementsHook(DrawAllElementsHook hook) {
  return Replace(gDrawAllHook, hook, &KvDrawAllElementsDefault);
}
