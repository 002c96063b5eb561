// The hooks of the custom entity's drawing services and the defaults that are not the renderer's.
#include "KVSEntity/EntityGeometryHooks.h"

#include "EventsCaller/CEventsCaller.h"
#include "KVSEntity/CKVSEntity2.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "KVSHostGate/CParamsManager.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "Pseudo/PseudoPrimitives.h"

#include <Host/AcGs.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvxCtl.h>

#include <string_view>

namespace {

DrawEntityGeometryHook gDrawHook = &drawEntityGeometry;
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
  if (draw && outline.geometryType() == KvsEntityGeometry::kPolyline) KvDrawFilledContour(outline.polyline(), draw);
}
DrawOutlineHook SetDrawOutlineHook(DrawOutlineHook hook) { return Replace(gOutlineHook, hook, &DrawOutlineDefault); }

bool KvIsHatchCommandActive() { return gHatchCommandHook(); }
bool KvIsHatchCommandActiveDefault() {
  CString command = gEventsCaller.m_strCommand;
  command.MakeLower();
  if (command == u"hatchedit") return true;
  const bool hatching = command == u"bhatch" || command == u"hatch" || command == u"gradient";
  return hatching && gEventsCaller.m_nCommandDepth > 0;
}
IsHatchCommandActiveHook SetIsHatchCommandActiveHook(IsHatchCommandActiveHook hook) {
  return Replace(gHatchCommandHook, hook, &KvIsHatchCommandActiveDefault);
}

bool KvIsEntityTransparentForHatch(const AcDbEntity* entity) { return gTransparentHook(entity); }
namespace {

bool IsPseudoPrimitive(const AcDbEntity* entity) {
  const AcRxClass* kind = entity->isA();
  if (!kind) return false;
  for (int i = 0; i <= static_cast<int>(PseudoKind::Hatch); ++i) {
    if (std::u16string_view(kind->name()) == PseudoClassName(static_cast<PseudoKind>(i))) return true;
  }
  return false;
}

}  // namespace

bool KvIsEntityTransparentForHatchDefault(const AcDbEntity* entity) {
  AcRxClass* carrierClass = kvsDbObject::desc();
  if (!entity || !carrierClass || !entity->isKindOf(carrierClass) || IsPseudoPrimitive(entity)) return false;
  const CKVSEntity2* carrier = GetKVSEntity2(entity);
  IKvDbObject* object = carrier ? carrier->dbObject() : nullptr;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> platformEntity;
  if (!object || FAILED(KvsQueryInterface(static_cast<IKvObject*>(object), IID_IKvDbEntity, platformEntity)))
    return false;
  return platformEntity.p && KvIsTransparentForHatchBoundary(platformEntity.p);
}
IsTransparentForHatchHook SetIsTransparentForHatchHook(IsTransparentForHatchHook hook) {
  return Replace(gTransparentHook, hook, &KvIsEntityTransparentForHatchDefault);
}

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
