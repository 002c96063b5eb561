// The double-click monitor: start and stop, the drawings it watches, the input point event with the
// zoom corner marks, and the mouse hook with its gestures.
#include "SuperMonitor/CSuperMonitor.h"

#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/SuperMonitor.h"
#include "GateUtils/SystemBeep.h"
#include "GateUtils/WorldSizes.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/IdLinkMap.h"
#include "SuperMonitor/ShowViewportToolbar.h"
#include "SuperMonitor/SuperMonitorDecision.h"
#include "SuperMonitor/SuperMonitorGestures.h"
#include "kvsBaseObject/kvsPseudoPrimitives.h"

#include <KvsContext.h>
#include <KvsHostBridge.h>
#include <KvTyp/KvTyp.h>
#include <Windows/User.h>
#include <Windows/UserSystem.h>
#include <Windows/WindowPos.h>

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/AcEdSelection.h>
#include <Host/AcGi.h>
#include <Host/AcGs.h>

#include <algorithm>

namespace {

bool ContextFlag24() { return gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24); }

// Sets armed again when the handler returns, whatever the path.
class RearmOnExit {
 public:
  explicit RearmOnExit(std::int32_t& armed) : m_armed(armed) { m_armed = 0; }
  ~RearmOnExit() { m_armed = 1; }
  RearmOnExit(const RearmOnExit&) = delete;
  RearmOnExit& operator=(const RearmOnExit&) = delete;

 private:
  std::int32_t& m_armed;
};

int IntVariable(const ACHAR* name, int fallback) {
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM || value.restype != RTSHORT) return fallback;
  return value.resval.rint;
}

// A display point of the current viewport in world coordinates, at zero height.
KvGePoint3d DisplayToWorld(const AcGePoint2d& display) {
  ads_point from{display.x, display.y, 0.0};
  ads_point to{0.0, 0.0, 0.0};
  resbuf fromSystem{};
  fromSystem.restype = RTSHORT;
  fromSystem.resval.rint = 2;
  resbuf toSystem{};
  toSystem.restype = RTSHORT;
  toSystem.resval.rint = 0;
  if (acedTrans(from, &fromSystem, &toSystem, 0, to) != RTNORM) return KvGePoint3d(display.x, display.y, 0.0);
  return KvGePoint3d(to[0], to[1], to[2]);
}

bool IsLineCircleOrArc(const AcDbEntity* entity) {
  return AcDbLine::cast(entity) || AcDbCircle::cast(entity) || AcDbArc::cast(entity);
}

// The documents of the list that are still open, in the list's order.
std::vector<AcApDocument*> StillOpen(const std::vector<AcApDocument*>& documents) {
  std::vector<AcApDocument*> open;
  if (!acDocManager) return open;
  AcApDocumentIterator* iterator = acDocManager->newAcApDocumentIterator();
  for (; iterator && !iterator->done(); iterator->step())
    if (std::find(documents.begin(), documents.end(), iterator->document()) != documents.end())
      open.push_back(iterator->document());
  delete iterator;
  return open;
}

// The drawing's continuous linetype; null when the drawing has none.
AcDbObjectId ContinuousLinetype(AcDbDatabase* database) {
  AcDbObjectId id;
  AcDbLinetypeTable* table = nullptr;
  if (!database || database->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return id;
  table->getAt(u"Continuous", id);
  table->close();
  return id;
}

}  // namespace

CSuperMonitor::~CSuperMonitor() { Stop(); }

int CSuperMonitor::Start() {
  m_threadId = GetWindowThreadProcessId(adsw_acadMainWnd(), nullptr);
  if (m_threadId == 0) return -1;
  if (!m_hook) m_hook = SetWindowsHookExW(WH_MOUSE, &CSuperMonitor::HookProc, nullptr, m_threadId);
  m_on = 1;
  m_armed = 1;
  if (acDocManager) AttachToDocument(acDocManager->curDocument());
  return 1;
}

