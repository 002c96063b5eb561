// The sub-entity search of the advanced hover: faces, edges and vertices of mesh-based 3D platform
// objects under the cursor, in the platform's hit order, offered to the sink.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <EntityMonitor/KvHoverFunctions.h>
#include <GateUtils/WorldSizes.h>
#include <IGate/CKvNativeGate.h>
#include <Managers/IdLinkMap.h>
#include <kvsBaseObject/kvsDbObject.h>

#include <Host/AcDb3dSolid.h>
#include <Host/AcDbEntityClasses.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypHits.h>
#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <cmath>

namespace {

constexpr std::int64_t kNoMarker = 0x7F7F7F7F;
constexpr std::int32_t kFaceKind = 1;
constexpr std::int32_t kEdgeKind = 2;
constexpr std::int32_t kVertexKind = 3;
constexpr std::int32_t kSubentCodeFace = 10;
constexpr std::int32_t kSubentCodeEdge = 11;
constexpr std::int32_t kSolidKinds = 0x7F0000;
constexpr std::int32_t kHoverReferenceKind = 2;
constexpr double kApertureFactor = 0.707;
constexpr double kShortVector = 0.001;
// Side of the square drawn at a vertex, in pixels.
constexpr double kVertexSquarePixels = 8.0;

bool InWorkingSet(const AcDbObjectId& id) {
  auto* gate = dynamic_cast<CKvNativeGate*>(gpKvNativeGate);
  return !gate || gate->isInWorkingSet(id);
}

// Host solids, regions, surfaces and bodies give hit records that never yield a geometry.
bool IsHostBody(AcDbEntity* entity) {
  return AcDb3dSolid::cast(entity) || AcDbRegion::cast(entity) || AcDbSurface::cast(entity) ||
         AcDbBody::cast(entity);
}

// The placement matrix of the platform object (identity when it gives none).
KvGeMatrix3d ObjectPlacement(const kvsWorkID& objectId) {
  KvGeMatrix3d placement;
  MObjPtr<IKvObject> object;
  if (!gpKvObjManager || gpKvObjManager->GetObjectByID(objectId, &object.p) != S_OK || !object) return placement;
  MObjPtr<IKvDbObject, &IID_IKvDbObject> dbObject;
  KvsQueryInterface(object.p, IID_IKvDbObject, dbObject);
  IKvEntity* entity = dbObject ? dbObject->m_pSink.p : nullptr;
  if (!entity || entity->getMatrix(placement) != S_OK) placement.setToIdentity();
  return placement;
}

// A closed square about the point, perpendicular to the view, of the given side.
KvsEntityGeometry ViewSquare(const KvGePoint3d& centre, const KvGeVector3d& view, double side) {
  const KvGeVector3d u = view.perpVector().normal() * (side / 2);
  const KvGeVector3d v = view.normal().crossProduct(u.normal()) * (side / 2);
  kvsPline3d square;
  square.addVertex(centre - u - v);
  square.addVertex(centre + u - v);
  square.addVertex(centre + u + v);
  square.addVertex(centre - u + v);
  square.setClosed(true);
  square.setNormal(view.normal());
  return KvsEntityGeometry(square);
}

}  // namespace

