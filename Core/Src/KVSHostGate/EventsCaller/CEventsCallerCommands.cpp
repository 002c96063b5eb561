// The event bridge's command tracking: every command's start and end, and the system variables it
// follows.
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/FlagScope.h"

#include "Commands/CKvCommandRegistry.h"
#include "ConstructionLine/ConstructionLineRows.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/BridgeCommands.h"
#include "EventsCaller/DeepCloneState.h"
#include "EventsCaller/SuperMonitor.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "IGate/CKvNativeGate.h"
#include "IGate/GateFlags.h"
#include "Managers/CKvsTransactionManager.h"
#include "PropManager2/PropertyCaches.h"
#include "ScaleDlg/ScaleDisplay.h"

#include <KVSGeometry.h>
#include <KvsDebug.h>
#include <KvsHostState.h>
#include <KT/KT.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/NativeEventsDispatcher.h>

#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>

#include <cmath>
#include <string>

namespace {

constexpr const char* kTraceSource = "KVSHostGate";
// Object manager modes: closing a drawing or working on blocks, undo and redo running, no command.
constexpr DWORD kModeBlocks = 8192;
constexpr DWORD kModeUndoRedo = 16;
constexpr DWORD kModeNone = 0;
// Mode bits tested: a deep clone is tracked; the platform hears of selections and command ends.
constexpr DWORD kModeDeepClone = 0x100;
constexpr DWORD kModeSelectionEvents = 0x200;
// Dispatcher event codes: a selection begins or an ordinary command ended; the colour theme changed.
constexpr std::int32_t kEventSelection = 9;
constexpr std::int32_t kEventColourTheme = 30;
// Two hatch values differ when further apart than this.
constexpr double kHatchTolerance = 0.0001;

CKvNativeGate* NativeGate() { return dynamic_cast<CKvNativeGate*>(gpKvNativeGate); }
AcDbDatabase* WorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }
bool Same(const WCHAR* a, const WCHAR* b) { return lstrcmpiW(a, b) == 0; }

// A real system variable of a database; false when it cannot be read.
bool ReadRealVariable(AcDbDatabase* database, const ACHAR* name, double& number) {
  WorkingDatabaseGuard guard(database);
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM || value.restype != RTREAL) return false;
  number = value.resval.rreal;
  return true;
}

// The document's stored hatch value follows the drawing's variable, per unit of drawing scale.
void FollowHatchVariable(CKvDocument* document, const ACHAR* name, double& stored) {
  const double scale = gpKvStyleManager ? gpKvStyleManager->GetCurrentScale(true) : 1.0;
  // A scale that is not a positive number gives no value to store.
  if (!(scale > 0.0) || !std::isfinite(scale)) return;
  double number = 0.0;
  if (!ReadRealVariable(document->database(), name, number)) return;
  const double value = number / scale;
  if (EQU(value, stored, kHatchTolerance)) return;
  stored = value;
  document->markDataChanged();
}

}  // namespace

void CEventsCaller::commandWillStart(const ACHAR* command) {
  const WCHAR* raw = command ? command : u"";
  if (gbVerbose) {
    const std::u16string text = std::u16string(u"commandWillStart \"") + raw + u"\"";
    TraceToDebugMonitorW(text.c_str(), KVS_CATEGORY_TRACE, KVS_COLOUR_LOG_RECORD, kTraceSource, __LINE__);
  }
  if (gpKvObjManager && (Same(raw, u"CLOSE") || Same(raw, u"QUIT"))) gpKvObjManager->SetMode(kModeBlocks);
  m_strCommand = NormaliseCommandName(raw);
  // One entry per running command; with none running, entries of commands whose end never came go.
  if (m_nCommandDepth == 0) m_runningCommands.clear();
  m_runningCommands.push_back({m_strCommand, gbDimCommand, gbMLeaderCommand});

  // Undo recording off for a platform command that asks for it; the drawing is remembered, so that its
  // recording comes back even when the command ends in another one.
  const kvsCmd* record = gpKvCommandRegistry ? gpKvCommandRegistry->FindCommand(nullptr, true) : nullptr;
  AcDbDatabase* working = WorkingDatabase();
  if (record && (record->m_dwFlags & KVS_CMD_UNDO_OFF) && working && working->undoRecording()) {
    m_strUndoOffCommand = m_strCommand;
    gpUndoOffDatabase = working;
    working->disableUndoRecording(true);
  }

  ClearPropertyCaches();
  m_pendingUpdates.RemoveAll();

  // Undo and redo run outside the command count and are not told to the platform.
  if (KindOfCommand(m_strCommand) != CommandKind::kOrdinary) {
    if (gpKvObjManager) {
      m_runningCommands.back().modeBeforeUndo = gpKvObjManager->GetMode();
      gpKvObjManager->SetMode(kModeUndoRedo);
    }
    return;
  }
  DWORD mode = 0;
  if (gpKvObjManager && CommandStartMode(m_strCommand, mode)) gpKvObjManager->SetMode(mode);

  gbDimCommand = IsDimensionCommand(raw);
  gbMLeaderCommand = Same(raw, u"mleader");
  m_runningCommands.back().dim = gbDimCommand;
  m_runningCommands.back().mleader = gbMLeaderCommand;
  ArmSuperMonitor(false);
  if (m_nCommandDepth++ == 0)
    if (CKvNativeGate* gate = NativeGate()) gate->m_strCommand = raw;
  gbCacheStdProperties = KtGetProfileInt(u"Gate", u"CacheStdProperties", 0) != 0;
  if (m_pDispatcher) m_pDispatcher->OnCommand(m_strCommand, 1);
}

