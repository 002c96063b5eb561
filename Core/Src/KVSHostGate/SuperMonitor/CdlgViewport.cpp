// The viewport tool bar: its layout, its buttons' actions, the scale control, help and tool tips.
#include "SuperMonitor/CdlgViewport.h"

#include "KVSHostGate/KvViewports.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Resources/GateStrings.h"

#include <KvsHostState.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvxCtl/KvxScaleControl.h>
#include <MFC/AfxToolTips.h>
#include <Windows/User.h>
#include <Windows/UserSystem.h>
#include <Windows/WindowPos.h>

#include <Host/AcAp.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

namespace {

constexpr UINT kCloseMessage = 0x118;
constexpr std::size_t kToolTipUnits = 80;
constexpr double kOverlapTolerance = 1e-4;
constexpr const WCHAR* kHelpTopic = u"KVS_HELP_VIEWPORT_DLG";

struct ButtonRow {
  UINT id;
  UINT image;
};
constexpr ButtonRow kButtons[] = {
    {IDC_VIEWPORT_ACTIVATE, KVX_IMAGE_VIEWPORT_ACTIVATE},
    {IDC_VIEWPORT_REFRESH_DIMENSIONS, KVX_IMAGE_VIEWPORT_DIMENSIONS},
    {IDC_VIEWPORT_CUT, KVX_IMAGE_VIEWPORT_CUT},
    {IDC_VIEWPORT_LOCK, KVX_IMAGE_VIEWPORT_UNLOCKED},
    {IDC_VIEWPORT_ZOOM_ALL, KVX_IMAGE_VIEWPORT_ZOOM_ALL},
};

// Closes an object opened here when it goes out of scope.
template <class T>
struct Opened {
  T* object = nullptr;
  ~Opened() {
    if (object) object->close();
  }
};

// The box of the extents' eight corners carried to paper by the matrix.
AcDbExtents ToPaper(const AcDbExtents& extents, const AcGeMatrix3d& matrix) {
  const AcGePoint3d low = extents.minPoint();
  const AcGePoint3d high = extents.maxPoint();
  AcDbExtents paper;
  for (int corner = 0; corner < 8; ++corner) {
    AcGePoint3d point((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z);
    point.transformBy(matrix);
    paper.addPoint(point);
  }
  return paper;
}

bool Overlaps(const AcDbExtents& box, const AcGePoint3d& low, const AcGePoint3d& high) {
  return box.minPoint().x <= high.x + kOverlapTolerance && box.maxPoint().x >= low.x - kOverlapTolerance &&
         box.minPoint().y <= high.y + kOverlapTolerance && box.maxPoint().y >= low.y - kOverlapTolerance;
}

// Neither frozen nor off; an unreadable layer counts as hidden.
bool LayerShown(const AcDbObjectId& layerId) {
  Opened<AcDbLayerTableRecord> layer;
  if (acdbOpenObject(layer.object, layerId, AcDb::kForRead) != Acad::eOk || !layer.object) return false;
  return !layer.object->isFrozen() && !layer.object->isOff();
}

// Sets the dimension scale of a dimension, a leader or a feature control frame open for write; false
// when the host refuses the scale (the entity keeps its own).
bool SetDimensionScale(AcDbEntity* entity, double scale) {
  Acad::ErrorStatus answer = Acad::eOk;
  if (auto* dimension = AcDbDimension::cast(entity))
    answer = dimension->setDimscale(scale);
  else if (auto* leader = AcDbLeader::cast(entity))
    answer = leader->setDimscale(scale);
  else if (auto* frame = AcDbFcf::cast(entity))
    answer = frame->setDimscale(scale);
  return answer == Acad::eOk;
}

bool TakesDimensionScale(const AcDbEntity* entity) {
  return AcDbDimension::cast(entity) || AcDbLeader::cast(entity) || AcDbFcf::cast(entity);
}

}  // namespace

CdlgViewport::CdlgViewport(AcDbObjectId viewport, int x, int y, CWnd* parent)
    : CDialog(kvs::gate::IDD_VIEWPORT_TOOLBAR, parent), m_viewport(viewport), m_x(x), m_y(y) {
  Opened<AcDbViewport> opened;
  if (acdbOpenObject(opened.object, m_viewport, AcDb::kForRead) != Acad::eOk || !opened.object) return;
  // The stand-in keeps the custom scale above 0; a zero one would show an infinite scale, which the
  // control gets as a double and nothing converts to an integer.
  m_scale = 1.0 / opened.object->customScale();
  m_locked = opened.object->isLocked() ? TRUE : FALSE;
}

CdlgViewport::~CdlgViewport() {
  if (GetSafeHwnd()) DestroyWindow();
}

HWND CdlgViewport::ScaleControl() const {
  return GetSafeHwnd() ? ::GetDlgItem(m_hWnd, kvs::gate::IDC_VIEWPORT_SCALE) : nullptr;
}

BOOL CdlgViewport::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  EnableToolTips(this, TRUE);
  m_toolBar.Create(this, RECT{0, 0, 0, 0}, IDC_VIEWPORT_TOOLBAR);
  for (const ButtonRow& button : kButtons) m_toolBar.AddButton(button.id, button.image);
  m_toolBar.AddSeparator();
  m_toolBar.UpdatePosition(0);
  PlaceControls();
  SetScale(m_scale, false);
  SetLocked(m_locked, false);
  if (HWND control = ScaleControl()) ::SendMessageW(control, KVX_SCM_SETSCALE, 0, reinterpret_cast<LPARAM>(&m_scale));
  return result;
}

