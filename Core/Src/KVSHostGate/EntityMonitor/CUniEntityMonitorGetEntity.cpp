// The entity monitor's interactive input: passes of the host jig for a point, a distance or an angle,
// repeated while the sink keeps a keyword's prompt running, and the result with its filter check.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <EntityMonitor/ActiveMonitors.h>
#include <EntityMonitor/KvInputHooksScope.h>
#include <EntityMonitor/KvMonitorFunctions.h>
#include <EventsCaller/CEventsCaller.h>
#include <GraphicsManager/KvGraphicsContainerManager.h>
#include <KVSHostGate/ModuleEntry.h>
#include <Resources/GateStrings.h>

#include <KvsContext.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsHostState.h>

#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <KvTyp/KvTypPainter.h>
#include <Windows/User.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Module-wide nesting limit of GetEntity: a fifth level is refused.
constexpr std::int32_t kMaxNesting = 4;
// The filter a caller's 0 stands for.
constexpr DWORD kAllKinds = 0x7FFF03;
// With this bit, a line or an arc of a polyline passes a filter that lacks their own kinds.
constexpr DWORD kPolylinePieces = 0x1000;
// The difference below which a point or value counts as unchanged.
constexpr double kMoveTolerance = 1e-4;
// Answers of an input that other input or a keyword ended, and of a null input after the hovered
// object took typed keys.
constexpr HRESULT kEndedByOtherInput = 0x0004BA01;
constexpr HRESULT kEndedByObjectKey = 0x0004BA08;

AcEdInputPointManager* CurrentInputPointManager() {
  AcApDocument* document = acDocManager ? acDocManager->curDocument() : nullptr;
  return document ? document->inputPointManager() : nullptr;
}

int IndexOfId(const KvsArray<std::int32_t>& ids, std::int32_t id) {
  for (int i = 0; i < ids.GetSize(); ++i)
    if (ids[i] == id) return i;
  return -1;
}

}  // namespace

HRESULT CUniEntityMonitor::GetEntity(const WCHAR* prompt, DWORD filter, EM_Entity& result) {
  m_commandDepthAtStart = gEventsCaller.CommandDepth();
  if (gEntityMonitorNesting >= kMaxNesting) return E_FAIL;
  BuildPrompt(m_prompt, m_keywordList, prompt ? prompt : u"", m_directionKeywordsOn);
  m_filter = filter ? filter : kAllKinds;
  m_lastKeywordId = -1;
  m_keywordText.Empty();

  const bool directions = m_directionKeywordsOn && !m_directionKeywordList.IsEmpty();
  PassInput input;
  int status = kStatusCancel;
  for (;;) {
    ACHAR buffer[2049] = {};
    RunAcquisition(result, input, buffer);
    status = input.status;
    if (status >= 1) {
      const int k = status - 1;
      const int c = m_globalKeywords.GetSize();
      if (k == c) {  // CANCEL
        status = kStatusCancel;
        break;
      }
      if (directions && k > c && k - c <= 4) {
        HandleDirectionKeyword(k - c, input.hasBase);
        continue;
      }
      if (k < 0 || k >= c) {
        status = kStatusCancel;
        break;
      }
      m_keywordText = m_globalKeywords[k];
      m_lastKeywordId = m_keywordIds[k];
      if (NotifyKeyword(m_lastKeywordId)) continue;
      status = kStatusOther;
      break;
    }
    if (status == kStatusNull) {
      if (m_keyAccepted) break;
      const int index = IndexOfId(m_keywordIds, m_defaultKeywordId);
      if (m_defaultKeywordId == -1 || index < 0) break;
      m_lastKeywordId = m_defaultKeywordId;
      m_keywordText = m_globalKeywords[index];
      if (NotifyKeyword(m_lastKeywordId)) continue;
      status = kStatusOther;
      break;
    }
    if (status == kStatusNormal) {
      if (HandleNormal(input, buffer)) break;
      status = kStatusOther;  // a real number typed under 0x200
    }
    if (status == kStatusOther) {
      if (NotifyKeyword(-1)) continue;
      break;
    }
    break;  // cancel and every other status
  }
  m_lastInput = input;
  return FinishInput(status, result);
}