int CSuperMonitor::Stop() {
  if (m_hook) {
    UnhookWindowsHookEx(m_hook);
    m_hook = nullptr;
  }
  // Only drawings still open: one closed without the bridge's notice took its manager with it.
  for (AcApDocument* document : StillOpen(m_documents))
    if (Watches(document)) document->inputPointManager()->removePointMonitor(this);
  m_documents.clear();
  m_armed = 0;
  m_on = 0;
  return 1;
}

void CSuperMonitor::AttachToDocument(AcApDocument* document) {
  // Switched off, the monitor watches no drawing: Start attaches it to the current one.
  if (!m_on || !document) return;
  m_documents = StillOpen(m_documents);
  if (!Watches(document) && document->inputPointManager()->addPointMonitor(this) != Acad::eOk) return;
  // A new drawing may have a closed one's address, so the list may hold it already.
  if (std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
    m_documents.push_back(document);
}

void CSuperMonitor::DetachFromDocument(AcApDocument* document) {
  if (!document) return;
  std::erase(m_documents, document);
  if (Watches(document)) document->inputPointManager()->removePointMonitor(this);
}

bool CSuperMonitor::Watches(AcApDocument* document) const {
  const auto& monitors = document->inputPointManager()->monitors();
  return std::find(monitors.begin(), monitors.end(), this) != monitors.end();
}

void CSuperMonitor::Arm(bool armed) {
  if (!m_on || ContextFlag24()) return;
  m_armed = armed ? 1 : 0;
}

Acad::ErrorStatus CSuperMonitor::monitorInputPoint(const AcEdInputPoint& input, AcEdInputPointMonitorResult&) {
  bool append = false;
  std::u16string tooltip;
  return monitorInputPointUnpacked(append, tooltip, input.drawContext(), input.document(), input.pointComputed(),
                                   input.history(), input.lastPoint(), input.rawPoint(), input.grippedPoint(),
                                   input.cartesianSnappedPoint(), input.osnappedPoint(), input.osnapMask(),
                                   input.pickedEntities(), input.nestedPickedEntities(), input.gsSelectionMark(),
                                   input.keyPointEntities(), input.nestedKeyPointEntities(),
                                   input.keyPointGsSelectionMark(), input.computedPoint(), input.tooltipString());
}

Acad::ErrorStatus CSuperMonitor::monitorInputPointUnpacked(
    bool&, std::u16string&, AcGiViewportDraw* drawContext, AcApDocument* document, bool, int, const AcGePoint3d&,
    const AcGePoint3d& rawPoint, const AcGePoint3d&, const AcGePoint3d&, const AcGePoint3d&, int,
    const AcDbObjectIdArray& apertureEntities, const AcArray<AcDbObjectIdArray>&, const AcArray<Adesk::GsMarker>&,
    const AcDbObjectIdArray&, const AcArray<AcDbObjectIdArray>&, const AcArray<Adesk::GsMarker>&,
    const AcGePoint3d&, const ACHAR*) {
  if (!m_armed || !drawContext || !document || !document->database()) return Acad::eOk;
  m_cursorPoint = KvGePoint3d(rawPoint.x, rawPoint.y, rawPoint.z);
  m_apertureEntity = apertureEntities.isEmpty() ? AcDbObjectId() : apertureEntities[0];

  // In a layout with a model-space viewport current, an entity seen through another viewport is not
  // the one under the cursor.
  const int cvport = IntVariable(u"CVPORT", 1);
  if (!document->database()->tilemode() && cvport >= 2) {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    ScreenToClient(GetHostDocWindow(), &cursor);
    if (acedGetWinNum(cursor.x, cursor.y) != cvport) m_apertureEntity = AcDbObjectId();
  }

  AcGePoint2d lowerLeft, upperRight;
  drawContext->viewport().getViewportDcCorners(lowerLeft, upperRight);
  m_viewCorner1 = DisplayToWorld(lowerLeft);
  m_viewCorner2 = DisplayToWorld(upperRight);
  DrawZoomCornerMarks(*drawContext);
  return Acad::eOk;
}

void CSuperMonitor::DrawZoomCornerMarks(AcGiViewportDraw& drawContext) const {
  if (m_apertureEntity.isNull() || !GetDefParam(kParamShiftRightZoom, 0x8000, 0)) return;
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, m_apertureEntity, AcDb::kForRead) != Acad::eOk) return;
  AcDbExtents extents;
  const bool marked = !IsLineCircleOrArc(entity) && entity->getGeomExtents(extents) == Acad::eOk;
  AcDbDatabase* database = entity->database();
  entity->close();
  if (!marked) return;

  const double g = GetOsnapGlyphWorldSize(drawContext);
  const AcGePoint3d low = extents.minPoint();
  const AcGePoint3d high = extents.maxPoint();
  const double z = low.z;
  drawContext.subEntityTraits().setLineType(ContinuousLinetype(database));
  drawContext.subEntityTraits().setColor(8);
  // Each mark: g along X towards the inside, the corner, g along Y towards the inside.
  const struct {
    double x, y, dx, dy;
  } corners[] = {{low.x - g, low.y - g, g, g},
                 {high.x + g, high.y + g, -g, -g},
                 {low.x - g, high.y + g, g, -g},
                 {high.x + g, low.y - g, -g, g}};
  for (const auto& c : corners) {
    const AcGePoint3d points[3] = {AcGePoint3d(c.x + c.dx, c.y, z), AcGePoint3d(c.x, c.y, z),
                                   AcGePoint3d(c.x, c.y + c.dy, z)};
    drawContext.geometry().polyline(3, points);
  }
}

