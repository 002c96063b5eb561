// kvsDbObject's grips, stretch points and transform: the host's requests forwarded to the platform
// object, each edit inside the same editing context.
#include "kvsBaseObject/kvsDbObjectGrips.h"

#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/CEventsCaller.h"
#include "kvsBaseObject/GripState.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvEntities.h>
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvGripData.h>

#include <Host/AcDbGripData.h>

#include <cmath>
#include <cstdint>

namespace {

// The platform's default parameter that lets menu and trigger grips be shown.
constexpr std::int32_t kParamShowActionGrips = 1048;
// The glyph kind that is shown only with that parameter.
constexpr std::int32_t kActionGlyph = 7;
// The object manager's mode bit under which a transform round-trips the object through a stream.
constexpr DWORD kModeCopyOnTransform = 0x20000;
// The platform object's status bit that the host's edits set.
constexpr LONG kHostMarked = 0x2;

bool IsInvalidPtr(const void* pointer) { return pointer == nullptr; }

// The scale of a uniformly scaled matrix: the length of its first axis.
double ScaleFactor(const AcGeMatrix3d& xform) {
  return std::sqrt(xform.entry[0][0] * xform.entry[0][0] + xform.entry[1][0] * xform.entry[1][0] +
                   xform.entry[2][0] * xform.entry[2][0]);
}

// The platform object as a database entity; null when it is none.
MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> PlatformEntity(IKvDbObject* platform) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  if (platform) KvsQueryInterface(static_cast<IKvObject*>(platform), IID_IKvDbEntity, entity);
  return entity;
}

// Whether the default parameter lets menu and trigger grips be shown.
bool ShowsActionGrips() {
  return gpKvDefParamManager && gpKvDefParamManager->GetDefParam(kParamShowActionGrips, 0x8000, 0);
}

// A host grip data for the platform grip, with the callbacks and flags its platform flags ask for.
AcDbGripData* NewHostGrip(KvGripData* grip) {
  auto* data = new AcDbGripData(kv2ac(grip->m_gripPoint), grip);
  data->setGripOpStatFunc(KvGripOpStatusCallback);
  if (!grip->m_toolTip.IsEmpty()) data->setToolTipFunc(KvGripToolTipCallback);
  data->setHotGripFunc(KvGripHotGripCallback);
  const DWORD flags = grip->m_flags;
  unsigned hostFlags = 0;
  if (flags & KVS_GRIP_TRIGGER) {
    hostFlags |= AcDbGripOperations::kTriggerGrip | AcDbGripOperations::kSkipWhenShared;
  } else if (flags & KVS_GRIP_MENU) {
    data->setRtClk(KvGripRtClickHandler);
    hostFlags |= AcDbGripOperations::kMapGripHotToRtClk;
  } else if (flags & KVS_GRIP_INPUT_POINT) {
    data->setInputPointFunc(KvGripInputPointCallback);
  }
  if (flags & (KVS_GRIP_TRACKS_DRAG | KVS_GRIP_EXTRA_GEOMETRY)) hostFlags |= AcDbGripOperations::kDrawAtDragImageGripPoint;
  if (flags & KVS_GRIP_NO_RUBBER_BAND) hostFlags |= AcDbGripOperations::kDisableRubberBandLine;
  if (flags & KVS_GRIP_ALTERNATE_BASE) data->setAlternateBasePoint(new AcGePoint3d(kv2ac(grip->m_altBasePoint)));
  data->setGripOpStatFlags(hostFlags);
  data->setViewportDraw(KvGripViewportDraw);
  return data;
}

// Whether a grip-data move would do something for the grip: a grip whose current mode acts otherwise
// than at once always does; any other only for an offset that is not zero.
bool GripMoves(KvGripData& grip, bool zeroOffset) {
  if (!zeroOffset) return true;
  KvsArray<KvGripMode> modes;
  if (grip.getModes(modes) && modes.GetSize() > 0) return grip.getModeRecord(grip.currentMode()).m_actionType != 0;
  return false;
}

}  // namespace

IKvDocumentPtr GripEntityDocument(const kvsDbObject& entity) {
  if (entity.objectId().isNull()) return gpKvDocManager ? gpKvDocManager->GetCurrentDocument() : IKvDocumentPtr();
  return gKvDocManager.GetOrCreateDocument(entity.database(), true);
}

GripEditContext::GripEditContext(kvsDbObject& entity, IKvDbObject& platform, unsigned steps) {
  entity.assertWriteEnabled(true, true);
  if (steps & kDocument) {
    m_document = GripEntityDocument(entity);
    m_parameters.emplace(m_document.p);
  }
  m_held.emplace(&entity);
  platform.m_lStatus |= kHostMarked;
  platform.syncEntity(nullptr);
  if (steps & kSuspendRefresh) m_refresh.emplace();
}

// ---- Plain point lists ----

namespace {

Acad::ErrorStatus AppendPlatformPoints(IKvDbObject* platform, AcGePoint3dArray& points, bool stretch) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity = PlatformEntity(platform);
  if (!entity.p) return Acad::eOk;
  KvsArray<KvGePoint3d> found;
  if (entity->getGripPoints(found, stretch, true) != S_OK) return Acad::eOk;
  for (int i = 0; i < found.GetSize(); ++i) points.append(kv2ac(found[i]));
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus kvsDbObject::subGetGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&, AcDbIntArray&) const {
  return AppendPlatformPoints(dbObject(), gripPoints, false);
}

Acad::ErrorStatus kvsDbObject::subGetStretchPoints(AcGePoint3dArray& stretchPoints) const {
  return AppendPlatformPoints(dbObject(), stretchPoints, true);
}

// ---- Moves by index ----

