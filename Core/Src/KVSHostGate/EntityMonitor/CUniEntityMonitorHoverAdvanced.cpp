// The advanced hover: candidates of the picked paths offered to the sink in turn, and the sub-entity
// search when none is accepted.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <Documents/CKvDocumentManager.h>
#include <EntCvt/CEntCvt.h>
#include <EntityMonitor/ActiveMonitors.h>
#include <EntityMonitor/KvHoverFunctions.h>
#include <EventsCaller/CEventsCaller.h>
#include <Managers/IdLinkMap.h>
#include <kvsBaseObject/kvsDbObject.h>

#include <Host/AcAp.h>
#include <Host/AcDbDimensions.h>
#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypHits.h>
#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <memory>

namespace {

constexpr DWORD kFilterPolyline = 0x1000;
constexpr DWORD kFilterPointOnly = 1;
constexpr std::int32_t kHoverReferenceKind = 2;
// The snap mask bit of an endpoint-and-midpoint snap that picks a polyline segment by its snap point.
constexpr int kOsnapMaskSegment = 4;
// The history bit of a point a host filter changed.
constexpr int kHistoryFiltered = 0x800;
// The platform parameter that lets the 3D site force three-dimensional hovering.
constexpr std::int32_t kParam3dHover = 1051;

bool InFilter(std::int32_t kind, DWORD filter) { return (static_cast<DWORD>(kind) & filter) != 0; }

bool PathHasExcluded(const AcDbObjectIdArray& path, const AcDbObjectIdArray& excluded) {
  for (int i = 0; i < path.length(); ++i)
    if (excluded.contains(path[i])) return true;
  return false;
}

// The platform object a host entity carries; null when none.
IKvDbObject* PlatformObjectOf(AcDbEntity* entity) {
  kvsDbObject* carrier = kvsDbObject::cast(entity);
  return carrier ? carrier->dbObject() : nullptr;
}

// The platform object registered under the host entity's platform id (a host dimension's adapter);
// empty when the entity has no platform id or no object is registered under it.
MObjPtr<IKvDbObject, &IID_IKvDbObject> LinkedPlatformObject(const AcDbObjectId& id) {
  MObjPtr<IKvDbObject, &IID_IKvDbObject> result;
  const kvsWorkID workId = gIdsManager.getKvsIdByAcadId(id, false);
  MObjPtr<IKvObject> object;
  if (workId.isNull() || !gpKvObjManager || gpKvObjManager->GetObjectByID(workId, &object.p) != S_OK || !object)
    return result;
  KvsQueryInterface(object.p, IID_IKvDbObject, result);
  return result;
}

// Whether the platform object's class is a mesh-based 3D object.
bool IsMeshBased(IKvDbObject* object) {
  if (!object || !gpKvObjManager) return false;
  const IID* type = object->m_pSink ? object->m_pSink->getTypeID() : object->getTypeID();
  return type && (gpKvObjManager->GetClassFlags(*type) & KVS_CLASS_FLAG_MESH_BASED) != 0;
}

// One segment of a polyline geometry (style words kept): by its snap point under mask 4, else the one
// nearest the view line. Null when none qualifies.
KvsEntityGeometry PolylineSegment(const KvsEntityGeometry& whole, bool bySnapPoint, const KvGePoint3d& snapped,
                                  const KvGeLine3d& viewLine) {
  const kvsPline3d& polyline = whole.polyline();
  int index = -1;
  if (bySnapPoint) {
    const KvGeTol tol = gp3dSite ? gp3dSite->GetTolerance() : KvGeContext::gTol;
    for (int i = 0; i < polyline.numSegments() && index < 0; ++i) {
      // Only line and arc segments have a snap point (their centre).
      const std::int32_t type = polyline.segmentType(i);
      if (type != kvsPline3d::kLineSeg && type != kvsPline3d::kArcSeg) continue;
      const std::unique_ptr<KvGeCurve3d> segment(polyline.getSegmentCurve(i));
      if (!segment) continue;
      KvGeInterval interval;
      segment->getInterval(interval);
      const KvGePoint3d centre = segment->evalPoint((interval.lowerBound() + interval.upperBound()) / 2);
      if (centre.isEqualTo(snapped, tol)) index = i;
    }
  } else {
    index = polyline.getNearestSegment(viewLine);
  }
  KvsEntityGeometry result;
  const std::unique_ptr<KvGeCurve3d> segment(index < 0 ? nullptr : polyline.getSegmentCurve(index));
  if (!segment) return result;
  result = KvsEntityGeometry(*segment);
  result.setColor(whole.color());
  result.setLinetypeCode(whole.linetypeCode());
  result.setLineWeight(whole.lineWeight());
  return result;
}

}  // namespace

