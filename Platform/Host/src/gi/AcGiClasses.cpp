// The drawing interfaces as host classes, and the entity's two drawing passes.
#include <Host/AcGi.h>

#include "rx/HostClass.h"

KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGiContext, AcRxObject)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGiSubEntityTraits, AcRxObject)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGiGeometry, AcRxObject)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGiWorldGeometry, AcGiGeometry)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGiViewportGeometry, AcGiGeometry)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGiCommonDraw, AcRxObject)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGiWorldDraw, AcGiCommonDraw)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGiViewportDraw, AcGiCommonDraw)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGiViewport, AcRxObject)

Adesk::Boolean AcDbEntity::worldDraw(AcGiWorldDraw* draw) {
  assertReadEnabled();
  return subWorldDraw(draw);
}

void AcDbEntity::saveAs(AcGiWorldDraw* mode, AcDb::SaveType) {
  assertReadEnabled();
  if (mode) worldDraw(mode);
}

void AcDbEntity::viewportDraw(AcGiViewportDraw* draw) {
  assertReadEnabled();
  subViewportDraw(draw);
}

// An entity's host data draws at either level, so a subclass calling AcDbObject's form still draws it.
Adesk::Boolean AcDbObject::subWorldDraw(AcGiWorldDraw* draw) {
  if (auto* entity = AcDbEntity::cast(this)) return entity->kvsHostWorldDraw(draw);
  return Adesk::kTrue;
}

Adesk::Boolean AcDbEntity::subWorldDraw(AcGiWorldDraw* draw) { return kvsHostWorldDraw(draw); }

void AcDbEntity::subViewportDraw(AcGiViewportDraw*) {}
