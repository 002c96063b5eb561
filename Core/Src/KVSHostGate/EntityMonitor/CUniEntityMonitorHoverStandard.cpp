// The standard hover: one entity path under the cursor, its geometry, the sink, the highlight and the
// status hint.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <EntCvt/CEntCvt.h>
#include <EntityMonitor/KvHoverFunctions.h>
#include <IGate/CKvNativeGate.h>
#include <Managers/IdLinkMap.h>
#include <Managers/OpenObject.h>
#include <kvsBaseObject/kvsDbObject.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvsHostBridge.h>

#include <memory>

namespace {

// inputFlags bit of a rubber-band cursor.
constexpr DWORD kRubberBandCursor = 0x20;
// filter bit that makes a hovered polyline the second geometry.
constexpr DWORD kFilterPolyline = 0x1000;
// A filter that accepts only a point.
constexpr DWORD kFilterPointOnly = 1;
// The unset colour and lineweight of a platform geometry element, and what they stand for when the
// element's line code gives none: the entity's own.
// The reference kind of a hover result.
constexpr std::int32_t kHoverReferenceKind = 2;

bool InFilter(std::int32_t kind, DWORD filter) { return (static_cast<DWORD>(kind) & filter) != 0; }

// True unless the host object lies in a drawing whose reference edit leaves it out of the work set.
bool InWorkingSet(const AcDbObjectId& id) {
  auto* gate = dynamic_cast<CKvNativeGate*>(gpKvNativeGate);
  return !gate || gate->isInWorkingSet(id);
}

// The segment of a lightweight polyline's geometry (in its own coordinates) under the point: the point
// is put onto the polyline's plane and moved to the polyline; the segment that holds it is a line or the
// arc of its bulge, with the polyline's style words.
KvsEntityGeometry PolylineSegmentAt(const KvsEntityGeometry& whole, KvGePoint3d point) {
  const kvsPline3d& polyline = whole.polyline();
  KvGePoint3d origin;
  KvGeVector3d normal;
  if (polyline.isPlanar(origin, normal) && normal.length() > 0.0) {
    const KvGeVector3d unit = normal / normal.length();
    point = point - unit * (point - origin).dotProduct(unit);
  }
  const KvGePoint3d onPolyline = polyline.evalPoint(polyline.paramOf(point));
  const std::unique_ptr<KvGeCurve3d> segment(polyline.getSegmentCurve(polyline.getNearestSegment(onPolyline)));
  KvsEntityGeometry result;
  if (segment) result = KvsEntityGeometry(*segment);
  result.setColor(whole.color());
  result.setLinetypeCode(whole.linetypeCode());
  result.setLineWeight(whole.lineWeight());
  return result;
}

// Whether the entity's owner is a layout's block record (model or paper space).
bool OwnedByLayout(const AcDbObjectId& id) {
  KvReadEntity entity(id);
  if (!entity) return false;
  AcDbObject* owner = nullptr;
  if (OpenObject(owner, entity->ownerId(), AcDb::kForRead) != S_OK || !owner) return false;
  const AcDbBlockTableRecord* record = AcDbBlockTableRecord::cast(owner);
  const bool layout = record && record->isLayout();
  owner->close();
  return layout;
}

}  // namespace

AcDbObjectIdArray CUniEntityMonitor::ChooseHoverPath(const AcEdInputPoint& input, const HoverStart& start) {
  AcDbObjectIdArray path;
  if (!start.osnapped) {
    if ((input.history() & (Acad::eForcedPick | Acad::ePickMask)) == 0) return path;
    m_apertureIds.setLogicalLength(0);
    const AcDbObjectIdArray& picked = input.pickedEntities();
    const AcArray<AcDbObjectIdArray>& nested = input.nestedPickedEntities();
    for (int i = 0; i < picked.length(); ++i) {
      if (m_excludedIds.contains(picked[i]) || i >= nested.length() || nested[i].isEmpty()) continue;
      {
        KvReadEntity entity(picked[i]);
        if (!entity || AcDbViewport::cast(entity.get())) continue;
      }
      m_apertureIds.append(picked[i]);
      if (path.isEmpty()) {
        path = nested[i];
        m_jig.setSpecialCursorType(AcEdJig::kEntitySelect);
      }
    }
    return path;
  }
  const AcArray<AcDbObjectIdArray>& nested = input.nestedKeyPointEntities();
  if (nested.length() > 0) path = nested[0];
  const AcDbObjectIdArray& keyPoints = input.keyPointEntities();
  if (keyPoints.length() == 1 && !path.contains(keyPoints[0]) && OwnedByLayout(keyPoints[0])) {
    path.setLogicalLength(0);
    path.append(keyPoints[0]);
  }
  return path;
}

