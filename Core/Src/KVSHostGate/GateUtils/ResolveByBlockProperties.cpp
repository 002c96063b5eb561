// The properties an exploded part takes from the entity it came from.
#include "GateUtils/ResolveByBlockProperties.h"

#include "EntCvt/CEntCvt.h"

#include <Host/AcDbXdata.h>
#include <Windows/Strings.h>

namespace {

ResolveByBlockPropertiesHook gResolve = &ResolveByBlockPropertiesDefault;

// True when the host-heap layer name is "0" or empty (or missing); the name is freed.
bool TakeLayerIsZeroOrEmpty(ACHAR* name) {
  const bool zero = !name || name[0] == 0 || _wcsicmp(name, u"0") == 0;
  acutDelString(name);
  return zero;
}

}  // namespace

void ResolveByBlockProperties(AcDbEntity* part, const AcDbEntity* source) {
  if (part && source) gResolve(part, source);
}

void ResolveByBlockPropertiesDefault(AcDbEntity* part, const AcDbEntity* source) {
  if (!part || !source) return;
  // The source's own values, for a part of its own drawing.
  if (TakeLayerIsZeroOrEmpty(part->layer())) (void)part->setLayer(source->layerId());
  if (part->colorIndex() == 0) (void)part->setColor(source->color());
  if (part->lineWeight() == AcDb::kLnWtByBlock) (void)part->setLineWeight(source->lineWeight());
  if (CEntCvt::GetLinetypeCode(part->linetypeId()) == KVS_LT_BYBLOCK)
    (void)part->setLinetype(source->linetypeId());
}

ResolveByBlockPropertiesHook SetResolveByBlockPropertiesHook(ResolveByBlockPropertiesHook hook) {
  const ResolveByBlockPropertiesHook previous = gResolve;
  gResolve = hook ? hook : &ResolveByBlockPropertiesDefault;
  return previous;
}