Acad::ErrorStatus kvsDbObject::moveByIndex(const AcDbIntArray& indices, const AcGeVector3d& offset, bool stretch) {
  IKvDbObject* platform = dbObject();
  if (!platform || offset.isZeroLength()) return Acad::eOk;
  const GripEditContext context(*this, *platform, GripEditContext::kSuspendRefresh);
  KvsArray<std::int32_t> platformIndices;
  for (int i = 0; i < indices.length(); ++i) platformIndices.Add(indices[i]);
  if (CDbEntityPrototype* base = entityPrototype()) base->moveGripPoints(platformIndices, ac2kv(offset), stretch);
  if (objectId().isNull()) platform->update();
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  return moveByIndex(indices, offset, false);
}

Acad::ErrorStatus kvsDbObject::subMoveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  return moveByIndex(indices, offset, true);
}

// ---- Grip data ----

Acad::ErrorStatus kvsDbObject::subGetGripPoints(AcDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                                const AcGeVector3d& curViewDir, int bitflags) const {
  IKvDbObject* platform = dbObject();
  if (!platform || !platform->m_pSink.p) return Acad::eNotImplementedYet;
  const IKvDocumentPtr document = GripEntityDocument(*this);
  const CDefParamDocumentGuard parameters(document.p);

  KvsArray<KvGripData*> found;
  if (MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity = PlatformEntity(platform); entity.p)
    entity->onGetGripPoints(found, curViewUnitSize, gripSize, ac2kv(curViewDir), bitflags);
  if (found.GetSize() == 0) return Acad::eNotImplementedYet;

  for (int i = 0; i < found.GetSize(); ++i) {
    KvGripData* grip = found[i];
    if (!grip) continue;
    const bool actionGrip =
        (grip->m_flags & (KVS_GRIP_TRIGGER | KVS_GRIP_MENU)) != 0 || grip->m_glyph == kActionGlyph;
    if (actionGrip && !ShowsActionGrips()) {
      delete grip;
      continue;
    }
    grips.append(NewHostGrip(grip));
  }
  // A request before the last one's grips were let go: the earlier platform grips are freed first.
  DropGripEntry(const_cast<kvsDbObject*>(this));
  gGripDataByEntity.SetAt(const_cast<kvsDbObject*>(this), grips);
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::subMoveGripPointsAt(const AcDbVoidPtrArray& gripAppData, const AcGeVector3d& offset,
                                                   int bitflags) {
  IKvDbObject* platform = dbObject();
  if (!platform || !platform->m_pSink.p) return Acad::eNotImplementedYet;
  const bool zeroOffset = offset.isZeroLength();
  KvsArray<KvGripData*> grips;
  for (int i = 0; i < gripAppData.length(); ++i) {
    CONTINUEERRIF(IsInvalidPtr(gripAppData[i]), E_FAIL);
    auto* grip = static_cast<KvGripData*>(gripAppData[i]);
    if (!GripMoves(*grip, zeroOffset)) continue;
    if (grip->m_flags & KVS_GRIP_TRACKS_DRAG) grip->m_movedPoint = grip->m_gripPoint + ac2kv(offset);
    grips.Add(grip);
  }
  if (grips.GetSize() == 0) return Acad::eOk;

  const GripEditContext context(*this, *platform, GripEditContext::kDocument | GripEditContext::kSuspendRefresh);
  if (MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity = PlatformEntity(platform); entity.p)
    entity->onMoveGripPointsAt(grips, ac2kv(offset), bitflags);
  if (objectId().isNull()) platform->update();
  return Acad::eOk;
}

kvsDbObject::~kvsDbObject() { DropGripEntry(this); }

void kvsDbObject::subGripStatus(AcDb::GripStat status) {
  if (status != AcDb::kGripsToBeDeleted) return;
  if (!gGripDataByEntity.Contains(this)) return;
  DropGripEntry(this);
  gpHotGrip = nullptr;
}

// ---- Transform ----

Acad::ErrorStatus kvsDbObject::subTransformBy(const AcGeMatrix3d& xform) {
  AcGeTol tolerance;
  tolerance.setEqualPoint(0.0001);
  tolerance.setEqualVector(0.0001);
  if (!xform.isUniScaledOrtho(tolerance)) return Acad::eCannotScaleNonUniformly;
  IKvDbObject* platform = dbObject();
  if (!platform) return Acad::eOk;

  const GripEditContext context(*this, *platform, GripEditContext::kDocument);
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity = PlatformEntity(platform);
  const KvGeMatrix3d matrix = ac2kv(xform);
  if (gpKvObjManager && (gpKvObjManager->GetMode() & kModeCopyOnTransform)) {
    KvsStreamPtr stream;
    if (SUCCEEDED(kvsCreateStream(stream, KVS_STREAM_COPY)) && stream.p && SUCCEEDED(platform->write(stream.p))) {
      stream->setIdSet(&gEventsCaller.m_selectionKept);
      stream->resetRead();
      platform->read(stream.p);
    }
    if (entity.p) entity->setScale(entity->getScale() * ScaleFactor(xform));
  }
  if (!entity.p || FAILED(entity->transform(matrix))) return Acad::eOk;
  IKvEntity* sink = platform->m_pSink.p;
  if (!sink) return Acad::eOk;
  KvGeMatrix3d placement;
  if (FAILED(sink->getMatrix(placement))) {
    sink->covering().transformBy(matrix);
    MComQIPtr<IKvCdEntity, &IID_IKvCdEntity> cd;
    if (SUCCEEDED(KvsQueryInterface(static_cast<IKvObject*>(platform), IID_IKvCdEntity, cd)) && cd.p) {
      cd->m_2dOriginalCache.transformBy(matrix);
      cd->m_coveringItems.transformBy(matrix);
    }
  }
  return Acad::eOk;
}
