// The hover's common start, the pieces both hovers share (ids, distance and angle values, highlight,
// status hint) and the host's entry to them.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <EntCvt/CEntCvt.h>
#include <EntityMonitor/KvHoverFunctions.h>
#include <EntityMonitor/KvMonitorFunctions.h>
#include <GateUtils/WorldSizes.h>
#include <GraphicsManager/KvGraphicsContainerManager.h>
#include <KVSHostGate/CParamsManager.h>
#include <KVSHostGate/KvViewports.h>
#include <Managers/IdLinkMap.h>
#include <Managers/OpenObject.h>
#include <Styles/KvGetSysVarInt.h>

#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/AcGi.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypHits.h>
#include <KvTyp/KvTypPainter.h>
#include <KvsHostBridge.h>
#include <Windows/User.h>

#include <cmath>
#include <numbers>

namespace {

// History bits that make the point a drafting aid: gripped, Cartesian snap, ortho, object snap, polar,
// alignment.
constexpr int kDraftingAidHistory = Acad::eGripped | Acad::eCartSnapped | Acad::eOrtho | Acad::eOsnapped |
                                    Acad::ePolarAngle | Acad::eAligned;
// inputFlags of a distance and of an angle input.
constexpr DWORD kDistanceInput = 0x10000000;
constexpr DWORD kAngleInput = 0x20000000;
// A Z this close to 0 is reported as 0.
constexpr double kZeroZ = 1e-11;
// The extended property that marks solid and surface highlight geometry, and its value.
constexpr std::int32_t kHighlightDrawProperty = 259;
constexpr std::int32_t kHighlightDrawSolid = 30;
constexpr std::int32_t kSolidKinds = 0x7F0000;

bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// A circle around the point in the XY plane.
KvsEntityGeometry PointCircle(const KvGePoint3d& centre, double radius) {
  KvGeCircArc3d circle(centre, KvGeVector3d(0.0, 0.0, 1.0), radius);
  return KvsEntityGeometry(circle);
}

// The platform area at the point; null without an area manager or an area there.
kvsWorkID AreaAt(const KvGePoint3d& point) {
  kvsWorkID area;
  if (gpKvAreaManager && gpKvAreaManager->GetAreaAtPoint(point, area) != S_OK) area.setNull();
  return area;
}

}  // namespace

Acad::ErrorStatus CUniEntityMonitor::monitorInputPoint(const AcEdInputPoint& input,
                                                       AcEdInputPointMonitorResult& output) {
  constexpr std::uint32_t kAdvanced = EM_MODE_3D | EM_MODE_CANDIDATES;
  if ((m_options.mode & kAdvanced) == kAdvanced)
    AdvancedHover(input, output);
  else
    StandardHover(input, output);
  return Acad::eOk;
}

bool CUniEntityMonitor::HoverCommonStart(const AcEdInputPoint& input, bool advanced, HoverStart& start) {
  // 1. The record starts empty at the raw point.
  if (!advanced) m_previous = m_current;
  const AcGePoint3d raw = input.rawPoint();
  start.rawPoint = raw;
  start.cursor = raw;
  m_current.point = ac2kv(raw);
  m_current.rawPoint = ac2kv(raw);
  m_current.geometry.setNull();
  m_current.kind = KvsEntityGeometry::kNull;
  m_current.id.setNull();
  m_current.topId.setNull();
  m_current.reference.purge();
  m_current.plane = KvGePlane(KvGePoint3d(), KvGeVector3d(0.0, 0.0, -1.0));
  m_pDrawContext = input.drawContext();
  m_apertureIds = input.pickedEntities();
  m_pointSnapped = false;

  // 2. Nothing more without a draw context or a drawing.
  start.document = input.document();
  if (!start.document && advanced && acDocManager) start.document = acDocManager->curDocument();
  if (!m_pDrawContext || !start.document) return false;
  start.database = start.document->database();
  if (!start.database) return false;

  // 3. The view direction.
  start.view = AcGeVector3d(0.0, 0.0, -1.0);
  const AcGeVector3d viewDir = m_pDrawContext->viewport().viewDir();
  const double length = viewDir.length();
  if (length > 0.0 && std::isfinite(length)) start.view = viewDir / length;

  // 4. The hover's plane: perpendicular to the view in 3D mode, else the XY plane.
  m_threeDimensional = (m_options.mode & EM_MODE_3D) != 0 || start.forceThreeDimensional;
  if (m_threeDimensional) {
    m_current.plane = KvGePlane(KvGePoint3d(), ac2kv(-start.view));
    const AcGeVector3d fromOrigin = raw.asVector();
    start.cursor = AcGePoint3d::kOrigin + (fromOrigin - start.view * fromOrigin.dotProduct(start.view));
  } else {
    start.cursor = AcGePoint3d(raw.x, raw.y, 0.0);
  }

  // 5. The input point.
  const int history = input.history();
  start.osnapMask = input.osnapMask();
  start.osnapped = (history & Acad::eOsnapped) != 0;
  const bool filtered = (history & Acad::eAppFiltered) != 0 && m_pointFilter.PointChanged();
  AcGePoint3d point;
  if (filtered) {
    point = kv2ac(m_pointFilter.LastPoint());
  } else if (!start.osnapped) {
    point = !advanced && input.pointComputed() ? input.computedPoint() : start.cursor;
  } else {
    point = input.alignmentPaths().length() > 0 ? input.computedPoint() : input.osnappedPoint();
    if ((start.osnapMask & AcDb::kOsMaskNear) == 0 && ShiftHeld()) {
      point = raw;
      start.osnapMask |= AcDb::kOsMaskNear;
      start.nearForced = true;
    }
  }
  if (!m_threeDimensional || std::fabs(point.z) <= kZeroZ) point.z = 0.0;
  m_current.point = ac2kv(point);

  // 6. Whether a drafting aid gave the point.
  m_current.draftingAid = (history & kDraftingAidHistory) != 0;

  // 7. The floating viewport under the point.
  start.viewportId = KvFindViewportAtPoint(point, &m_layoutViewports);
  if (!start.viewportId.isNull()) {
    KvGetViewportMatrix(start.viewportId, start.viewportMatrix);
    start.viewportWorkId = gIdsManager.getKvsIdByAcadId(start.viewportId, true);
  }
  return true;
}