LRESULT CSuperMonitor::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && ModuleObjectsAttached() && lParam) {
    const auto* data = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    if (gSuperMonitor.OnMouse(code, static_cast<UINT>(wParam), data->pt)) return 1;
  }
  return CallNextHookEx(ModuleObjectsAttached() ? gSuperMonitor.m_hook : nullptr, code, wParam, lParam);
}

bool CSuperMonitor::OnMouse(int code, UINT message, const POINT& screen) {
  if (!ModuleObjectsAttached()) return false;
  if (!gpKvContext || !IsWindowEnabled(gpKvContext->GetMainWnd())) return false;
  if (code != 0 || !m_armed) return false;
  m_clickX = screen.x;
  m_clickY = screen.y;
  RECT window{};
  if (!GetWindowRect(GetHostDocWindow(), &window)) return false;
  if (screen.x < window.left || screen.x > window.right || screen.y < window.top || screen.y > window.bottom)
    return false;

  RearmOnExit rearm(m_armed);
  m_clickPoint = m_cursorPoint;
  const bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
  switch (message) {
    case WM_RBUTTONDOWN: return OnRightButtonDown(shift);
    case WM_RBUTTONUP: return OnRightButtonUp(shift);
    case WM_LBUTTONDBLCLK: return OnDoubleClick();
    case WM_LBUTTONDOWN:
      if (GetKeyState(static_cast<int>(VK_CONTROL)) < 0) return OnCtrlClick(shift);
      return false;
    default: return false;
  }
}

bool CSuperMonitor::OnRightButtonDown(bool shift) {
  if (!shift || gEventsCaller.Selection().GetSize() != 0) return false;
  m_pickedEntity = m_apertureEntity;
  if (!GetDefParam(kParamShiftRightZoom, 0x8000, 0) || m_pickedEntity.isNull() || !m_pickedEntity.isValid())
    return false;
  m_zoomTargets.RemoveAll();
  m_zoomTargets.Add(gIdsManager.getKvsIdByAcadId(m_pickedEntity, true));
  StartPlatformCommand(u"Zoom");
  m_swallowRightUp = 1;
  return true;
}

bool CSuperMonitor::OnRightButtonUp(bool shift) {
  if (m_swallowRightUp) {
    m_swallowRightUp = 0;
    PostMessageW(GetHostDocWindow(), WM_KEYUP, VK_ESCAPE, 0);
    return true;
  }
  bool handled = false;
  if (gEventsCaller.Selection().GetSize() == 0 && !shift) {
    m_pickedEntity = m_apertureEntity;
    if (m_pickedEntity.isNull()) m_pickedEntity = PickAtPoint(m_clickPoint);
    if (!m_pickedEntity.isNull()) {
      kvsWorkID workId;
      gIdsManager.LookupByAcadId(m_pickedEntity, workId, true);
      if (AllowsPlatformEdit(workId, m_pickedEntity)) {
        StartPlatformCommand(u"REdit");
        PostMessageW(GetHostDocWindow(), WM_NULL, 0, 0);
        handled = true;
      }
    } else {
      handled = ShowToolbarForViewport();
    }
  }
  m_swallowRightUp = 0;
  return handled;
}

