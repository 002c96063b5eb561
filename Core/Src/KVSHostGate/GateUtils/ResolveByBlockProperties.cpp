// The properties an exploded part takes from the entity it came from.
#include "GateUtils/ResolveByBlockProperties.h"

#include <Host/AcDbXdata.h>
#include <Windows/Strings.h>

namespace {

ResolveByBlockPropertiesHook gResolve = &ResolveByBlockPropertiesDefault;

// True when the host-heap name equals the text, ignoring case; the name is freed.
bool TakeNameIs(ACHAR* name, const char16_t* text) {
  const bool same = name && _wcsicmp(name, text) == 0;
  acutDelString(name);
  return same;
}

}  // namespace

void ResolveByBlockProperties(AcDbEntity* part, const AcDbEntity* source) {
  if (part && source) gResolve(part, source);
}

void ResolveByBlockPropertiesDefault(AcDbEntity* part, const AcDbEntity* source) {
  if (!part || !source) return;
  if (TakeNameIs(part->layer(), u"0")) part->setLayer(source->layerId());
  if (part->color().isByBlock()) part->setColor(source->color());
  if (TakeNameIs(part->linetype(), u"ByBlock")) {
    part->setLinetype(source->linetypeId());
    part->setLinetypeScale(part->linetypeScale() * source->linetypeScale());
  }
  if (part->lineWeight() == AcDb::kLnWtByBlock) part->setLineWeight(source->lineWeight());
}

ResolveByBlockPropertiesHook SetResolveByBlockPropertiesHook(ResolveByBlockPropertiesHook hook) {
  const ResolveByBlockPropertiesHook previous = gResolve;
  gResolve = hook ? hook : &ResolveByBlockPropertiesDefault;
  return previous;
}
