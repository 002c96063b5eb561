// The hooks of the custom entity's drawing services and the defaults that are not the renderer's.
#include "KVSEntity/EntityGeometryHooks.h"

namespace {

DrawEntityGeometryHook gDrawHook = &DrawEntityGeometryDefault;
DrawOutlineHook gOutlineHook = &DrawOutlineDefault;
IsHatchCommandActiveHook gHatchCommandHook = &KvIsHatchCommandActiveDefault;
IsTransparentForHatchHook gTransparentHook = &KvIsEntityTransparentForHatchDefault;
MaskBackgroundColorHook gBackgroundHook = &KvMaskBackgroundColorDefault;
DrawAllElementsHook gDrawAllHook = &KvDrawAllElementsDefault;

// Installs hook (the default for null) in slot and answers what it held.
template <class Hook>
Hook Replace(Hook& slot, Hook hook, Hook fallback) {
  const Hook previous = slot;
  slot = hook ? hook : fallback;
  return previous;
}

}  // namespace

HRESULT drawEntityGeometry(AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags, std::int32_t styleCode,
                           const KvsArray<KvElementOverride>& overrides, KvHatchCache** hatchCache,
                           AcDbEntity* entity, AcDbDatabase* database, const KvsEntityGeometry* extra, double scale) {
  return gDrawHook(draw, list, flags, styleCode, overrides, hatchCache, entity, database, extra, scale);
}
DrawEntityGeometryHook SetDrawEntityGeometryHook(DrawEntityGeometryHook hook) {
  return Replace(gDrawHook, hook, &DrawEntityGeometryDefault);
}

void DrawOutline(const KvsEntityGeometry& outline, AcGiCommonDraw* draw) { gOutlineHook(outline, draw); }
DrawOutlineHook SetDrawOutlineHook(DrawOutlineHook hook) { return Replace(gOutlineHook, hook, &DrawOutlineDefault); }

bool KvIsHatchCommandActive() { return gHatchCommandHook(); }
bool KvIsHatchCommandActiveDefault() { return false; }
IsHatchCommandActiveHook SetIsHatchCommandActiveHook(IsHatchCommandActiveHook hook) {
  return Replace(gHatchCommandHook, hook, &KvIsHatchCommandActiveDefault);
}

bool KvIsEntityTransparentForHatch(const AcDbEntity* entity) { return gTransparentHook(entity); }
bool KvIsEntityTransparentForHatchDefault(const AcDbEntity* /*entity*/) { return false; }
IsTransparentForHatchHook SetIsTransparentForHatchHook(IsTransparentForHatchHook hook) {
  return Replace(gTransparentHook, hook, &KvIsEntityTransparentForHatchDefault);
}

AcCmEntityColor KvMaskBackgroundColor(bool paperSpace) { return gBackgroundHook(paperSpace); }
AcCmEntityColor KvMaskBackgroundColorDefault(bool /*paperSpace*/) { return AcCmEntityColor(0, 0, 0); }
MaskBackgroundColorHook SetMaskBackgroundColorHook(MaskBackgroundColorHook hook) {
  return Replace(gBackgroundHook, hook, &KvMaskBackgroundColorDefault);
}

bool KvDrawAllElements() { return gDrawAllHook(); }
bool KvDrawAllElementsDefault() { return false; }
DrawAllElementsHook SetDrawAllElementsHook(DrawAllElementsHook hook) {
  return Replace(gDrawAllHook, hook, &KvDrawAllElementsDefault);
}