bool CUniEntityMonitor::AdvancedHoverMayRun() const {
  if (gEventsCaller.CommandDepth() > m_commandDepthAtStart) return false;
  if (!gActiveMonitors.empty() && gActiveMonitors.back().monitor != static_cast<const IEntityMonitor*>(this))
    return false;
  return m_state == 1;
}

void CUniEntityMonitor::AdvancedHover(const AcEdInputPoint& input, AcEdInputPointMonitorResult& /*output*/) {
  // 1. Only for this monitor's own acquisition.
  if (!AdvancedHoverMayRun()) return;

  // 2. The common start; the 3D site with parameter 1051 forces three dimensions.
  m_threeDimensional = false;
  HoverStart start;
  if (gp3dSite && gp3dSite->IsActive() && gpKvDefParamManager) {
    AcApDocument* document = input.document() ? input.document() : (acDocManager ? acDocManager->curDocument() : nullptr);
    IKvDocumentPtr kvDocument;
    if (document && document->database()) kvDocument = gKvDocManager.GetOrCreateDocument(document->database(), false);
    gpKvDefParamManager->SetDocument(kvDocument.p);
    start.forceThreeDimensional = gpKvDefParamManager->GetDefParam(kParam3dHover, 0, 0);
  }
  if (!HoverCommonStart(input, true, start)) return;
  m_current.id.setNull();
  m_current.topId.setNull();
  m_current.reference.purge();
  m_subentHighlight.setNull();

  // 3 to 5. The candidates.
  std::vector<HoverCandidate> candidates;
  CollectHoverCandidates(input, start, candidates);

  // 6. Offered in turn.
  bool accepted = OfferHoverCandidates(input, start, candidates);

  // 7. Nothing accepted over aperture entities: the sub-entities, or the point alone.
  if (!accepted && !m_apertureIds.isEmpty()) {
    if (!start.osnapped || start.nearForced || m_options.keepGeometry) {
      accepted = SearchSubentities(input, start);
    } else {
      m_current.geometry = KvsEntityGeometry(m_current.point);
      m_current.kind = m_current.geometry.geometryType();
      m_current.id.setNull();
      m_current.topId.setNull();
      m_current.reference.purge();
      accepted = OfferCurrentToSink();
    }
  }

  // 8. The hover object, the highlight and the status line.
  m_hoveredObject.Release();
  if (m_pSink) KvsQueryInterface(m_pSink->GetHoverObject(), IID_IKvDisplayedObject, m_hoveredObject);
  const KvsEntityGeometry* hovered = nullptr;
  if (accepted && m_options.highlight && !IsDistanceOrAngleInput())
    hovered = m_subentHighlight.isNull() ? &m_current.geometry : &m_subentHighlight;
  DrawHoverHighlight(hovered, true);
  ShowHoverHint();
}

