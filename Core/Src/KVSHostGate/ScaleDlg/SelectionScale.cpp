// The scale of selected objects, read by each object's kind.
#include "ScaleDlg/SelectionScale.h"

#include "Dimensions/KvDimScale.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "ScaleDlg/ScaleVariables.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvObjects.h>
#include <KvsPtr.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>

#include <cmath>

namespace {

// Finds one scale for a set of objects. GetSelectionScale opens each object for reading, and
// EntityScale asks the class's extension first, then the reader for the rules in force:
// StandardScale or PlainScale. Throughout, a negative number means "no scale", which also ends the
// comparison early.
constexpr double kSameScale = 0.0001;

// The platform entity a module entity carries; empty when it carries none.
MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> PlatformEntityOf(kvsDbObject* carrier) {
  return MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>(carrier->dbObject());
}

// A pattern hatch whose pattern has a scale of its own (not user-defined lines, not a gradient).
bool HasPatternScale(const AcDbHatch* hatch) {
  return !hatch->isGradient() && hatch->patternType() != AcDbHatch::kUserDefined;
}

// The scale of one entity under the drafting-standard rules.
double StandardScale(AcDbEntity* entity) {
  if (auto* carrier = kvsDbObject::cast(entity)) {
    const auto platform = PlatformEntityOf(carrier);
    return platform ? platform->getScale() : -1.0;
  }
  if (const auto* dimension = AcDbDimension::cast(entity)) return KvGetDimScale(dimension);
  // isA matches the exact class, so an object of a derived class goes on to the later tests, while
  // cast accepts derived classes too.
  if (entity->isA() == AcDbLeader::desc()) return static_cast<AcDbLeader*>(entity)->dimscale();
  if (entity->isA() == AcDbMLeader::desc()) return static_cast<AcDbMLeader*>(entity)->scale();
  if (const auto* hatch = AcDbHatch::cast(entity); hatch && HasPatternScale(hatch)) return hatch->patternScale();
  if (entity->isA() == AcDbBlockReference::desc()) {
    const AcGeScale3d factors = static_cast<AcDbBlockReference*>(entity)->scaleFactors();
    // Factors 2, 2, 2 give 2; factors 2, 2, 1 have no single scale and give -1.
    return factors.isProportional() ? factors.sx : -1.0;
  }
  // What is left is measured by its linetype scale: a factor of 50 and an entity value of 2 give
  // 100.
  return ScaleLinetypeFactor() * entity->linetypeScale();
}

// The scale of one entity outside the rules: only platform entities and dimensions have one.
double PlainScale(AcDbEntity* entity) {
  if (auto* carrier = kvsDbObject::cast(entity)) {
    const auto platform = PlatformEntityOf(carrier);
    return platform ? platform->getDimScale() : -1.0;
  }
  if (const auto* dimension = AcDbDimension::cast(entity)) return dimension->dimscale();
  return -1.0;
}

double EntityScale(AcDbEntity* entity, bool rules) {
  // An extension that keeps the scale wins over both rule sets, even for kinds the readers below
  // know.
  if (KvRxObjectExtension* extension = ScaleExtensionOf(entity)) return extension->drawingScale(entity);
  return rules ? StandardScale(entity) : PlainScale(entity);
}

}  // namespace

double ScaleLinetypeFactor() { return gpKvStyleManager ? gpKvStyleManager->GetLinetypeScale() : 1.0; }

KvRxObjectExtension* ScaleExtensionOf(AcDbEntity* entity) {
  AcRxClass* extensionClass = KvRxObjectExtension::desc();
  if (!entity || !extensionClass) return nullptr;
  // queryX gives null when the class has no such extension; one that is present must also claim
  // this particular entity.
  auto* extension = static_cast<KvRxObjectExtension*>(entity->queryX(extensionClass));
  return extension && extension->hasDrawingScale(entity) ? extension : nullptr;
}

double GetSelectionScale(const KvsArray<kvsWorkID>& selection) {
  const bool rules = LikeScaleRules();
  double common = -1.0;
  bool first = true;
  for (std::int32_t i = 0; i < selection.GetSize(); ++i) {
    AcDbEntity* entity = nullptr;
    // Skipping leaves first set, so the next object that opens becomes the reference.
    if (OpenObject(entity, gIdsManager.getIdByKvsId(selection[i]), AcDb::kForRead) != S_OK || !entity) continue;
    const double scale = EntityScale(entity, rules);
    // The value is already copied, so closing here covers the early return below as well.
    CloseObject(entity);
    // Later scales are compared with the first one, not with their neighbour, so small differences
    // cannot add up: 50 and 50.00005 give 50, while 50 and 100 give -1.
    if (first)
      common = scale;
    else if (std::fabs(common - scale) > kSameScale)
      common = -1.0;
    first = false;
    if (common < 0.0) return common;
  }
  return common;
}