bool CUniEntityMonitor::SearchSubentities(const AcEdInputPoint& input, const HoverStart& start) {
  const bool nestedAllowed = gp3dSite && gp3dSite->IsNestedAllowed();
  const AcArray<AcDbObjectIdArray>& nested = input.nestedPickedEntities();
  const AcArray<Adesk::GsMarker>& markers = input.gsSelectionMark();
  const AcGePoint3d reference = start.osnapped ? input.osnappedPoint() : start.rawPoint;

  // 1, 2. Hit records of the picked paths that meet the view line.
  KvsArray<kvHitBase> hits;
  for (int i = 0; i < nested.length(); ++i) {
    const AcDbObjectIdArray& path = nested[i];
    if (path.isEmpty() || (path.length() > 1 && !nestedAllowed)) continue;
    bool excluded = false;
    for (int k = 0; k < path.length() && !excluded; ++k) excluded = m_excludedIds.contains(path[k]);
    if (excluded) continue;
    KvReadEntity pTgEnt(path.last());
    CONTINUEERRIF(!pTgEnt, E_FAIL);
    kvHitBase hit;
    hit.setMarker(i < markers.length() && markers[i] != kNoMarker ? markers[i] : 0);
    for (int k = 0; k < path.length(); ++k) hit.path.Add(static_cast<std::uint64_t>(path[k].asOldId()));
    if (IsHostBody(pTgEnt.get())) {
      hit.hostObject = pTgEnt.get();  // only compared with null: host bodies give no geometry
    } else {
      kvsDbObject* carrier = kvsDbObject::cast(pTgEnt.get());
      IKvDbObject* object = carrier ? carrier->dbObject() : nullptr;
      const IID* type = object && object->m_pSink ? object->m_pSink->getTypeID() : nullptr;
      if (!type || !gpKvObjManager || !(gpKvObjManager->GetClassFlags(*type) & KVS_CLASS_FLAG_MESH_BASED)) continue;
      hit.objectId = object->getWorkID();
      BuildPathComplexId(path, hit.complexId);
      hit.transform = hit.complexId.getOverallTfm();
      hit.inverse = hit.transform.inverse();
      KvGeLine3d line(ac2kv(reference), ac2kv(start.view));
      line.transformBy(hit.inverse);
      KvGePoint3d point;
      KvGeVector3d normal;
      if (!kvsIntersectLineAnd3dMeshEnt(hit.objectId, line, point, normal)) continue;
      hit.point = hit.transform * point;
      hit.direction = (hit.transform * normal).normal();
    }
    hit.distance = (hit.point - ac2kv(reference)).dotProduct(ac2kv(start.view));
    hits.Add(hit);
  }

  // 3. The platform's order, with the aperture as tolerance.
  if (hits.GetSize() > 0) {
    const double radius = GetApertureWorldSize(kv2ac(m_current.point)) / kApertureFactor;
    kvHitBase::setHitTolerance(2 * radius);
    kvHitBase::setLookDirection(ac2kv(start.view));
    kvHitBase::sort(hits);
  }

  // 4. Offered in that order; the point alone when none is accepted.
  for (int i = 0; i < hits.GetSize(); ++i) {
    if (hits[i].hostObject) continue;
    if (OfferSubentHit(hits[i], start)) return true;
  }
  kvHitBase alone;
  alone.point = m_current.point;
  return OfferSubentHit(alone, start);
}

