#include "GateObjects/EntityQueries.h"

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbText.h>

namespace {

// The thickness of an entity of one of the classes that carry one; false for any other class.
template <class Entity, class... Others>
bool ThicknessOf(const AcDbEntity* entity, double& thickness) {
  if (const Entity* typed = Entity::cast(entity)) {
    thickness = typed->thickness();
    return true;
  }
  if constexpr (sizeof...(Others) > 0) return ThicknessOf<Others...>(entity, thickness);
  return false;
}

}  // namespace

ACHAR* GetEntityLinetypeName(const AcDbEntity* entity) {
  return entity ? entity->linetype() : nullptr;
}

double GetEntityThickness(const AcDbEntity* entity) {
  double thickness = 0.0;
  if (entity) ThicknessOf<AcDbLine, AcDbArc, AcDbCircle, AcDbPoint, AcDbPolyline, AcDbText>(entity, thickness);
  return thickness;
}