void CUniEntityMonitor::RunAcquisition(const EM_Entity& result, PassInput& input, ACHAR (&buffer)[2049]) {
  // a. Controls, cursor and keywords of the jig; the layout's viewports for the hover.
  int controls = AcEdJig::kAccept3dCoordinates;
  if (!(m_inputFlags & kRefuseEmpty)) controls |= AcEdJig::kNullResponseAccepted;
  if (m_inputFlags & kRefuseZero) controls |= AcEdJig::kNoZeroResponseAccepted;
  if (m_inputFlags & kRefuseNegative) controls |= AcEdJig::kNoNegativeResponseAccepted;
  if (m_inputFlags & kAcceptAnyWord) controls |= AcEdJig::kAcceptOtherInputString;
  m_jig.setUserInputControls(static_cast<AcEdJig::UserInputControls>(controls));
  m_jig.setSpecialCursorType((m_inputFlags & kRubberBand) ? AcEdJig::kRubberBand : AcEdJig::kCrosshair);
  m_jig.setKeywordList(m_keywordList.GetString());
  CollectLayoutViewports();

  // b, c. Snaps, the input point manager and the module's hooks and stack.
  PassSnaps snaps;
  SetUpPassSnaps(snaps);
  BeginPass();
  // g. The pass ends and the snaps come back however this function is left: a monitor left installed
  // would be called by the next hover after it is freed.
  struct PassEnd {
    CUniEntityMonitor& monitor;
    const PassSnaps& snaps;
    ~PassEnd() {
      monitor.EndPass();
      RestorePassSnaps(snaps);
    }
  } passEnd{*this, snaps};
  // d.
  m_jig.setDispPrompt(m_prompt.GetString());

  // e. The acquisitions. A thrown acquisition counts as a cancel, so no earlier status is run again.
  input = PassInput();
  input.hasBase = result.geometry.geometryType() == KvsEntityGeometry::kPoint ||
                  result.geometry.geometryType() == KvsEntityGeometry::kPoint2;
  input.distance = input.hasBase && (m_inputFlags & kAcquireDistance);
  input.angle = input.hasBase && !input.distance && (m_inputFlags & kAcquireAngle);
  input.base = result.geometry.point();
  const WCHAR* acquisition = u"acquirePoint";
  resbuf savedLast{};
  const bool lastSaved = input.hasBase && acedGetVar(u"LASTPOINT", &savedLast) == RTNORM;
  try {
    AcGePoint3d point;
    AcEdJig::DragStatus status = AcEdJig::kCancel;
    if (input.hasBase) {
      m_pointFilter.SetBasePoint(input.base);
      resbuf base{};
      base.restype = RT3DPOINT;
      base.resval.rpoint[0] = input.base.x;
      base.resval.rpoint[1] = input.base.y;
      base.resval.rpoint[2] = input.base.z;
      // The platform's base point: the jig takes it as given, a refusal only leaves LASTPOINT.
      LOGERRIF(acedSetVar(u"LASTPOINT", &base) != RTNORM, E_FAIL);
      const AcGePoint3d hostBase(input.base.x, input.base.y, input.base.z);
      if (input.distance) {
        acquisition = u"acquireDist";
        status = m_jig.acquireDist(input.value, hostBase);
      } else if (input.angle) {
        acquisition = u"acquireAngle";
        status = m_jig.acquireAngle(input.value, hostBase);
      } else {
        status = m_jig.acquirePoint(point, hostBase);
      }
    } else {
      status = m_jig.acquirePoint(point);
    }
    input.status = status;
    input.point = KvGePoint3d(point.x, point.y, point.z);
    if (lastSaved) (void)acedSetVar(u"LASTPOINT", &savedLast);  // the host's own, back
    acquisition = u"acquireString";
    m_jig.acquireString(buffer);
  } catch (...) {
    KvsStringW text(u"CUniEntityMonitor::GetEntity::jig.");
    text += acquisition;
    text += u"() failed";
    TraceToDebugMonitorW(text.GetString(), KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, __LINE__);
    input.status = kStatusCancel;
    if (lastSaved) (void)acedSetVar(u"LASTPOINT", &savedLast);  // the host's own, back
  }
  if (input.hasBase) m_pointFilter.ClearBasePoint();
  if (!input.hasBase && input.status == kStatusNormal && (m_inputFlags & kAcceptAnyWord) &&
      KvsStringW(buffer).IsReal()) {
    input.status = kStatusOther;
    bool flag = false;
    try {
      if (m_pSink) m_pSink->OnEntity(&m_previous, &flag);
    } catch (...) {
      // As a thrown acquisition: the input is cancelled.
      TraceToDebugMonitorW(u"CUniEntityMonitor::GetEntity: the sink's OnEntity failed", KVS_CATEGORY_TRACE,
                           KVS_COLOUR_ERROR, __FILE__, __LINE__);
      input.status = kStatusCancel;
    }
  }

  // f. A keyword picked from the context menu is known by its displayed text.
  if (!gCapturedMenuText.IsEmpty()) {
    m_keywordText = gCapturedMenuText;
  } else {
    m_keywordText.Empty();
    for (const ACHAR* at = buffer; *at; ++at)
      if (*at != u'\n') m_keywordText += *at;
  }
}