bool CSuperMonitor::ShowToolbarForViewport() {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!GetDefParam(kParamViewportToolbar, 0x8000, 0) || !IsPaperSpaceActive(database)) return false;
  AcDbLayoutManager* layouts = acdbHostApplicationServices()->layoutManager();
  AcDbObjectIdArray viewports;
  const AcGePoint3d point(m_clickPoint.x, m_clickPoint.y, m_clickPoint.z);
  if (!layouts || layouts->kvsViewportsAt(point, viewports) != Acad::eOk || viewports.isEmpty()) return false;
  const BOOL beep = SetSystemBeep(FALSE);
  {
    AcAxDocLock lock(database);
    ShowViewportToolbar(viewports[0], m_clickX, m_clickY, adsw_acadMainWnd());
  }
  SetSystemBeep(beep);
  return true;
}

bool CSuperMonitor::OnDoubleClick() {
  m_pickedEntity = m_apertureEntity;
  kvsWorkID workId;
  if (!m_pickedEntity.isNull()) gIdsManager.LookupByAcadId(m_pickedEntity, workId, true);

  const AcDbObjectId implied = ImpliedSingleEntity();
  if (!implied.isNull()) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, implied, AcDb::kForRead) == Acad::eOk) {
      const bool hatch = entity->isA() == kvsPseudoHatch::desc();
      const bool polyline = entity->isA() == kvsPseudoPolyline::desc();
      entity->close();
      if (hatch || polyline) {
        StartHostEditor(hatch ? u"_.hatchedit" : u"_.pedit");
        return true;
      }
    }
    if (m_pickedEntity.isNull()) m_pickedEntity = implied;
  }
  if (!AllowsPlatformEdit(workId, m_pickedEntity)) return false;
  StartPlatformCommand(u"DEdit");
  acedSSSetFirst(nullptr, nullptr);
  return true;
}

bool CSuperMonitor::OnCtrlClick(bool shift) {
  m_inPlaceObject = kvsWorkID();
  if (!m_apertureEntity.isNull()) gIdsManager.LookupByAcadId(m_apertureEntity, m_inPlaceObject, false);
  if (!StartsInPlaceEdit(m_inPlaceObject, m_cursorPoint, shift)) return false;
  StartPlatformCommand(u"InEdit");
  acedSSSetFirst(nullptr, nullptr);
  return true;
}

namespace {

int StartRow() { return gSuperMonitor.Start(); }
int StopRow() { return gSuperMonitor.Stop(); }
bool IsOnRow() { return gSuperMonitor.IsOn(); }
void AttachRow(AcApDocument* document) { gSuperMonitor.AttachToDocument(document); }
void DetachRow(AcApDocument* document) { gSuperMonitor.DetachFromDocument(document); }
void ArmRow(bool armed) { gSuperMonitor.Arm(armed); }
bool IsArmedRow() { return gSuperMonitor.IsArmed(); }

}  // namespace

void InstallSuperMonitorRows() {
  StartSuperMonitor.Set(&StartRow);
  StopSuperMonitor.Set(&StopRow);
  IsSuperMonitorOn.Set(&IsOnRow);
  AttachSuperMonitorToDocument.Set(&AttachRow);
  DetachSuperMonitorFromDocument.Set(&DetachRow);
  ArmSuperMonitor.Set(&ArmRow);
  IsSuperMonitorArmed.Set(&IsArmedRow);
}

void UninstallSuperMonitorRows() {
  StartSuperMonitor.Set(nullptr);
  StopSuperMonitor.Set(nullptr);
  IsSuperMonitorOn.Set(nullptr);
  AttachSuperMonitorToDocument.Set(nullptr);
  DetachSuperMonitorFromDocument.Set(nullptr);
  ArmSuperMonitor.Set(nullptr);
  IsSuperMonitorArmed.Set(nullptr);
}
