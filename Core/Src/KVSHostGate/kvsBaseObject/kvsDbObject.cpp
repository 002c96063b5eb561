// The custom entity that carries a platform object: its class, its host overrides and its notifications
// as a persistent reactor.
#include "kvsBaseObject/kvsDbObject.h"

#include "Managers/CHeldOpenObject.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/ObjectReactorNotices.h"

#include <CDbObject.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvxCtl/CDbEntityPrototype.h>


#include <exception>

namespace {

constexpr const ACHAR* kClassName = u"kvsDbObject";

KvGePoint3d ToPlatform(const AcGePoint3d& point) { return KvGePoint3d(point.x, point.y, point.z); }

}  // namespace

AcRxObject* kvsDbObject::pseudoConstructor() { return new kvsDbObject; }

// The descriptor cache; while it is empty the class dictionary is read again.
AcRxClass* kvsDbObject::desc() {
  AcRxClass*& cache = ModuleClassCache(ModuleClass::kvsDbObject);
  if (!cache) {
    auto* classes = static_cast<AcRxDictionary*>(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY));
    cache = classes ? AcRxClass::cast(classes->at(kClassName)) : nullptr;
  }
  return cache;
}

AcRxClass* kvsDbObject::isA() const { return m_pInstanceClass ? m_pInstanceClass : desc(); }

AcRxClass* kvsDbObject::rxInit() {
  if (AcRxClass* known = desc()) return known;
  AcRxClass* made = RegisterModuleClass(ModuleClass::kvsDbObject);
  acrxBuildClassHierarchy();
  return made;
}

Adesk::Boolean kvsDbObject::subWorldDraw(AcGiWorldDraw* draw) {
  return CKVSEntity2::worldDraw(draw, this, true) != KVS_S_DRAW_PER_VIEWPORT;
}

void kvsDbObject::subViewportDraw(AcGiViewportDraw* draw) { CKVSEntity2::viewportDraw(draw, this); }

Acad::ErrorStatus kvsDbObject::explode(AcDbVoidPtrArray& entitySet) const {
  return FAILED(CKVSEntity2::explode(entitySet, this)) ? Acad::eNotApplicable : Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getGeomExtents(AcDbExtents& extents) const {
  IKvDbObject* object = dbObject();
  if (!object) return Acad::eInvalidExtents;
  const MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(object);
  // A platform object without a box has no extents, as one without a platform object: a box at the
  // origin would be a false answer. Not logged: the document's filters ask every entity for its box.
  kvsBoundBlock box(true);
  if (!entity || FAILED(entity->getBoundingBox(box)) || !box.isValid()) return Acad::eInvalidExtents;
  KvGePoint3d low, high;
  box.getMinMaxPoints(low, high);
  // A box the host does not take as extents (not finite) is none.
  if (extents.set(AcGePoint3d(low.x, low.y, 0.0), AcGePoint3d(high.x, high.y, 0.0)) != Acad::eOk)
    return Acad::eInvalidExtents;
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr /*gsSelectionMark*/,
                                              const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                              const AcGeMatrix3d& /*viewXform*/, AcGePoint3dArray& snapPoints,
                                              AcGeIntArray& /*geomIds*/) const {
  CDbEntityPrototype* entity = entityPrototype();
  if (!entity) return Acad::eOk;
  KvsArray<KvGePoint3d> points;
  if (FAILED(entity->CDbEntityPrototype::getOsnapPoints(static_cast<std::int32_t>(mode), ToPlatform(pickPoint),
                                                        ToPlatform(lastPoint), points)))
    return Acad::eOk;
  for (int i = 0; i < points.GetSize(); ++i) snapPoints.append(AcGePoint3d(points[i].x, points[i].y, points[i].z));
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::subErase(bool erasing) {
  if (erasing) assertWriteEnabled(true, true);
  if (const Acad::ErrorStatus status = AcDbCurve::subErase(erasing); status != Acad::eOk) return status;
  const CHeldOpenObject held(this);
  return CKVSEntity2::erase(erasing);
}

Acad::ErrorStatus kvsDbObject::subClose() {
  if (const Acad::ErrorStatus status = AcDbCurve::subClose(); status != Acad::eOk) return status;
  CKVSEntity2::close(this, false);
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::subHandOverTo(AcDbObject* newObject) {
  if (!newObject) return Acad::eInvalidInput;
  if (const Acad::ErrorStatus status = AcDbCurve::subHandOverTo(newObject); status != Acad::eOk) return status;
  const CHeldOpenObject held(this);
  return CKVSEntity2::handOverTo(newObject);
}

Acad::ErrorStatus kvsDbObject::applyPartialUndo(AcDbDwgFiler* undoFiler, AcRxClass* classObj) {
  m_bInPartialUndo = true;
  try {
    AcDbCurve::applyPartialUndo(undoFiler, classObj);
  } catch (...) {
    LOGERR(E_UNEXPECTED);
  }
  m_bInPartialUndo = false;
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::subGetSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker gsMark,
                                                           const AcGePoint3d& pickPoint,
                                                           const AcGeMatrix3d& viewXform, int& numPaths,
                                                           AcDbFullSubentPath*& subentPaths, int numInserts,
                                                           AcDbObjectId* entAndInsertStack) const {
  return CKVSEntity2::getSubentPathsAtGsMarker(type, gsMark, pickPoint, viewXform, numPaths, subentPaths, numInserts,
                                               entAndInsertStack);
}

Acad::ErrorStatus kvsDbObject::subGetGsMarkersAtSubentPath(const AcDbFullSubentPath& subPath,
                                                           AcArray<Adesk::GsMarker>& gsMarkers) const {
  return CKVSEntity2::getGsMarkersAtSubentPath(subPath, gsMarkers);
}

AcDbEntity* kvsDbObject::subSubentPtr(const AcDbFullSubentPath& id) const { return CKVSEntity2::subentPtr(id); }

// Slot 6 of the mix-in, called through its table.
Acad::ErrorStatus kvsDbObject::subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType,
                                                AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                                Adesk::GsMarker otherGsMarker) const {
  const CKVSEntity2* part = this;
  return part->intersectWith(this, entity, intType, nullptr, points, thisGsMarker, otherGsMarker);
}

Acad::ErrorStatus kvsDbObject::subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType,
                                                const AcGePlane& projPlane, AcGePoint3dArray& points,
                                                Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const {
  const CKVSEntity2* part = this;
  return part->intersectWith(this, entity, intType, &projPlane, points, thisGsMarker, otherGsMarker);
}

void kvsDbObject::modified(const AcDbObject* dbObj) {
  KvsNoticeModified(dbObject(), dbObj, KvsChangeWhileSaving::kNotice);
}

void kvsDbObject::erased(const AcDbObject* dbObj, Adesk::Boolean erasing) {
  KvsNoticeErased(dbObject(), dbObj, erasing);
}

AcRxClass* TableClass() { return acrxFindAcRxClass(u"AcDbTable"); }