void CUniEntityMonitor::StandardHover(const AcEdInputPoint& input, AcEdInputPointMonitorResult& /*output*/) {
  HoverStart start;
  if (!HoverCommonStart(input, false, start)) return;

  // 8, 9. The cursor, and the path under it.
  m_jig.setSpecialCursorType((m_inputFlags & kRubberBandCursor) ? AcEdJig::kRubberBand : AcEdJig::kCrosshair);
  const AcDbObjectIdArray path = ChooseHoverPath(input, start);

  KvsEntityGeometry geometry;
  KvsEntityGeometry second;
  AcDbObjectId id, topId;
  bool fromBlocks = false;
  if (!path.isEmpty()) {
    // 10. Complex id and the path's matrix.
    kvsComplexWorkID complexId;
    BuildPathComplexId(path, complexId);
    AcGeMatrix3d matrix;
    for (int i = 0; i + 1 < path.length(); ++i) {
      KvReadEntity element(path[i]);
      if (const AcDbBlockReference* reference = element ? AcDbBlockReference::cast(element.get()) : nullptr) {
        matrix.postMultBy(reference->blockTransform());
        fromBlocks = true;
      }
    }
    if (!start.viewportId.isNull() && IsPaperSpaceActive(start.database)) {
      KvReadEntity first(path[0]);
      if (first && first->ownerId() == path[0].database()->modelSpaceId()) {
        matrix.preMultBy(start.viewportMatrix);
        fromBlocks = true;
      }
    }
    AcDbObjectId hovered = path.last();
    {
      KvReadEntity last(hovered);
      if (last && AcDb2dVertex::cast(last.get())) hovered = last->ownerId();
    }
    id = path.length() > 1 ? path[path.length() - 2] : hovered;
    topId = fromBlocks ? path[0] : id;

    // 11. The geometry under the point, in the entity's coordinates, then in the drawing's.
    const KvGePoint3d local = ac2kv(matrix.inverse() * kv2ac(m_current.point));
    if (KvReadEntity entity(hovered); entity) {
      if (AcDbPolyline::cast(entity.get())) {
        KvsEntityGeometry whole;
        if (KvGetSimpleEntityGeometry(whole, entity.get(), AcGeMatrix3d::kIdentity)) {
          geometry = PolylineSegmentAt(whole, local);
          if (m_filter & kFilterPolyline) second = whole;
        }
      } else if (!KvGetSimpleEntityGeometry(geometry, entity.get(), AcGeMatrix3d::kIdentity)) {
        {
          kvsDbObject* carrier = kvsDbObject::cast(entity.get());
          geometry = KvNearestObjectElement(entity.get(), carrier ? carrier->dbObject() : nullptr, local);
        }
      }
    }
    geometry.transformBy(AsKvGe(matrix));
    second.transformBy(AsKvGe(matrix));
    if (m_filter != kFilterPointOnly && !InFilter(geometry.geometryType(), m_filter) &&
        !InFilter(second.geometryType(), m_filter))
      geometry.setNull();

    // 12. Forced pick moves the point onto the curve.
    if ((input.history() & (Acad::eForcedPick | Acad::ePickMask)) && !start.osnapped) {
      if (const KvGeCurve3d* curve = geometry.asCurve()) {
        m_current.point = curve->evalPoint(curve->paramOf(m_current.point));
        m_pointSnapped = true;
      }
    }

    // 13. The reference; the point stands for the geometry unless the geometry is to be kept.
    m_current.reference.init(complexId, m_current.point, start.viewportWorkId, kHoverReferenceKind);
    if (!m_pointSnapped && !start.nearForced && !m_options.keepGeometry) {
      geometry = KvsEntityGeometry(m_current.point);
      second.setNull();
    }

    // 14. Outside a running reference edit's work set nothing is reported.
    if (!topId.isNull() && !InWorkingSet(topId)) {
      id = topId = AcDbObjectId::kNull;
      m_current.reference.purge();
    }
  }

  // 15. Kind and platform ids.
  m_current.geometry = geometry;
  m_current.kind = geometry.geometryType();
  SetCurrentIds(id, topId, fromBlocks);

  // 16. The sink.
  bool highlight = true;
  if (m_pSink) {
    if (!m_current.id.isNull() && m_excludedIds.contains(gIdsManager.getIdByKvsId(m_current.id))) {
      m_current.id.setNull();
      m_current.geometry.setNull();
      m_current.kind = KvsEntityGeometry::kNull;
    }
    ApplyDistanceOrAngle();
    m_pSink->OnEntity(&m_current, &highlight);
    m_hoveredObject.Release();
    KvsQueryInterface(m_pSink->GetHoverObject(), IID_IKvDisplayedObject, m_hoveredObject);
  }

  // 17, 18. Highlight and status line.
  const KvsEntityGeometry* hovered = nullptr;
  if (m_options.highlight && highlight && !IsDistanceOrAngleInput())
    hovered = second.isNull() ? &m_current.geometry : &second;
  DrawHoverHighlight(hovered, false);
  ShowHoverHint();
}