// The tool bar at the left, the scale control right of it, the lower one moved down to centre both;
// the dialog at the click, as large as the two.
void CdlgViewport::PlaceControls() {
  RECT bar{};
  m_toolBar.GetWindowRect(&bar);
  const int barWidth = bar.right - bar.left;
  const int barHeight = bar.bottom - bar.top;
  int controlWidth = 0;
  int controlHeight = 0;
  HWND control = ScaleControl();
  if (control) {
    RECT box{};
    ::GetWindowRect(control, &box);
    controlWidth = box.right - box.left;
    controlHeight = box.bottom - box.top;
  }
  const int height = std::max(barHeight, controlHeight);
  m_toolBar.MoveWindow(0, (height - barHeight) / 2, barWidth, barHeight);
  if (control) ::MoveWindow(control, barWidth, (height - controlHeight) / 2, controlWidth, controlHeight, TRUE);
  MoveWindow(m_x, m_y, barWidth + controlWidth, height);
}

void CdlgViewport::SetLocked(BOOL locked, bool write) {
  m_locked = locked;
  if (m_toolBar.GetSafeHwnd()) {
    m_toolBar.SetButtonImage(IDC_VIEWPORT_LOCK, locked ? KVX_IMAGE_VIEWPORT_LOCKED : KVX_IMAGE_VIEWPORT_UNLOCKED);
    m_toolBar.EnableButton(IDC_VIEWPORT_ZOOM_ALL, !locked);
  }
  if (HWND control = ScaleControl()) {
    ::EnableWindow(control, !locked);
    ::SendMessageW(control, KVX_SCM_ENABLE, locked ? FALSE : TRUE, 0);
  }
  if (!write) return;
  Opened<AcDbViewport> viewport;
  if (acdbOpenObject(viewport.object, m_viewport, AcDb::kForWrite) != Acad::eOk || !viewport.object) return;
  if (locked)
    viewport.object->setLocked();
  else
    viewport.object->setUnlocked();
}

void CdlgViewport::SetScale(double scale, bool write) {
  m_scale = scale;
  if (!write) return;
  Opened<AcDbViewport> viewport;
  if (acdbOpenObject(viewport.object, m_viewport, AcDb::kForWrite) != Acad::eOk || !viewport.object) return;
  // The dialog's scale: one of 0 or not finite is refused there, reported, and the viewport keeps its own.
  LOGERRIF(viewport.object->setCustomScale(1.0 / scale) != Acad::eOk, E_FAIL);
}

void CdlgViewport::RefreshDimensions() {
  AcGeMatrix3d matrix;
  KvGetViewportMatrix(m_viewport, matrix);
  AcDbDatabase* database = nullptr;
  AcGePoint3d low;
  AcGePoint3d high;
  {
    Opened<AcDbViewport> viewport;
    if (acdbOpenObject(viewport.object, m_viewport, AcDb::kForRead) != Acad::eOk || !viewport.object) return;
    database = viewport.object->database();
    const AcGeVector3d half(viewport.object->width() / 2.0, viewport.object->height() / 2.0, 0.0);
    low = viewport.object->centerPoint() - half;
    high = viewport.object->centerPoint() + half;
  }
  if (!database) return;

  std::unique_ptr<AcDbBlockTableRecordIterator> iterator;
  {
    Opened<AcDbBlockTableRecord> space;
    if (acdbOpenObject(space.object, database->modelSpaceId(), AcDb::kForRead) != Acad::eOk || !space.object) return;
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (space.object->newIterator(raw) != Acad::eOk) return;
    iterator.reset(raw);
  }
  for (; iterator && !iterator->done(); iterator->step()) {
    AcDbObjectId id;
    if (iterator->getEntityId(id) != Acad::eOk) continue;
    Opened<AcDbEntity> entity;
    if (acdbOpenObject(entity.object, id, AcDb::kForRead) != Acad::eOk || !entity.object) continue;
    if (!TakesDimensionScale(entity.object)) continue;
    AcDbExtents extents;
    if (entity.object->getGeomExtents(extents) != Acad::eOk) continue;
    if (!Overlaps(ToPaper(extents, matrix), low, high)) continue;
    const AcDbObjectId layerId = entity.object->layerId();
    if (!LayerShown(layerId)) continue;
    {
      Opened<AcDbViewport> viewport;
      if (acdbOpenObject(viewport.object, m_viewport, AcDb::kForRead) != Acad::eOk || !viewport.object ||
          viewport.object->isLayerFrozenInViewport(layerId))
        continue;
    }
    if (entity.object->upgradeOpen() != Acad::eOk) continue;
    LOGERRIF(!SetDimensionScale(entity.object, m_scale), E_FAIL);
  }

  Opened<AcDbViewport> viewport;
  if (acdbOpenObject(viewport.object, m_viewport, AcDb::kForWrite) == Acad::eOk && viewport.object)
    viewport.object->updateDisplay();
}

