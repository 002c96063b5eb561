// The traits steps of the geometry-list renderer.
//
// Absent properties: a get of a missing property answers false and leaves the out value, so the
// defaults below are what a missing property counts as. A missing 259 counts as 100 (shown) and a
// missing 269 as 0; only a stored 0 in 259 hides an item.
#include "KVSEntity/KvRendererTraits.h"

#include "EntCvt/CEntCvt.h"
#include "GateUtils/RealToInt.h"
#include "KVSEntity/EntityGeometryHooks.h"
#include "KVSHostGate/CParamsManager.h"
#include "Managers/IdLinkMap.h"

#include <KvTyp/KvTyp.h>
#include <KvxCtl/CDbEntityPrototype.h>

#include <algorithm>

namespace {

constexpr std::int32_t kFullOpacity = 100;
constexpr std::int32_t kEntityStyleCode = 105;  // in entity-style mode: the traits of line code 5
constexpr std::int32_t kEntityStyleSource = 5;
constexpr Adesk::UInt16 kForegroundIndex = 7;

AcDb::LineWeight ConvertLineWeight(std::int32_t value) { return CEntCvt::LineWeightToAc(value); }

// The transparency of an opacity in percent (1..100), scaled by the entry transparency when that is by
// alpha.
AcCmTransparency OpacityTransparency(std::int32_t percent, const AcCmTransparency& entry) {
  std::int32_t alpha = KvRealToInt32(percent / 100.0 * 255.0);
  if (entry.isByAlpha()) alpha = KvRealToInt32(entry.alphaPercent() * alpha);
  return AcCmTransparency(static_cast<Adesk::UInt8>(std::clamp(alpha, 0, 255)));
}

// Step a: false when the item is hidden by its opacity.
bool ApplyOpacity(KvRenderCall& call, const KvsEntityGeometry& item) {
  std::int32_t percent = kFullOpacity;
  item.getIProperty(kGEP_Opacity, percent);
  if (percent == 0) return false;
  percent = std::min(percent, kFullOpacity);
  if (percent != call.lastOpacity) {
    call.traits->setTransparency(OpacityTransparency(percent, call.entryTransparency));
    call.lastOpacity = percent;
  }
  return true;
}

// A colour word set as the item's colour: 0xFC000000 is the entity's colour (colour index 7 without an
// entity); entityIndex sets the entity's colour index rather than its true colour (an override record).
void SetColourWord(KvRenderCall& call, DWORD colour, bool entityIndex) {
  if (colour != KVS_COLOR_UNSET) {
    call.traits->setTrueColor(CEntCvt::ColorToAcEntityColor(colour));
  } else if (!call.entity) {
    call.traits->setColor(kForegroundIndex);
  } else if (entityIndex) {
    call.traits->setColor(call.entity->colorIndex());
  } else {
    call.traits->setTrueColor(call.entity->color().entityColor());
  }
}

// A lineweight word whose -3 was resolved: -4 is the entity's lineweight (0 without an entity).
void SetLineWeightWord(KvRenderCall& call, std::int32_t lineWeight) {
  if (lineWeight != KVS_LINEWEIGHT_UNSET) {
    call.traits->setLineWeight(ConvertLineWeight(lineWeight));
  } else {
    call.traits->setLineWeight(call.entity ? call.entity->lineWeight() : AcDb::kLnWt000);
  }
}

// The colour word of the platform object bound to the entity that stands for the module's highlight
// colour, or its own; 0xFA000000 without an entity or object.
DWORD LookUpHighlightColour(const AcDbEntity* entity) {
  if (!entity || !gpKvObjManager) return KVS_COLOR_NONE;
  const kvsWorkID workId = gIdsManager.getKvsIdByAcadId(entity->objectId(), true);
  if (workId.isNull()) return KVS_COLOR_NONE;
  IKvObject* object = nullptr;
  if (gpKvObjManager->GetObjectByID(workId, &object) != S_OK || !object) {
    if (object) object->Release();
    return KVS_COLOR_NONE;
  }
  void* part = nullptr;
  DWORD colour = KVS_COLOR_NONE;
  if (SUCCEEDED(object->QueryInterface(CLSID_CDbEntityPrototype, &part)) && part) {
    auto* implementation = static_cast<CDbEntityPrototype*>(part);
    colour = implementation->m_highlightMarker;
    implementation->Release();
  }
  object->Release();
  return colour;
}

}  // namespace

