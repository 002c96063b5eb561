// The custom host solid that carries a platform 3D body: its class, transformations, grips, drawing,
// close and erase, and its notifications as a persistent reactor. Filing: kvsDbObject3dSolidFiling.cpp.
#include "kvsBaseObject/kvsDbObject3dSolid.h"

#include "Managers/CHeldOpenObject.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/ModuleSolidPlacement.h"
#include "kvsBaseObject/ObjectReactorNotices.h"

#include <CDbObject.h>
#include <IKvEntities.h>
#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvxCtl/CDbEntityPrototype.h>

namespace {

// The host's status of a partial undo that threw.
constexpr Acad::ErrorStatus kPartialUndoFailed = static_cast<Acad::ErrorStatus>(2);

// The platform's tolerance for comparing its matrices.
KvGeTol PlatformTolerance() { return gp3dSite ? gp3dSite->GetTolerance() : KvGeContext::gTol; }

bool IsIdentity(const KvGeMatrix3d& matrix) { return matrix.isEqualTo(KvGeMatrix3d(), PlatformTolerance()); }

// The transformation taking before to after; false when before cannot be inverted.
bool Change(const KvGeMatrix3d& before, const KvGeMatrix3d& after, KvGeMatrix3d& change) {
  KvGeMatrix3d inverse;
  if (!before.inverse(inverse, PlatformTolerance().equalPoint())) return false;
  change = after * inverse;
  return true;
}

// The tolerance the host checks a solid's transformation with.
AcGeTol HostTolerance() {
  AcGeTol tol;
  tol.setEqualPoint(0.0001);
  tol.setEqualVector(0.0001);
  return tol;
}

// The placement write-back of the platform entity's update.
HRESULT WriteSolidPlacement(AcDbEntity* entity, IKvEntity* part) {
  auto* solid = dynamic_cast<kvsDbObject3dSolid*>(entity);
  if (!solid || !part) return S_FALSE;
  return solid->takeSinkPlacement(part);
}

}  // namespace

AcRxObject* kvsDbObject3dSolid::pseudoConstructor() { return new kvsDbObject3dSolid; }

AcRxClass* kvsDbObject3dSolid::desc() { return ModuleClassDesc(ModuleClass::kvsDbObject3dSolid); }
AcRxClass* kvsDbObject3dSolid::isA() const { return desc(); }

void kvsDbObject3dSolid::installPlacementWriteBack() { SetWriteModuleSolidPlacementHook(&WriteSolidPlacement); }

AcRxClass* kvsDbObject3dSolid::rxInit() {
  installPlacementWriteBack();
  if (AcRxClass* known = desc()) return known;
  AcRxClass* made = RegisterModuleClass(ModuleClass::kvsDbObject3dSolid);
  acrxBuildClassHierarchy();
  return made;
}

bool kvsDbObject3dSolid::moveBody(const KvGeMatrix3d& change) {
  RETERRIF3(AcDb3dSolid::subTransformBy(kv2ac(change)) != Acad::eOk, E_FAIL, false);
  return true;
}

HRESULT kvsDbObject3dSolid::takeSinkPlacement(IKvEntity* sink) {
  KvGeMatrix3d next;
  if (!sink || FAILED(sink->getMatrix(next))) return S_FALSE;
  assertWriteEnabled(true, true);
  KvGeMatrix3d change;
  RETERRIF(!Change(m_placement, next, change), E_FAIL);
  // A change the body does not take keeps the placement the body has.
  RETERRIF(!IsIdentity(change) && !moveBody(change), E_FAIL);
  m_placement = next;
  return S_OK;
}