void CdlgViewport::Activate() {
  HWND document = GetHostDocWindow();
  if (!document) return;
  RECT rect{};
  ::GetWindowRect(document, &rect);
  ::PostMessageW(document, WM_LBUTTONDBLCLK, 0, MAKELPARAM(static_cast<WORD>(m_x - rect.left), static_cast<WORD>(m_y - rect.top)));
}

void CdlgViewport::Cut() {
  if (!acDocManager) return;
  acDocManager->sendStringToExecute(acDocManager->curDocument(), u"_vpclip\n", true, false, true);
}

void CdlgViewport::ZoomAll() {
  Opened<AcDbViewport> viewport;
  if (acdbOpenObject(viewport.object, m_viewport, AcDb::kForWrite) == Acad::eOk && viewport.object)
    (void)viewport.object->setStandardScale(AcDbViewport::kScaleToFit);  // a constant
}

BOOL CdlgViewport::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_VIEWPORT_ACTIVATE: Activate(); break;
    case IDC_VIEWPORT_REFRESH_DIMENSIONS: RefreshDimensions(); break;
    case IDC_VIEWPORT_CUT: Cut(); break;
    case IDC_VIEWPORT_LOCK: SetLocked(!m_locked, true); break;
    case IDC_VIEWPORT_ZOOM_ALL: ZoomAll(); break;
    default: return CDialog::OnCommand(wParam, lParam);
  }
  OnOK();
  return TRUE;
}

BOOL CdlgViewport::PreTranslateMessage(MSG* message) {
  if (message && message->message == kCloseMessage) OnOK();
  return CDialog::PreTranslateMessage(message);
}

BOOL CdlgViewport::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == KVX_SCM_SETSCALE) {
    const LRESULT answer = OnScaleChanged(wParam, lParam);
    if (result) *result = answer;
    return TRUE;
  }
  if (message == WM_HELP) {
    const BOOL answer = OnHelp(reinterpret_cast<HELPINFO*>(lParam));
    if (result) *result = answer;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CdlgViewport::OnScaleChanged(WPARAM, LPARAM lParam) {
  if (lParam) SetScale(*reinterpret_cast<const double*>(lParam), true);
  return 0;
}

// The context's help takes the window and the topic; the help record adds nothing it uses.
BOOL CdlgViewport::OnHelp(HELPINFO*) {
  if (gpKvContext) gpKvContext->ShowHelp(m_hWnd, kHelpTopic);
  return TRUE;
}

BOOL CdlgViewport::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->code == TTN_NEEDTEXTW) {
    const LRESULT answer = OnToolTipText(reinterpret_cast<NMTTDISPINFOW*>(lParam));
    if (answer) {
      if (result) *result = answer;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

LRESULT CdlgViewport::OnToolTipText(NMTTDISPINFOW* info) {
  UINT_PTR id = info->hdr.idFrom;
  if (info->uFlags & TTF_IDISHWND) id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
  UINT stringId = 0;
  switch (id) {
    case IDC_VIEWPORT_ACTIVATE: stringId = kvs::gate::IDS_ACTIVATE_VIEWPORT_TIP; break;
    case IDC_VIEWPORT_REFRESH_DIMENSIONS: stringId = kvs::gate::IDS_REFRESH_DIMENSIONS_TIP; break;
    case IDC_VIEWPORT_CUT: stringId = kvs::gate::IDS_CUT_VIEWPORT_TIP; break;
    case IDC_VIEWPORT_LOCK:
      stringId = m_locked ? kvs::gate::IDS_UNLOCK_VIEWPORT_TIP : kvs::gate::IDS_LOCK_VIEWPORT_TIP;
      break;
    case IDC_VIEWPORT_ZOOM_ALL: stringId = kvs::gate::IDS_ZOOM_ALL_TIP; break;
    default: return 0;
  }
  const std::u16string text = kvs::gate::LoadGateString(GetModuleInstance(), stringId);
  const std::size_t count = std::min(text.size(), kToolTipUnits - 1);
  text.copy(info->szText, count);
  info->szText[count] = u'\0';
  return 1;
}