void CUniEntityMonitor::CollectHoverCandidates(const AcEdInputPoint& input, const HoverStart& start,
                                               std::vector<HoverCandidate>& candidates) {
  const AcArray<AcDbObjectIdArray>& nested = input.nestedPickedEntities();
  const AcArray<Adesk::GsMarker>& markers = input.gsSelectionMark();
  const bool several = m_pSink && !IsDistanceOrAngleInput() && (m_options.mode & EM_MODE_CANDIDATES) != 0;
  for (int i = 0; i < nested.length() && (several || candidates.empty()); ++i) {
    HoverCandidate candidate;
    candidate.path = nested[i];
    candidate.marker = i < markers.length() ? markers[i] : 0;
    candidates.push_back(std::move(candidate));
  }

  // 4. Examined only for a snapped point, or a filtered computed point in candidate mode.
  const int history = input.history();
  const bool filteredComputed = (history & kHistoryFiltered) != 0 && input.pointComputed() &&
                                (m_options.mode & EM_MODE_CANDIDATES) != 0;
  if (!start.osnapped && !filteredComputed) {
    candidates.clear();
    return;
  }
  if (!start.nearForced && !m_options.keepGeometry && !candidates.empty()) {
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (candidates[i].path.isEmpty() || PathHasExcluded(candidates[i].path, m_excludedIds)) continue;
      chosen = i;
      break;
    }
    HoverCandidate only = std::move(candidates[chosen]);
    candidates.clear();
    candidates.push_back(std::move(only));
  }

  const KvGeLine3d viewLine(ac2kv(start.rawPoint), ac2kv(start.view));
  std::vector<HoverCandidate> kept;
  for (HoverCandidate& candidate : candidates) {
    const AcDbObjectIdArray& path = candidate.path;
    if (path.isEmpty() || PathHasExcluded(path, m_excludedIds)) continue;
    BuildPathComplexId(path, candidate.complexId);
    // The path's matrix: the compound-object transforms of its elements (block references answer
    // theirs; dimensions and plain entities none).
    AcGeMatrix3d matrix;
    for (int i = 0; i < path.length(); ++i) {
      KvReadEntity element(path[i]);
      AcGeMatrix3d transform;
      if (!element || element->getCompoundObjectTransform(transform) != Acad::eOk) continue;
      matrix.postMultBy(transform);
      candidate.fromBlocks = true;
    }
    if (!start.viewportId.isNull() && IsPaperSpaceActive(start.database)) {
      KvReadEntity first(path[0]);
      if (first && first->ownerId() == path[0].database()->modelSpaceId()) {
        matrix.preMultBy(start.viewportMatrix);
        candidate.fromBlocks = true;
      }
    }
    candidate.matrix = matrix;
    candidate.id = path.last();
    if (path.length() > 1) {
      KvReadEntity last(path.last());
      if (last && AcDbDimension::cast(last.get())) {
        candidate.id = path[path.length() - 2];
        if (!candidate.complexId.isNull()) candidate.complexId.removeLast();
      }
    }
    candidate.topId = candidate.fromBlocks ? path[0] : candidate.id;

    // The candidate's geometry in its own coordinates.
    const KvGePoint3d local = ac2kv(matrix.inverse() * kv2ac(m_current.point));
    KvGeLine3d localView = viewLine;
    localView.transformBy(AsKvGe(matrix.inverse()));
    KvsEntityGeometry geometry;
    KvsEntityGeometry whole;
    {
      KvReadEntity entity(path.last());
      if (!entity) continue;
      IKvDbObject* object = PlatformObjectOf(entity.get());
      if (KvGetSimpleEntityGeometry(geometry, entity.get(), AcGeMatrix3d::kIdentity)) {
        if (geometry.geometryType() == KvsEntityGeometry::kPolyline) {
          if (m_filter & kFilterPolyline) whole = geometry;
          const KvGePoint3d snapped = ac2kv(matrix.inverse() * input.osnappedPoint());
          geometry = PolylineSegment(geometry, (start.osnapMask & kOsnapMaskSegment) != 0, snapped, localView);
        }
      } else if (AcDbDimension::cast(entity.get())) {
        if (!m_options.excludeDimensions) {
          const MObjPtr<IKvDbObject, &IID_IKvDbObject> linked = LinkedPlatformObject(path.last());
          geometry = KvNearestObjectElement(entity.get(), object ? object : linked.p, local);
        }
      } else if (object && !IsMeshBased(object)) {
        geometry = KvNearestObjectElement(entity.get(), object, local);
      }
    }
    geometry.transformBy(AsKvGe(matrix));
    whole.transformBy(AsKvGe(matrix));
    const bool wanted = m_filter == kFilterPointOnly || InFilter(geometry.geometryType(), m_filter) ||
                        InFilter(whole.geometryType(), m_filter);
    if (geometry.isNull() || !wanted) continue;
    candidate.geometry = geometry;
    candidate.wholeGeometry = whole;
    candidate.reference.init(candidate.complexId, m_current.point, start.viewportWorkId, kHoverReferenceKind);
    // A reference into an external reference's drawing would not survive a reload of that drawing.
    if (!candidate.complexId.isSimple() && KvComplexIdEntersExternalReference(candidate.complexId))
      candidate.reference.purge();
    kept.push_back(std::move(candidate));
  }
  candidates = std::move(kept);

  // 5. One candidate left stands for the point unless the geometry is to be kept.
  if (!start.nearForced && !m_options.keepGeometry && candidates.size() == 1) {
    candidates[0].geometry = KvsEntityGeometry(m_current.point);
    candidates[0].wholeGeometry.setNull();
  }
}

bool CUniEntityMonitor::OfferHoverCandidates(const AcEdInputPoint& /*input*/, const HoverStart& /*start*/,
                                             std::vector<HoverCandidate>& candidates) {
  for (HoverCandidate& candidate : candidates) {
    m_current.geometry = candidate.geometry;
    m_current.kind = candidate.geometry.geometryType();
    m_current.reference = candidate.reference;
    SetCurrentIds(candidate.id, candidate.topId, candidate.fromBlocks);
    ApplyDistanceOrAngle();
    if (!m_apertureIds.isEmpty() && (m_current.id.isNull() || m_current.geometry.isNull())) continue;
    if (OfferCurrentToSink()) return true;
  }
  if (!candidates.empty()) {
    m_current.geometry.setNull();
    m_current.kind = KvsEntityGeometry::kNull;
    m_current.id.setNull();
    m_current.topId.setNull();
    m_current.reference.purge();
  }
  return false;
}

bool CUniEntityMonitor::OfferCurrentToSink() {
  if (!m_pSink) return true;
  bool accept = true;
  try {
    m_pSink->OnEntity(&m_current, &accept);
  } catch (...) {
    LOGERR(E_FAIL);
    accept = false;
  }
  return accept;
}