const KvElementOverride* KvFindElementRecord(KvRenderCall& call, const KvsEntityGeometry& item) {
  if (!call.overrides || call.overrides->GetSize() == 0) return nullptr;
  std::int32_t key = 0;
  if (!item.getIProperty(kGEP_PartKey, key)) return nullptr;
  if (!call.indexBuilt) {
    // One pass over the table per call; later records of a key replace earlier ones.
    const KvsArray<KvElementOverride>& table = *call.overrides;
    call.elementIndex.reserve(static_cast<std::size_t>(table.GetSize()));
    for (int i = 0; i < table.GetSize(); ++i) call.elementIndex[table[i].key] = i;
    call.indexBuilt = true;
  }
  const auto found = call.elementIndex.find(key);
  return found == call.elementIndex.end() ? nullptr : &(*call.overrides)[found->second];
}

bool KvApplyItemTraits(KvRenderCall& call, const KvsEntityGeometry& item, const KvElementOverride*& record) {
  record = nullptr;
  if (!ApplyOpacity(call, item)) return false;
  record = KvFindElementRecord(call, item);
  if (record && record->visible == 0 && !KvDrawAllElements()) return false;

  // Style words, the parent's where the item leaves them unset.
  DWORD colour = item.color();
  std::int32_t lineWeight = item.lineWeight();
  std::int32_t code = item.linetypeCode();
  KvsStringW name;
  item.getSProperty(kGEP_LinetypeName, name);
  const KvsEntityGeometry* parent = call.parent;
  if (parent) {
    if (colour == KVS_COLOR_UNSET) colour = parent->color();
    if (lineWeight == KVS_LINEWEIGHT_UNSET) lineWeight = parent->lineWeight();
    if (code == 0) code = parent->linetypeCode();
    if (name.IsEmpty()) parent->getSProperty(kGEP_LinetypeName, name);
  }

  // A named linetype has no line style record.
  const bool hasRecord = name.IsEmpty() && code != 0;
  KvsLineCodeRecord lineStyle;
  if (hasRecord) lineStyle = CEntCvt::GetLineCodeRecord(code, call.database, call.standard);

  if (colour == KVS_COLOR_BYLINESTYLE) colour = hasRecord ? lineStyle.color : KVS_COLOR_UNSET;
  SetColourWord(call, colour, false);

  if (lineWeight == KVS_LINEWEIGHT_BYLINESTYLE) lineWeight = hasRecord ? lineStyle.lineWeight : KVS_LINEWEIGHT_UNSET;
  SetLineWeightWord(call, lineWeight);

  const double factor = item.hasProperty(kGEP_KeepOwnProperties) ? call.scale : 1.0;
  double linetypeScale = 0.0;
  if (item.getRProperty(kGEP_LinetypeScale, linetypeScale) ||
      (parent && parent->getRProperty(kGEP_LinetypeScale, linetypeScale))) {
    call.traits->setLineTypeScale(linetypeScale * factor);
  } else if (call.entity) {
    call.traits->setLineTypeScale(call.entity->linetypeScale() * factor);
  }

  if (!name.IsEmpty()) {
    call.traits->setLineType(CEntCvt::GetLinetypeIdByName(name, nullptr, false));
  } else if (hasRecord) {
    call.traits->setLineType(lineStyle.linetypeId);
  } else if (call.entity) {
    call.traits->setLineType(call.entity->linetypeId());
  } else if (call.database) {
    call.traits->setLineType(call.database->continuousLinetype());
  }

  if (record) {
    if (record->visible == 0) {
      // Drawn only because hidden elements are shown: in their colour.
      call.traits->setTrueColor(CEntCvt::ColorToAcEntityColor(gnHiddenElementsColour));
    }
    if (record->flags & KVS_ELEMENT_OVERRIDE_COLOR) {
      DWORD overrideColour = record->color;
      if (overrideColour == KVS_COLOR_BYLINESTYLE) overrideColour = hasRecord ? lineStyle.color : KVS_COLOR_UNSET;
      SetColourWord(call, overrideColour, true);
    }
    if (record->flags & KVS_ELEMENT_OVERRIDE_LINEWEIGHT) {
      std::int32_t overrideWeight = record->lineWeight;
      if (overrideWeight == KVS_LINEWEIGHT_BYLINESTYLE)
        overrideWeight = hasRecord ? lineStyle.lineWeight : KVS_LINEWEIGHT_UNSET;
      SetLineWeightWord(call, overrideWeight);
    }
  }
  return true;
}

