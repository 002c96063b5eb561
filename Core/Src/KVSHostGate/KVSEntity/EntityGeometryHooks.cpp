// The hooks of the custom entity's drawing services and the defaults that are not the renderer's.
#include "KVSEntity/EntityGeometryHooks.h"

#include "EventsCaller/CEventsCaller.h"
#include "KVSEntity/CKVSEntity2.h"
#include "KVSHostGate/HiddenElements.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "Pseudo/PseudoPrimitives.h"

#include <Host/AcGs.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvxCtl.h>

#include <string_view>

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
namespace {

// The host's display colours as last read, and the refresh stamp they were read at.
struct BackgroundColours {
  bool read = false;
  LONG stamp = 0;
  AcColorSettings colours;
};

BackgroundColours& Backgrounds() {
  static BackgroundColours backgrounds;
  return backgrounds;
}

AcCmEntityColor FromColorRef(DWORD bgr) {
  return AcCmEntityColor(static_cast<Adesk::UInt8>(bgr & 0xFF), static_cast<Adesk::UInt8>((bgr >> 8) & 0xFF),
                         static_cast<Adesk::UInt8>((bgr >> 16) & 0xFF));
}

}  // namespace

AcCmEntityColor KvMaskBackgroundColorDefault(bool paperSpace) {
  BackgroundColours& backgrounds = Backgrounds();
  const LONG stamp = gpKvObjManager ? gpKvObjManager->GetRefreshStamp() : 0;
  if (!backgrounds.read || backgrounds.stamp != stamp) {
    AcColorSettings colours;
    if (acedGetCurrentColors(&colours)) {
      backgrounds.colours = colours;
      backgrounds.read = true;
      backgrounds.stamp = stamp;
    }
  }
  return FromColorRef(paperSpace ? backgrounds.colours.dwGfxLayoutBkColor : backgrounds.colours.dwGfxModelBkColor);
}

void ForgetMaskBackgroundColors() { Backgrounds() = BackgroundColours(); }
MaskBackgroundColorHook SetMaskBackgroundColorHook(MaskBackgroundColorHook hook) {
  return Replace(gBackgroundHook, hook, &KvMaskBackgroundColorDefault);
}

bool KvDrawAllElements() { return gDrawAllHook(); }
bool KvDrawAllElementsDefault() { return GetHiddenElementsSettings().drawAll; }
DrawAllElementsHook SetDrawAllElementsHook(DrawAllElementsHook hook) {
  return Replace(gDrawAllHook, hook, &KvDrawAllElementsDefault);
}
