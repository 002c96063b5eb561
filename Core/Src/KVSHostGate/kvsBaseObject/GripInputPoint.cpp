// The input point of a dragged input-point grip: the point under the cursor, the floating viewport it
// lies in and the geometry of the entity path the host snapped to, told to the platform grip.
#include "kvsBaseObject/GripState.h"

#include "EntCvt/CEntCvt.h"
#include "EntityMonitor/KvHoverFunctions.h"
#include "KVSHostGate/KvViewports.h"
#include "Managers/IdLinkMap.h"

#include <IKvEntities.h>
#include <IKvEntityMonitor.h>
#include <IKvObjects.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsHostState.h>
#include <KvsPtr.h>
#include <KvxCtl/KvGripData.h>
#include <Windows/User.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcGeCurves.h>

#include <memory>

namespace {

// History bits of the host's input point.
constexpr int kHistoryOsnapped = 0x80;
constexpr int kHistoryIgnored = 0x8000;
// Any of these makes the point a drafting aid's (tracking).
constexpr int kHistoryTracking = 0x5B8;
// The object-snap override that the Shift key adds.
constexpr int kOverrideNear = 0x200;
// The reference kind of a grip's input point.
constexpr std::int32_t kInputReferenceKind = 2;

bool IsInvalidPtr(const void* pointer) { return pointer == nullptr; }

KvGePoint3d Flat(const AcGePoint3d& point) { return KvGePoint3d(point.x, point.y, 0.0); }

bool ShiftDown() { return (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0; }

// The platform work id of a host id (made when missing); null for a null id.
kvsWorkID WorkIdOf(const AcDbObjectId& id) { return id.isNull() ? kvsWorkID() : gIdsManager.getKvsIdByAcadId(id, true); }

// An entity opened for read (erased ones too when asked) and closed with the holder.
class ReadOpened {
 public:
  explicit ReadOpened(const AcDbObjectId& id, bool erased = false) {
    if (acdbOpenObject(m_entity, id, AcDb::kForRead, erased) != Acad::eOk) m_entity = nullptr;
  }
  ~ReadOpened() {
    if (m_entity) m_entity->close();
  }
  ReadOpened(const ReadOpened&) = delete;
  ReadOpened& operator=(const ReadOpened&) = delete;
  AcDbEntity* get() const { return m_entity; }
  AcDbEntity* operator->() const { return m_entity; }
  explicit operator bool() const { return m_entity != nullptr; }

 private:
  AcDbEntity* m_entity = nullptr;
};

// The segment of a lightweight polyline under the point (in its coordinates): the first one the point
// lies on while it does not lie on the next; a line or the arc of its bulge. Empty when none.
KvsEntityGeometry PolylineSegmentUnder(AcDbPolyline& polyline, KvGePoint3d point) {
  const AcGeVector3d normal = polyline.normal();
  AcGePoint3d onPlane = kv2ac(point);
  AcGePoint3d first;
  if (polyline.numVerts() > 0 && polyline.getPointAt(0, first) == Acad::eOk)
    onPlane = onPlane - normal * (onPlane - first).dotProduct(normal);
  const double tolerance = AcGeContext::gTol.equalPoint();
  const auto onSegment = [&](unsigned int index) {
    switch (polyline.segType(index)) {
      case AcDbPolyline::kLine: {
        AcGeLineSeg3d line;
        return polyline.getLineSegAt(index, line) == Acad::eOk && line.distanceTo(onPlane) <= tolerance;
      }
      case AcDbPolyline::kArc: {
        AcGeCircArc3d arc;
        return polyline.getArcSegAt(index, arc) == Acad::eOk && arc.distanceTo(onPlane) <= tolerance;
      }
      default: return false;
    }
  };
  KvsEntityGeometry whole;
  if (!KvGetSimpleEntityGeometry(whole, &polyline, AcGeMatrix3d::kIdentity)) return {};
  for (unsigned int i = 0; i < polyline.numVerts(); ++i) {
    if (!onSegment(i) || onSegment(i + 1)) continue;
    const std::unique_ptr<KvGeCurve3d> segment(whole.polyline().getSegmentCurve(static_cast<int>(i)));
    if (!segment) return {};
    KvsEntityGeometry result(*segment);
    result.setColor(whole.color());
    result.setLinetypeCode(whole.linetypeCode());
    result.setLineWeight(whole.lineWeight());
    return result;
  }
  return {};
}

// The nearest item of a platform entity's list to the point, in the entity's coordinates: the point is
// taken into the object's own coordinates and the item back out of them.
KvsEntityGeometry NearestPlatformItem(AcDbEntity* entity, const KvGePoint3d& point) {
  if (!gpKvObjManager) return {};
  const kvsWorkID id = WorkIdOf(entity->objectId());
  IKvObject* found = nullptr;
  if (id.isNull() || gpKvObjManager->GetObjectByID(id, &found) != S_OK || !found) return {};
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> object;
  KvsQueryInterface(found, IID_IKvDbObject, object);
  found->Release();
  if (!object.p || !object->m_pSink.p) return {};
  KvGeMatrix3d placement;
  const bool placed = SUCCEEDED(object->m_pSink->getMatrix(placement));
  KvsEntityGeometry item = KvNearestObjectElement(entity, object.p, placed ? placement.inverse() * point : point);
  if (placed) item.transformBy(placement);
  return item;
}

// What the key-point path gives the record: the complex id, the picked and key ids, whether a block (or
// the viewport) was crossed, and the geometry under P in the drawing's coordinates.
struct PathResult {
  kvsComplexWorkID complexId;
  AcDbObjectId picked, key;
  bool crossed = false;
  KvsEntityGeometry geometry;
};

PathResult FollowKeyPointPath(const AcDbObjectIdArray& path, const KvGePoint3d& point,
                              const AcGeMatrix3d* viewportMatrix) {
  PathResult result;
  AcGeMatrix3d transform;
  bool userEntities = true;
  for (int i = 0; i < path.length(); ++i) {
    result.complexId.append(WorkIdOf(path[i]));
    ReadOpened element(path[i]);
    if (!element || !IsUserEntity(element.get())) userEntities = false;
    if (const AcDbBlockReference* reference = element ? AcDbBlockReference::cast(element.get()) : nullptr) {
      transform.postMultBy(reference->blockTransform());
      result.crossed = true;
    }
  }
  if (!userEntities) result.complexId.setNull();
  result.complexId.setSubentId(KvSubentIdData{});

  AcDbDatabase* database = path[0].database();
  if (viewportMatrix && database && IsPaperSpaceActive(database)) {
    ReadOpened first(path[0]);
    if (first && first->ownerId() == database->paperSpaceId()) {
      transform.preMultBy(*viewportMatrix);
      result.crossed = true;
    }
  }

  AcDbObjectId innermost = path.last();
  {
    ReadOpened last(innermost, true);
    if (last && AcDb2dVertex::cast(last.get())) innermost = last->ownerId();
  }
  result.picked = result.key = innermost;
  if (path.length() >= 2) {
    ReadOpened before(path[path.length() - 2]);
    if (before && AcDbDimension::cast(before.get())) result.picked = result.key = path[path.length() - 2];
  }
  if (result.crossed) result.key = path[0];

  const KvGePoint3d local = ac2kv(transform.inverse() * kv2ac(point));
  ReadOpened entity(innermost, true);
  if (!entity) return result;
  if (auto* polyline = AcDbPolyline::cast(entity.get())) {
    result.geometry = PolylineSegmentUnder(*polyline, local);
  } else if (!KvGetSimpleEntityGeometry(result.geometry, entity.get(), AcGeMatrix3d::kIdentity)) {
    result.geometry = NearestPlatformItem(entity.get(), local);
  }
  result.geometry.transformBy(AsKvGe(transform));
  return result;
}

}  // namespace

AcDbGripOperations::ReturnValue KvGripInputPointCallback(
    AcDbGripData* pThis, const AcDbObjectId&, bool&, AcGePoint3d&, const AcGiViewport&, const AcDbObjectId&,
    bool pointComputed, int history, const AcGePoint3d&, const AcGePoint3d& rawPoint, const AcGePoint3d&,
    const AcGePoint3d&, const AcGePoint3d& osnappedPoint, int, const AcArray<AcDbCustomOsnapMode*>&,
    int osnapOverrides, const AcArray<AcDbCustomOsnapMode*>&, const AcDbObjectIdArray&,
    const AcArray<AcDbObjectIdArray>&, const AcArray<Adesk::GsMarker>&, const AcDbObjectIdArray&,
    const AcArray<AcDbObjectIdArray>& nestedKeyPointEntities, const AcArray<Adesk::GsMarker>&,
    const AcArray<AcDbObjectIdArray>& alignmentPaths, const AcGePoint3d& computedPoint) {
  if ((history & kHistoryIgnored) || gSelectedGrips.GetCount() > 1) return AcDbGripOperations::eOk;
  RETERRIF3(IsInvalidPtr(pThis) || IsInvalidPtr(pThis->appData()), E_FAIL, AcDbGripOperations::eOk);
  KvGripData* grip = static_cast<KvGripData*>(pThis->appData());

  EM_Entity record;
  record.rawPoint = Flat(rawPoint);
  record.point = record.rawPoint;
  const bool osnapped = (history & kHistoryOsnapped) != 0;
  if (osnapped) {
    AcGePoint3d snapped = alignmentPaths.length() > 0 ? computedPoint : osnappedPoint;
    if (!(osnapOverrides & kOverrideNear) && ShiftDown()) {
      osnapOverrides |= kOverrideNear;
      snapped = rawPoint;
    }
    record.point = Flat(snapped);
  } else if (pointComputed) {
    record.point = Flat(computedPoint);
  }
  record.draftingAid = (history & kHistoryTracking) != 0;

  kvsWorkID viewportWorkId;
  AcGeMatrix3d viewportMatrix;
  const AcDbObjectId viewport = KvFindViewportAtPoint(rawPoint, nullptr);
  if (!viewport.isNull()) {
    KvGetViewportMatrix(viewport, viewportMatrix);
    viewportWorkId = WorkIdOf(viewport);
  }

  PathResult path;
  if (osnapped && nestedKeyPointEntities.length() > 0 && nestedKeyPointEntities[0].length() > 0) {
    path = FollowKeyPointPath(nestedKeyPointEntities[0], record.point, viewport.isNull() ? nullptr : &viewportMatrix);
    record.reference.init(path.complexId, record.point, viewportWorkId, kInputReferenceKind);
  }
  record.geometry = path.geometry;
  record.kind = path.geometry.geometryType();
  if (!path.crossed && !path.picked.isNull()) record.id = WorkIdOf(path.picked);
  if (!path.key.isNull()) record.topId = WorkIdOf(path.key);
  grip->onInputPoint(record);
  return AcDbGripOperations::eOk;
}