void CEventsCaller::OnCommandEnd(const ACHAR* command) {
  const WCHAR* raw = command ? command : u"";
  if (gpKvObjManager && (gpKvObjManager->GetMode() & kModeDeepClone)) gDeepCloneState.End();

  const CString name = NormaliseCommandName(raw);
  const CommandKind kind = KindOfCommand(name);
  if (Same(name, u"MSPACE") || Same(name, u"PSPACE")) ScalePaneLayoutSwitched(u"", AcDbObjectId::kNull);
  // The work set is read again from the long transaction when next asked.
  if (Same(name, u"refset"))
    if (CKvNativeGate* gate = NativeGate()) gate->EmptyWorkSet(WorkingDatabase());

  if (kind != CommandKind::kOrdinary) {
    if (m_pDispatcher) {
      if (kind == CommandKind::kUndo)
        m_pDispatcher->OnUndo();
      else
        m_pDispatcher->OnRedo();
    }
    // The undone changes are the host's; nothing of the platform is written back.
    m_pendingUpdates.RemoveAll();
    UpdateScaleDisplay(m_selection);
    if (gpKvObjManager) gpKvObjManager->OnGripTrigger();
  } else {
    ApplyPendingUpdates();
    FinishConstructionCircle(name, 0);
    if (m_pDispatcher && gpKvObjManager && (gpKvObjManager->GetMode() & kModeSelectionEvents))
      m_pDispatcher->OnEvent(kEventSelection, nullptr, nullptr);
    if (m_pDispatcher) m_pDispatcher->OnCommand(name, 0);
    if (IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(WorkingDatabase(), true))
      if (CKvDocument* impl = AsDocument(document.p)) impl->WriteDocData();
  }

  CEntCvt::ForgetLinetypeCodes();
  if (kind != CommandKind::kOrdinary && m_nCommandDepth > 0) {
    // An undo inside a command gives that command its mode back: it still runs, and mode 16 would keep
    // the platform's changes from the host until it ends.
    if (gpKvObjManager && !m_runningCommands.empty() && m_runningCommands.back().modeBeforeUndo)
      gpKvObjManager->SetMode(*m_runningCommands.back().modeBeforeUndo);
  } else if (m_nCommandDepth < 2) {
    if (gpKvObjManager) gpKvObjManager->SetMode(kModeNone);
    m_selectionKept.RemoveAll();
  }
  acedGrText(-3, u"", 0);

  // Undo and redo never raised the count, so their end does not lower it: one run inside a command
  // (UNDO Begin/End, a script line) leaves that command running, and ends outermost only when no
  // ordinary command runs.
  const bool ordinary = kind == CommandKind::kOrdinary;
  const bool outermost = ordinary ? m_nCommandDepth <= 1 : m_nCommandDepth == 0;
  if (ordinary && m_nCommandDepth > 0) --m_nCommandDepth;
  if (outermost) {
    // Slot 49 empties the command's property page by the command's name, which goes only afterwards.
    if (gpKvNativeGate) gpKvNativeGate->FillCommandProperties(nullptr);
    if (CKvNativeGate* gate = NativeGate()) gate->m_strCommand.Empty();
    if (gpGateTransManager) gpGateTransManager->EndAll();
  }

  RefreshPickfirstRecord();
  // Dimensions and multileaders made while a command runs inside another are the outer command's: its
  // end gives them their defaults under its own flags.
  if (ordinary && m_nCommandDepth == 0) {
    ArmSuperMonitor(true);
    ApplyNewDimensionDefaults();
    ApplyNewMLeaderScale();
  }

  RestoreOuterCommand();
  if (gpKvCommandRegistry) gpKvCommandRegistry->ClearCancel();
  if (!m_strUndoOffCommand.IsEmpty() && name == m_strUndoOffCommand) {
    m_strUndoOffCommand.Empty();
    if (gpUndoOffDatabase) gpUndoOffDatabase->disableUndoRecording(false);
    gpUndoOffDatabase = nullptr;
  }
  if (Same(raw, u"mvregen") && acDocManager)
    acDocManager->sendStringToExecute(acDocManager->curDocument(), u"_regen ", false, false, true);
}

// A nested command (a transparent 'ZOOM inside DIMLINEAR) gives the outer one its recorded name and its
// flags back; after the outermost the flags are cleared and the name stays as the last command's.
void CEventsCaller::RestoreOuterCommand() {
  if (!m_runningCommands.empty()) m_runningCommands.pop_back();
  if (m_runningCommands.empty()) {
    gbMLeaderCommand = false;
    gbDimCommand = false;
    return;
  }
  const RunningCommand& outer = m_runningCommands.back();
  m_strCommand = outer.name;
  gbDimCommand = outer.dim;
  gbMLeaderCommand = outer.mleader;
}

void CEventsCaller::sysVarChanged(const ACHAR* name, bool success) {
  if (gbInSysVarChanged || !success || !name) return;
  if (Same(name, u"COLORTHEME")) {
    if (m_pDispatcher) m_pDispatcher->OnEvent(kEventColourTheme, nullptr, nullptr);
    return;
  }
  if (Same(name, u"CVPORT")) {
    FlagScope inside(gbInSysVarChanged);
    if (gpKvGraphicsContainerManager) gpKvGraphicsContainerManager->ResetCurrentDocument();
    return;
  }
  const bool hatchScale = Same(name, u"HPSCALE");
  if (!hatchScale && !Same(name, u"HPSPACE")) return;
  IKvDocumentPtr current = gKvDocManager.GetCurrentDocument();
  CKvDocument* document = AsDocument(current.p);
  if (!document || !document->database()) return;
  FlagScope inside(gbInSysVarChanged);
  if (hatchScale)
    FollowHatchVariable(document, u"HPSCALE", document->m_dHatchScale);
  else
    FollowHatchVariable(document, u"HPSPACE", document->m_dHatchSpace);
}
