// Applying a drawing scale to objects by their kind.
#include "ScaleDlg/ApplyScale.h"

#include "KVSHostGate/KvRxObjectExtension.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "PropManager2/BlockUnitQueries.h"
#include "ScaleDlg/ScaleState.h"
#include "ScaleDlg/ScaleVariables.h"
#include "ScaleDlg/SelectionScale.h"

#include <IKvGeometry.h>
#include <IKvObjects.h>
#include <KvsDebug.h>
#include <KvsPtr.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDb.h>
#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using PlatformEntity = MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>;

// The property flags of a scale written as the platform's plain scale.
constexpr DWORD kDimScaleFlags = 0x2000;

bool Usable(double factor) { return std::isfinite(factor) && factor > 0.0; }

// A pattern hatch gets the scale (predefined and custom patterns) or its spacing times the ratio (user
// lines); the pattern is set again so its lines follow. A scale or spacing the hatch refuses leaves the
// hatch as it was (reported).
void ScaleHatch(AcDbHatch* hatch, double scale, double ratio) {
  if (hatch->isGradient()) return;
  const AcDbHatch::HatchPatternType type = hatch->patternType();
  if (type != AcDbHatch::kUserDefined) {
    RETERRIF3VOID(hatch->setPatternScale(scale) != Acad::eOk, E_FAIL);
  } else if (Usable(ratio)) {
    RETERRIF3VOID(hatch->setPatternSpace(hatch->patternSpace() * ratio) != Acad::eOk, E_FAIL);
  }
  const std::u16string name = hatch->patternName() ? hatch->patternName() : u"";
  (void)hatch->setPattern(type, name.c_str());  // the hatch's own pattern, set again
  LOGERRIF(hatch->evaluateHatch() != Acad::eOk, E_FAIL);
}

// The size of the block definition's insertion unit in the drawing's unit; 1 when either has no size
// or the definition does not open.
double BlockUnitFactor(const AcDbBlockReference* reference) {
  AcDbDatabase* database = reference->database();
  AcDbObject* object = nullptr;
  if (!database || OpenObject(object, reference->blockTableRecord(), AcDb::kForRead) != S_OK || !object) return 1.0;
  double factor = 1.0;
  if (const auto* record = AcDbBlockTableRecord::cast(object))
    factor = GetInsertUnitsFactor(record->blockInsertUnits(), database->insunits());
  CloseObject(object);
  return factor;
}

// The reference gets the uniform factors u × scale; its attributes follow about its position by the
// change of its X factor.
void ScaleBlockReference(AcDbBlockReference* reference, double scale) {
  const double factor = BlockUnitFactor(reference) * scale;
  if (!Usable(factor)) return;
  const AcGeScale3d old = reference->scaleFactors();
  if (reference->setScaleFactors(AcGeScale3d(factor)) != Acad::eOk) return;
  const double change = factor / old.sx;
  if (!std::isfinite(change) || change == 0.0) return;
  const AcGeMatrix3d scaling = AcGeMatrix3d::scaling(change, reference->position());
  std::unique_ptr<AcDbObjectIterator> attributes(reference->attributeIterator());
  for (; attributes && !attributes->done(); attributes->step()) {
    AcDbEntity* attribute = nullptr;
    if (OpenObject(attribute, attributes->objectId(), AcDb::kForWrite) != S_OK || !attribute) continue;
    LOGERRIF(attribute->transformBy(scaling) != Acad::eOk, E_FAIL);
    CloseObject(attribute);
  }
}

// The drafting-standard rules: the entity's sizes follow the ratio of the new scale to its present
// one (scale ÷ L ÷ its linetype scale) by its kind, and its linetype scale becomes scale ÷ L. A kind
// with no size of its own gets the platform entity's own scale instead.
void ApplyStandardScale(AcDbEntity* entity, IKvDbEntity* platform, double scale) {
  const double factor = ScaleLinetypeFactor();
  const double ratio = scale / factor / entity->linetypeScale();
  const MComQIPtr<IKvGeometry, &IID_IKvGeometry> geometry(platform);
  AcRxClass* kind = entity->isA();
  if (geometry) {
    if (kind == AcDbText::desc()) {
      auto* text = static_cast<AcDbText*>(entity);
      if (Usable(ratio)) {
        LOGERRIF(text->setHeight(text->height() * ratio) != Acad::eOk, E_FAIL);
      }
    } else if (kind == AcDbMText::desc()) {
      auto* text = static_cast<AcDbMText*>(entity);
      if (Usable(ratio)) {
        LOGERRIF(text->transformBy(AcGeMatrix3d::scaling(ratio, text->location())) != Acad::eOk, E_FAIL);
      }
    } else if (kind == AcDbHatch::desc()) {
      ScaleHatch(static_cast<AcDbHatch*>(entity), scale, ratio);
    }
  } else if (kind == AcDbLeader::desc()) {
    static_cast<AcDbLeader*>(entity)->setDimscale(scale);
  } else if (kind == AcDbMLeader::desc()) {
    LOGERRIF(static_cast<AcDbMLeader*>(entity)->setScale(scale) != Acad::eOk, E_FAIL);
  } else if (kind == AcDbTable::desc()) {
    auto* table = static_cast<AcDbTable*>(entity);
    if (Usable(ratio)) {
      LOGERRIF(table->transformBy(AcGeMatrix3d::scaling(ratio, table->position())) != Acad::eOk, E_FAIL);
    }
  } else if (kind == AcDbBlockReference::desc()) {
    ScaleBlockReference(static_cast<AcDbBlockReference*>(entity), scale);
  } else {
    platform->setScale(scale);
    return;
  }
  // A factor of 0 gives no usable linetype scale; the host refuses the others it cannot keep.
  if (Usable(scale / factor)) {
    LOGERRIF(entity->setLinetypeScale(scale / factor, true) != Acad::eOk, E_FAIL);
  }
}

void ApplyToEntity(AcDbEntity* entity, IKvDbEntity* platform, double scale, bool rules) {
  if (KvRxObjectExtension* extension = ScaleExtensionOf(entity)) {
    extension->setDrawingScale(entity, scale);
    return;
  }
  if (rules) {
    ApplyStandardScale(entity, platform, scale);
    return;
  }
  platform->setProperty(gScaleState.DimScale, kDimScaleFlags, KVSVariant(scale));
}

// The platform entity registered under the id; empty when there is none.
PlatformEntity PlatformEntityOf(const kvsWorkID& id) {
  IKvObject* object = nullptr;
  if (!gpKvObjManager || gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) return PlatformEntity();
  PlatformEntity entity(object);
  object->Release();
  return entity;
}

}  // namespace

HRESULT ApplyScaleToSelection(double scale, const KvsArray<kvsWorkID>& selection) {
  const bool rules = LikeScaleRules();
  for (std::int32_t i = 0; i < selection.GetSize(); ++i) {
    const PlatformEntity platform = PlatformEntityOf(selection[i]);
    if (!platform) continue;
    AcDbEntity* entity = nullptr;
    if (OpenObject(entity, gIdsManager.getIdByKvsId(selection[i]), AcDb::kForWrite) != S_OK || !entity) continue;
    {
      // The platform entity's setters reach back into the host entity: they find it open here.
      const CHeldOpenObject held(entity);
      ApplyToEntity(entity, platform.p, scale, rules);
    }
    CloseObject(entity);
  }
  if (gpKvObjManager) gpKvObjManager->Flush();
  return S_OK;
}