bool CUniEntityMonitor::IsDistanceOrAngleInput() const {
  return (m_inputFlags & (kDistanceInput | kAngleInput)) != 0;
}

void CUniEntityMonitor::ApplyDistanceOrAngle() {
  if (!IsDistanceOrAngleInput()) return;
  resbuf value{};
  KvGePoint3d last;
  if (acedGetVar(u"LASTPOINT", &value) == RTNORM)
    last = KvGePoint3d(value.resval.rpoint[0], value.resval.rpoint[1], value.resval.rpoint[2]);
  if (!m_threeDimensional) last.z = 0.0;
  if (m_inputFlags & kDistanceInput)
    m_current.value = last.distanceTo(m_current.point);
  else
    m_current.value = KvAngleOfPoints(last, m_current.point);
  m_current.id.setNull();
  m_current.topId.setNull();
  m_current.geometry.setNull();
  m_current.kind = KvsEntityGeometry::kNull;
}

bool CUniEntityMonitor::BuildPathComplexId(const AcDbObjectIdArray& path, kvsComplexWorkID& complexId) const {
  complexId.setNull();
  bool userEntities = true;
  for (int i = 0; i < path.length(); ++i) {
    complexId.append(gIdsManager.getKvsIdByAcadId(path[i], true));
    if (!userEntities) continue;
    AcDbObject* object = nullptr;
    if (OpenObject(object, path[i], AcDb::kForRead) != S_OK || !object) {
      userEntities = false;
      continue;
    }
    userEntities = IsUserEntity(object);
    object->close();
  }
  if (!userEntities) {
    complexId.setNull();
    return false;
  }
  complexId.setSubentId(KvSubentIdData{});
  return true;
}

void CUniEntityMonitor::SetCurrentIds(const AcDbObjectId& id, const AcDbObjectId& topId, bool fromBlocks) {
  m_current.topId = topId.isNull() ? kvsWorkID() : gIdsManager.getKvsIdByAcadId(topId, true);
  // Inside blocks or a viewport the entity only keeps a platform id it already has.
  m_current.id = id.isNull() ? kvsWorkID() : gIdsManager.getKvsIdByAcadId(id, !fromBlocks);
  if (m_options.area && m_current.topId.isNull()) m_current.topId = AreaAt(m_current.point);
}

void CUniEntityMonitor::DrawHoverHighlight(const KvsEntityGeometry* hovered, bool markSolids) {
  if (!gpKvGraphicsContainerManager) return;
  kvsGeomEntArray list;
  IKvPainter::getEntitiesToDraw(GetHostDocWindow(), list);
  if (hovered && !hovered->isNull()) {
    KvsEntityGeometry item = *hovered;
    const std::int32_t kind = item.geometryType();
    if (kind == KvsEntityGeometry::kPoint || kind == KvsEntityGeometry::kPoint2) {
      const KvGePoint3d centre = item.point();
      const double radius = 1.5 * KvGetSysVarInt(u"GRIPSIZE", 0) * GetPixelWorldSize(kv2ac(centre));
      item = PointCircle(centre, radius);
    }
    if (markSolids && ((kind & kSolidKinds) != 0 || kind == KvsEntityGeometry::kImage3d))
      item.setIProperty(kHighlightDrawProperty, kHighlightDrawSolid);
    item.setColor(gnHighlightColour);
    list.Add(item);
  }
  gpKvGraphicsContainerManager->SetGeometryItem(m_hoverItemId, list);
  if (m_hoveredObject) gpKvGraphicsContainerManager->SetObjectItem(m_objectItemId, m_hoveredObject.p);
}

void CUniEntityMonitor::ShowHoverHint() {
  KvsStringW hint;
  if (SUCCEEDED(m_hints.GetHint(hint))) acedGrText(-1, hint.GetString(), 0);
}

HRESULT CUniEntityMonitor::SetHints(const KvModificatorHint* hints, std::int32_t count) {
  m_hints.RemoveAll();
  if (hints && count > 0) {
    for (std::int32_t i = 0; i < count; ++i) m_hints.Add(hints[i]);
  } else {
    acedGrText(-1, u"", 0);
  }
  return S_OK;
}

void CUniEntityMonitor::CollectLayoutViewports() { KvCollectLayoutViewports(m_layoutViewports); }
