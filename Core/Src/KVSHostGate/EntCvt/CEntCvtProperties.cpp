// The display properties of a platform geometry item put on a host entity: linetype, colour,
// lineweight, linetype scale and layer, each falling back to a reference entity when the item leaves it
// unset.
#include "EntCvt/CEntCvt.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>

namespace {

// The database the entity's linetypes and layers are looked up in: its own, else the reference
// entity's (a new entity made for a drawing that is not the working one), else the working one.
AcDbDatabase* DatabaseOf(const AcDbEntity* pEnt, const AcDbEntity* pRef) {
  if (AcDbDatabase* pDb = pEnt->database()) return pDb;
  if (AcDbDatabase* pDb = pRef ? pRef->database() : nullptr) return pDb;
  return acdbHostApplicationServices()->workingDatabase();
}

// The named layer of the database; null when it has none.
AcDbObjectId LayerIdByName(const WCHAR* name, AcDbDatabase* pDb) {
  AcDbObjectId id;
  AcDbLayerTable* table = nullptr;
  if (!pDb || pDb->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return id;
  if (table->getAt(name, id) != Acad::eOk) id.setNull();
  table->close();
  return id;
}

// The ids, colours and lineweights written below come from the host itself (its tables, the reference
// entity, its colour setters, its nearest lineweight), so a refusal cannot arise: their answers are waived.
void ApplyLinetype(AcDbEntity* pEnt, const KvsEntityGeometry& ent, AcDbEntity* pRef) {
  KvsStringW name;
  if (ent.getSProperty(kGEP_LinetypeName, name)) {
    const AcDbObjectId id = CEntCvt::GetLinetypeIdByName(name, DatabaseOf(pEnt, pRef));
    if (!id.isNull()) (void)pEnt->setLinetype(id);
    return;
  }
  if (ent.linetypeCode() != 0) {
    const AcDbObjectId id = CEntCvt::GetLinetypeId(ent.linetypeCode(), DatabaseOf(pEnt, pRef));
    if (!id.isNull()) (void)pEnt->setLinetype(id);
    return;
  }
  if (pRef) (void)pEnt->setLinetype(pRef->linetypeId());
}

void ApplyColor(AcDbEntity* pEnt, const KvsEntityGeometry& ent, std::int32_t standard, AcDbEntity* pRef,
                const KvsPropertyOverride* pOverride) {
  DWORD color = ent.color();
  if (pOverride && (pOverride->flags & KvsPropertyOverride::kColor)) color = pOverride->color;
  if (color == KVS_COLOR_BYLINESTYLE && ent.linetypeCode() != 0 && gpKvStyleManager)
    color = gpKvStyleManager->GetLineTypeColor(ent.linetypeCode(), standard);
  // By line style without a line code has no colour of its own, as unset has none.
  if (color != KVS_COLOR_UNSET && color != KVS_COLOR_BYLINESTYLE) {
    (void)pEnt->setColor(CEntCvt::ColorToAc(color));
  } else if (pRef) {
    (void)pEnt->setColor(pRef->color());
  }
}

void ApplyLineWeight(AcDbEntity* pEnt, const KvsEntityGeometry& ent, std::int32_t standard, AcDbEntity* pRef,
                     const KvsPropertyOverride* pOverride) {
  std::int32_t weight = ent.lineWeight();
  if (pOverride && (pOverride->flags & KvsPropertyOverride::kLineWeight)) weight = pOverride->lineWeight;
  if (weight == KVS_LINEWEIGHT_BYLINESTYLE && ent.linetypeCode() != 0 && gpKvStyleManager)
    weight = gpKvStyleManager->GetLineTypeWeight(ent.linetypeCode(), standard);
  if (weight != KVS_LINEWEIGHT_UNSET) {
    (void)pEnt->setLineWeight(CEntCvt::LineWeightToAc(weight));
  } else if (pRef) {
    (void)pEnt->setLineWeight(pRef->lineWeight());
  }
}

}  // namespace

void CEntCvt::ApplyGeometryProperties(AcDbEntity* pEnt, const KvsEntityGeometry& ent, std::int32_t standard,
                                      AcDbEntity* pRef, const KvsPropertyOverride* pOverride) {
  if (!pEnt) return;
  ApplyLinetype(pEnt, ent, pRef);
  ApplyColor(pEnt, ent, standard, pRef, pOverride);
  ApplyLineWeight(pEnt, ent, standard, pRef, pOverride);

  double scale = 0.0;
  if (ent.getRProperty(kGEP_LinetypeScale, scale)) {
    // The platform's scale: one the host refuses (not above 0, not finite) leaves the entity's own.
    LOGERRIF(pEnt->setLinetypeScale(scale) != Acad::eOk, E_INVALIDARG);
  } else if (pRef) {
    (void)pEnt->setLinetypeScale(pRef->linetypeScale());
  }

  KvsStringW layer;
  if (ent.getSProperty(kGEP_LayerName, layer)) {
    const AcDbObjectId id = LayerIdByName(layer, DatabaseOf(pEnt, pRef));
    if (!id.isNull()) (void)pEnt->setLayer(id, true, false);
  } else if (pRef) {
    (void)pEnt->setLayer(pRef->layerId());
  }
}

void CEntCvt::ApplyExtendedProperties(AcDbEntity* pEnt, const KvGeomExtendedPropArray& properties,
                                      std::int32_t standard, AcDbEntity* pRef) {
  KvsEntityGeometry ent;
  std::int32_t value = 0;
  if (properties.getIProperty(kGEP_Color, value)) ent.setColor(static_cast<DWORD>(value));
  if (properties.getIProperty(kGEP_LinetypeCode, value)) ent.setLinetypeCode(value);
  if (properties.getIProperty(kGEP_LineWeight, value)) ent.setLineWeight(value);
  double scale = 0.0;
  if (properties.getRProperty(kGEP_LinetypeScale, scale)) ent.setRProperty(kGEP_LinetypeScale, scale);
  KvsStringW layer;
  if (properties.getSProperty(kGEP_LayerName, layer)) ent.setSProperty(kGEP_LayerName, layer);
  ApplyGeometryProperties(pEnt, ent, standard, pRef, nullptr);
}