void CUniEntityMonitor::BeginPass() {
  IKvPainter::enterManualDraw(GetHostDocWindow());
  if (AcEdInputPointManager* manager = CurrentInputPointManager()) {
    manager->addPointMonitor(this);
    manager->registerPointFilter(&m_pointFilter);
    manager->turnOnForcedPick();
  }
  m_pointSnapped = false;
  ++gEntityMonitorNesting;
  InstallEntityMonitorHook(WH_MSGFILTER);
  InstallEntityMonitorHook(WH_KEYBOARD);
  gCapturedMenuText.Empty();
  gCapturedDynamicInputText.Empty();
  m_state = 1;
  gActiveMonitors.push_back(KvActiveMonitor{static_cast<IEntityMonitor*>(this), false, nullptr});
  m_passOpen = true;
  m_keyAccepted = false;
}

void CUniEntityMonitor::EndPass() {
  m_passOpen = false;
  // Its own entry: the top one unless a nested monitor left its own behind.
  const auto own = std::find_if(
      gActiveMonitors.rbegin(), gActiveMonitors.rend(),
      [this](const KvActiveMonitor& m) { return m.monitor == static_cast<IEntityMonitor*>(this); });
  if (own != gActiveMonitors.rend()) gActiveMonitors.erase(std::next(own).base());
  m_state = 0;
  if (--gEntityMonitorNesting < 1) {
    gEntityMonitorNesting = 0;
    RemoveEntityMonitorHook(WH_MSGFILTER);
    RemoveEntityMonitorHook(WH_KEYBOARD);
  }
  if (AcEdInputPointManager* manager = CurrentInputPointManager()) {
    manager->turnOffForcedPick();
    if (manager->currentPointFilter()) manager->revokePointFilter();
    manager->removePointMonitor(this);
  }
  IKvPainter::exitManualDraw(GetHostDocWindow());
  if (gpKvGraphicsContainerManager) {
    gpKvGraphicsContainerManager->RemoveItem(m_hoverItemId);
    m_hoverItemId = 0;
    if (!(m_hoveredObject && m_hoveredObject->KeepsDisplay())) {
      gpKvGraphicsContainerManager->RemoveItem(m_objectItemId);
      m_objectItemId = 0;
    }
  }
  m_pointFilter.SetMode(CUniInputPointFilter::kFree);
}