void KvApplyEntityStyleTraits(KvRenderCall& call, const KvsEntityGeometry& item) {
  AcDbEntity* entity = call.entity;
  AcGiSubEntityTraits& traits = *call.traits;
  if (item.linetypeCode() == kEntityStyleCode && gpKvStyleManager) {
    traits.setTrueColor(
        CEntCvt::ColorToAcEntityColor(gpKvStyleManager->GetLineTypeColor(kEntityStyleSource, call.standard)));
    traits.setLineType(CEntCvt::GetLinetypeId(kEntityStyleSource, nullptr));
    traits.setLineWeight(ConvertLineWeight(gpKvStyleManager->GetLineTypeWeight(kEntityStyleSource, call.standard)));
  } else {
    traits.setTrueColor(entity->entityColor());
    traits.setLineType(entity->linetypeId());
    traits.setLineWeight(entity->lineWeight());
  }
  traits.setLineTypeScale(entity->linetypeScale());
}

void KvApplyHighlight(KvRenderCall& call, const KvsEntityGeometry& item) {
  std::int32_t control = 0;
  item.getIProperty(kGEP_HighlightControl, control);
  if (control & 0x1) return;
  const bool highlightAll = (call.flags & (KVS_RENDER_HIGHLIGHT | KVS_RENDER_NO_HIGHLIGHT_ALL)) == KVS_RENDER_HIGHLIGHT;
  if (!(control & 0x2) && !highlightAll) return;

  if (!call.highlightLookedUp) {
    call.highlightColour = LookUpHighlightColour(call.entity);
    call.highlightLookedUp = true;
  }
  DWORD colour = call.highlightColour;
  if (colour == KVS_COLOR_NONE) {
    const AcCmEntityColor highlight = CEntCvt::ColorToAcEntityColor(gnHighlightColour);
    colour = call.traits->trueColor() == highlight ? gnHighlightColourAlt : gnHighlightColour;
  }
  call.traits->setTrueColor(CEntCvt::ColorToAcEntityColor(colour));
  if (item.geometryType() != KvsEntityGeometry::kText) call.traits->setLineWeight(AcDb::kLnWt100);
}

void KvApplyTextLineThickness(KvRenderCall& call, const KvsEntityGeometry& item) {
  const KvsTextLineSettings settings = CEntCvt::GetTextLineSettings(call.database, call.standard);
  double hundredths = 0.0;
  if (settings.mode == 1) {
    hundredths = item.text().height() * settings.value / call.scale * 100.0;
  } else if (settings.mode == 2) {
    hundredths = settings.value * 100.0;
  } else {
    return;
  }
  call.traits->setLineWeight(ConvertLineWeight(KvRealToInt32(hundredths)));
}