bool CUniEntityMonitor::OfferSubentHit(const kvHitBase& hit, const HoverStart& start) {
  const bool nestedAllowed = gp3dSite && gp3dSite->IsNestedAllowed();
  const bool platformHit = !hit.objectId.isNull();
  const bool simple = hit.complexId.length() == 1;
  const kvsWorkID leafId = hit.complexId.getTargetId();
  m_current.id.setNull();
  m_current.topId.setNull();
  m_current.reference.purge();
  m_subentHighlight.setNull();

  // The geometry of the hit.
  KvsEntityGeometry geometry;
  if (platformHit) {
    if (simple) m_current.topId = leafId;
    if (hit.subentKind == kFaceKind && gpKvObjManager && gpKvObjManager->IsKnownObject(hit.objectId)) {
      LOGERR(E_FAIL);
      return false;
    }
    if (SUCCEEDED(kvsGetGeomFor3dMeshBasedObj_ocs(hit.objectId, hit.marker, geometry)))
      geometry.transformBy(hit.transform);
  } else {
    geometry = KvsEntityGeometry(hit.point);
  }

  // 5. Converted into current.
  if (hit.subentKind == kVertexKind && geometry.geometryType() == KvsEntityGeometry::kPoint)
    geometry.setPoint(geometry.point(), KvsEntityGeometry::kPoint2);
  if (hit.subentKind == kFaceKind || platformHit) m_current.point = hit.point;
  if (m_filter != 1 && !(static_cast<DWORD>(geometry.geometryType()) & m_filter)) return false;
  KvGeVector3d first;
  if (const KvGeCurve3d* curve = geometry.asCurve()) first = curve->evalDeriv(curve->paramOf(m_current.point));
  if (first.length() < kShortVector || hit.subentKind == kEdgeKind) first = hit.direction;
  if (first.length() < kShortVector) first = KvGeVector3d(1.0, 0.0, 0.0);
  m_current.direction = first;
  m_current.normal = hit.subentKind == kFaceKind ? hit.direction : KvGeVector3d(0.0, 0.0, 0.0);
  m_current.geometry = geometry;
  m_current.kind = geometry.geometryType();

  // Ids: the sub-entity id of the leaf and marker.
  if (platformHit && simple && gpKvSubentIdent) {
    kvsWorkID subent;
    const std::int32_t code = hit.subentKind == kEdgeKind ? kSubentCodeEdge : kSubentCodeFace;
    if (gpKvSubentIdent->getSubentIdByMarker(leafId, hit.marker, code, subent) == S_OK) m_current.id = subent;
    m_current.topId = leafId;
  }

  // The reference.
  if (m_current.kind & kSolidKinds) {
    m_current.reference.m_targetId = m_current.id;
    if (nestedAllowed || simple) m_current.reference.m_complexId = hit.complexId;
  } else {
    // A reference that reaches nothing at the point is tried again at the hit point, which then stands
    // for the point.
    m_current.reference.init(hit.complexId, m_current.point, start.viewportWorkId, kHoverReferenceKind);
    if (m_current.reference.m_targetId.isNull()) {
      m_current.point = hit.point;
      m_current.reference.init(hit.complexId, m_current.point, start.viewportWorkId, kHoverReferenceKind);
    }
    if (!hit.complexId.isSimple() && !nestedAllowed) m_current.reference.purge();
  }
  // Inside an external reference the outermost reference stands for the hit, without a reference.
  if (!hit.complexId.isSimple() && KvComplexIdEntersExternalReference(hit.complexId)) {
    m_current.topId = hit.complexId.topId();
    m_current.reference.purge();
  }
  const AcDbObjectId topHost = m_current.topId.isNull() ? AcDbObjectId() : gIdsManager.getIdByKvsId(m_current.topId);
  if (!topHost.isNull() && !InWorkingSet(topHost)) {
    m_current.id.setNull();
    m_current.topId.setNull();
    m_current.reference.purge();
  }
  if (!topHost.isNull()) {
    m_apertureIds.setLogicalLength(0);
    m_apertureIds.append(topHost);
  }

  // Offered; the highlight of an accepted hit.
  if (!OfferCurrentToSink()) {
    m_current.geometry.setNull();
    m_current.kind = KvsEntityGeometry::kNull;
    m_current.id.setNull();
    m_current.topId.setNull();
    m_current.reference.purge();
    return false;
  }
  if (hit.subentKind == kFaceKind && platformHit) {
    Kv3dImage* image = nullptr;
    if (kvsGet3dImageFrom3dHit(hit, &image) == S_OK && image) {
      m_subentHighlight = KvsEntityGeometry(image);
      image->Release();
      // The image is in the object's own coordinates: its placement, then the path's transform.
      m_subentHighlight.transformBy(hit.transform * ObjectPlacement(hit.objectId));
    }
  } else if (m_current.kind == KvsEntityGeometry::kPoint2) {
    const double pixel = GetPixelWorldSize(kv2ac(m_current.point));
    m_subentHighlight = ViewSquare(m_current.point, ac2kv(start.view), kVertexSquarePixels * pixel);
  }
  return true;
}