bool CUniEntityMonitor::HandleNormal(const PassInput& input, const ACHAR* buffer) {
  const bool threeD = (m_options.mode & EM_MODE_3D) != 0;
  bool moved = false;
  if (!input.distance && !input.angle) {
    KvGePoint3d point = input.point;
    if (!threeD) point.z = 0.0;
    const bool typed = buffer[0] != 0 && !(buffer[0] == u'\n' && buffer[1] == 0);
    const bool candidates = (m_options.mode & (EM_MODE_3D | EM_MODE_CANDIDATES)) ==
                            (EM_MODE_3D | EM_MODE_CANDIDATES);
    if (!m_pointSnapped && point.distanceTo(m_current.point) > kMoveTolerance && (!candidates || typed)) {
      m_current.point = point;
      m_current.rawPoint = point;
      moved = true;
    }
  } else if (std::fabs(input.value - m_current.value) > kMoveTolerance) {
    const KvGePoint3d& base = input.base;
    KvGePoint3d point;
    if (input.distance)
      point = KvGePoint3d(base.x + input.value, base.y, threeD ? base.z : 0.0);
    else
      point = KvPointAtAngle(base, input.value, 1000.0);
    m_current.point = point;
    m_current.rawPoint = point;
    m_current.value = input.value;
    moved = true;
  }
  if (moved) {
    m_current.id.setNull();
    m_current.topId.setNull();
    m_current.reference.purge();
    m_current.geometry.setNull();
    m_current.kind = KvsEntityGeometry::kNull;
    bool flag = false;
    if (m_pSink) m_pSink->OnEntity(&m_current, &flag);
  }
  return !((m_inputFlags & kRealIsOther) && m_keywordText.IsReal());
}

void CUniEntityMonitor::HandleDirectionKeyword(int direction, bool hasBase) {
  if (direction == 1) {
    m_pointFilter.SetMode(CUniInputPointFilter::kFree);
    return;
  }
  if (direction >= 3 && !hasBase) {
    acutPrintf(u"%s", LoadModuleString(kvs::gate::IDS_UNAVAILABLE).GetString());
    return;
  }
  PickDirectionLine(direction);
}

void CUniEntityMonitor::PickDirectionLine(int direction) {
  if (!gpKvContext) return;
  IEntityMonitor* lineMonitor = gpKvContext->GetEntityMonitor();
  if (!lineMonitor) return;
  EM_Entity line;
  const KvsStringW prompt(LoadModuleString(kvs::gate::IDS_SPECIFY_LINE).GetString());
  if (lineMonitor->PickEntity(prompt.GetString(), KvsEntityGeometry::kLine, line, 0, nullptr) == S_OK &&
      line.geometry.geometryType() == KvsEntityGeometry::kLine) {
    const KvGePoint3d start = line.geometry.line().startPoint();
    const KvGePoint3d end = line.geometry.line().endPoint();
    m_pointFilter.SetMode(direction - 1, &start, &end);
  }
  lineMonitor->Release();
}

HRESULT CUniEntityMonitor::FinishInput(int status, EM_Entity& result) {
  // 4. The record, its value and geometry, and the filter check.
  result = m_current;
  if (m_lastInput.distance || m_lastInput.angle) result.value = m_lastInput.value;
  const std::int32_t kind = m_current.geometry.geometryType();
  if (kind != KvsEntityGeometry::kNull && m_filter != 1) {
    result.geometry = m_current.geometry;
  } else {
    result.geometry = KvsEntityGeometry(m_current.point);
  }
  result.kind = result.geometry.geometryType();
  if (status != kStatusOther && m_filter != 1) {
    const std::int32_t resultKind = result.geometry.geometryType();
    const bool piece = (m_filter & kPolylinePieces) &&
                       (resultKind == KvsEntityGeometry::kLine || resultKind == KvsEntityGeometry::kCircArc);
    if (!(static_cast<DWORD>(resultKind) & m_filter) && !piece) status = kStatusCancel;
  }
  // 5.
  if (!(m_inputFlags & kKeepKeywordSetup)) ClearKeywordSetup();
  // 6.
  switch (status) {
    case kStatusOther:
      result.geometry.setNull();
      result.kind = KvsEntityGeometry::kNull;
      return kEndedByOtherInput;
    case kStatusNull:
      if (m_keyAccepted) {
        m_keyAccepted = false;
        return kEndedByObjectKey;
      }
      return S_FALSE;
    case kStatusNormal:
      return S_OK;
    default:
      result.geometry.setNull();
      result.kind = KvsEntityGeometry::kNull;
      return E_FAIL;
  }
}
