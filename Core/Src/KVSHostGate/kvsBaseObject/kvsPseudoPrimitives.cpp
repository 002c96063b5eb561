// The pseudo-primitives' class members, the polyline's save graphics and the hatch's preparation.
#include "kvsBaseObject/kvsPseudoPrimitives.h"

#include "kvsBaseObject/ModuleClasses.h"

#include <IKvEntities.h>
#include <IKvObjects.h>
#include <KvTyp/KvTypGeometry.h>

// The class name doubles as its ModuleClass enumerator, so a class listed below needs an
// enumerator of exactly that name. desc and isA both give the descriptor held for that row.
#define KVS_PSEUDO_DEFINE_CLASS_MEMBERS(CLASS)                                                   \
  AcRxClass* CLASS::desc() { return ModuleClassDesc(ModuleClass::CLASS); }                       \
  AcRxClass* CLASS::isA() const { return CLASS::desc(); }                                        \
  AcRxClass* CLASS::rxInit() { return RegisterModuleEntityClass(ModuleClass::CLASS); }           \
  AcRxObject* CLASS::pseudoConstructor() { return new CLASS; }

KVS_PSEUDO_DEFINE_CLASS_MEMBERS(kvsPseudoLine)
KVS_PSEUDO_DEFINE_CLASS_MEMBERS(kvsPseudoCircle)
KVS_PSEUDO_DEFINE_CLASS_MEMBERS(kvsPseudoArc)
KVS_PSEUDO_DEFINE_CLASS_MEMBERS(kvsPseudoPolyline)
KVS_PSEUDO_DEFINE_CLASS_MEMBERS(kvsPseudoEllipse)
KVS_PSEUDO_DEFINE_CLASS_MEMBERS(kvsPseudoSpline)
KVS_PSEUDO_DEFINE_CLASS_MEMBERS(kvsPseudoHatch)

void kvsPseudoPolyline::saveAs(AcGiWorldDraw* mode, AcDb::SaveType saveType) {
  assertReadEnabled();
  if (saveType != AcDb::kSaveProxyGraphics) subWorldDraw(mode);
}

void PreparePseudoHatchItem(IKvDbObject* object) {
  // A null object and an object without a sink both leave here with nothing changed.
  IKvEntity* sink = object ? object->m_pSink.p : nullptr;
  if (!sink) return;
  // Bound by reference, so the key set below lands in the sink's own item; a copy would lose it.
  kvsGeomEntArray& items = sink->covering();
  if (items.GetSize() != 1) return;
  // Preset to the unset value: a read that leaves key alone counts as unset, while a stored 5 is
  // kept.
  std::int32_t key = -1;
  items[0].getIProperty(kGEP_PartKey, key);
  if (key == -1) items[0].setIProperty(kGEP_PartKey, 1);
}