Acad::ErrorStatus kvsDbObject3dSolid::subTransformBy(const AcGeMatrix3d& xform) {
  if (!xform.isUniScaledOrtho(HostTolerance())) return Acad::eCannotScaleNonUniformly;
  const KvGeMatrix3d matrix = ac2kv(xform);
  IKvDbObject* object = dbObject();
  if (IsIdentity(matrix) || !object) return Acad::eOk;
  assertWriteEnabled(true, true);
  const CHeldOpenObject held(this);
  object->m_lStatus |= KVS_DB_HOST_MARKED;
  object->syncEntity(nullptr);
  CDbEntityPrototype* entity = entityPrototype();
  // A refusal of the platform object leaves placement and body as they are; the host goes on.
  if (!entity || FAILED(entity->CDbEntityPrototype::transform(matrix))) return Acad::eOk;
  // The body takes the host's own matrix, checked above; its refusal keeps the placement the body has.
  const Acad::ErrorStatus moved = AcDb3dSolid::subTransformBy(xform);
  RETERRIF3(moved != Acad::eOk, E_FAIL, moved);
  m_placement.preMultBy(matrix);
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject3dSolid::explode(AcDbVoidPtrArray& /*entitySet*/) const {
  assertReadEnabled();
  return KVS_SOLID_NOT_EXPLODED;
}

Acad::ErrorStatus kvsDbObject3dSolid::appendSinkPoints(AcGePoint3dArray& points, bool stretch) const {
  IKvDbObject* object = dbObject();
  IKvEntity* sink = object ? object->m_pSink.p : nullptr;
  if (!sink) return Acad::eOk;
  KvsArray<KvGePoint3d> own;
  if (FAILED(sink->getEntityGripPoints(own, stretch))) return Acad::eOk;
  for (int i = 0; i < own.GetSize(); ++i) points.append(kv2ac(own[i]));
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject3dSolid::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& /*osnapModes*/,
                                                    AcDbIntArray& /*geomIds*/) const {
  return appendSinkPoints(gripPoints, false);
}

Acad::ErrorStatus kvsDbObject3dSolid::getGripPoints(AcDbGripDataPtrArray& /*grips*/, double /*curViewUnitSize*/,
                                                    int /*gripSize*/, const AcGeVector3d& /*curViewDir*/,
                                                    int /*bitflags*/) const {
  return Acad::eNotImplementedYet;
}

Acad::ErrorStatus kvsDbObject3dSolid::subGetStretchPoints(AcGePoint3dArray& stretchPoints) const {
  return appendSinkPoints(stretchPoints, true);
}

Acad::ErrorStatus kvsDbObject3dSolid::moveSinkPoints(const AcDbIntArray& indices, const AcGeVector3d& offset,
                                                     bool stretch) {
  IKvDbObject* object = dbObject();
  IKvEntity* sink = object ? object->m_pSink.p : nullptr;
  if (!sink) return Acad::eOk;
  assertWriteEnabled(true, true);
  const CHeldOpenObject held(this);
  object->m_lStatus |= KVS_DB_HOST_MARKED;
  object->syncEntity(nullptr);
  KvsArray<std::int32_t> platformIndices;
  for (int i = 0; i < indices.length(); ++i) platformIndices.Add(indices[i]);
  // An object without a work id is not updated: its body follows the sink's placement instead.
  const bool unbound = object->getWorkID().isNull();
  KvGeMatrix3d before;
  if (unbound) sink->getMatrix(before);
  if (FAILED(sink->moveEntityGripPoints(platformIndices, ac2kv(offset), stretch))) return Acad::eOk;
  if (!unbound) {
    object->update();
    return Acad::eOk;
  }
  KvGeMatrix3d after, change;
  sink->getMatrix(after);
  // The sink moved; a change the body does not take is reported by moveBody.
  if (Change(before, after, change) && !IsIdentity(change)) (void)moveBody(change);
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject3dSolid::subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  return moveSinkPoints(indices, offset, false);
}

Acad::ErrorStatus kvsDbObject3dSolid::subMoveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  return moveSinkPoints(indices, offset, true);
}

Acad::ErrorStatus kvsDbObject3dSolid::subMoveGripPointsAt(const AcDbVoidPtrArray& /*gripAppData*/,
                                                          const AcGeVector3d& /*offset*/, int /*bitflags*/) {
  return Acad::eNotImplementedYet;
}

void kvsDbObject3dSolid::subGripStatus(AcDb::GripStat /*status*/) {}

Adesk::Boolean kvsDbObject3dSolid::subWorldDraw(AcGiWorldDraw* draw) {
  assertReadEnabled();
  try {
    return AcDb3dSolid::subWorldDraw(draw);
  } catch (...) {
    return Adesk::kFalse;
  }
}

void kvsDbObject3dSolid::subViewportDraw(AcGiViewportDraw* draw) {
  assertReadEnabled();
  try {
    AcDb3dSolid::subViewportDraw(draw);
  } catch (...) {
  }
}

Acad::ErrorStatus kvsDbObject3dSolid::subErase(bool erasing) {
  assertWriteEnabled(true, true);
  if (const Acad::ErrorStatus status = AcDb3dSolid::subErase(erasing); status != Acad::eOk) return status;
  const CHeldOpenObject held(this);
  return CKVSEntity2::erase(erasing);
}

Acad::ErrorStatus kvsDbObject3dSolid::subClose() {
  if (const Acad::ErrorStatus status = AcDb3dSolid::subClose(); status != Acad::eOk) return status;
  CKVSEntity2::close(this, false);
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject3dSolid::applyPartialUndo(AcDbDwgFiler* undoFiler, AcRxClass* classObj) {
  m_bInPartialUndo = true;
  Acad::ErrorStatus status = Acad::eOk;
  try {
    status = AcDbEntity::applyPartialUndo(undoFiler, classObj);
  } catch (...) {
    status = kPartialUndoFailed;
  }
  m_bInPartialUndo = false;
  return status;
}

void kvsDbObject3dSolid::modified(const AcDbObject* dbObj) {
  KvsNoticeModified(dbObject(), dbObj, KvsChangeWhileSaving::kSkip);
}

void kvsDbObject3dSolid::erased(const AcDbObject* dbObj, Adesk::Boolean erasing) {
  KvsNoticeErased(dbObject(), dbObj, erasing);
}
