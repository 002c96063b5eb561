// The event bridge's editor handlers: the command trace lines, modeless operations, saving, quitting, and
// the selection filter's start and entity pick. Command start and end are in CEventsCallerCommands.cpp, the
// selection tracking in CEventsCallerSelection.cpp.
#include "EventsCaller/CEventsCaller.h"

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/BridgeCommands.h"
#include "IGate/GateFlags.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/NativeEventsDispatcher.h>

#include <string>

namespace {

// The source name the bridge's trace lines carry.
constexpr const char* kTraceSource = "KVSHostGate";
// The mode bit of the object manager under which the platform hears of selections and command ends.
constexpr DWORD kModeSelectionEvents = 0x200;
// The default parameter that asks for proxy graphics to be saved with the drawing.
constexpr std::int32_t kParamSaveProxyGraphics = 1055;

// "<event> \"<command>\"" to the debug monitor while the setting Verbose is on.
void TraceCommandEvent(const char16_t* event, const ACHAR* command, int line) {
  if (!gbVerbose) return;
  std::u16string text(event);
  text += u" \"";
  text += command ? command : u"";
  text += u"\"";
  TraceToDebugMonitorW(text.c_str(), KVS_CATEGORY_TRACE, KVS_COLOUR_LOG_RECORD, kTraceSource, line);
}

}  // namespace

void CEventsCaller::beginSSGet(const ACHAR*, int, int&, AcEdSelectionSetService&) {
  if (m_pDispatcher && gpKvObjManager && (gpKvObjManager->GetMode() & kModeSelectionEvents))
    m_pDispatcher->OnEvent(9, nullptr, nullptr);
}
void CEventsCaller::endEntsel(Acad::PromptStatus, const AcDbObjectId&, const AcGePoint3d& point,
                              AcEdSelectionSetService&) {
  m_pickPoint = point;
}

void CEventsCaller::commandEnded(const ACHAR* command) {
  TraceCommandEvent(u"commandEnded", command, 2352);
  OnCommandEnd(command);
}
void CEventsCaller::commandCancelled(const ACHAR* command) {
  TraceCommandEvent(u"commandCancelled", command, 2361);
  OnCommandEnd(command);
}
void CEventsCaller::commandFailed(const ACHAR* command) {
  TraceCommandEvent(u"commandFailed", command, 2370);
  OnCommandEnd(command);
}
void CEventsCaller::modelessOperationWillStart(const ACHAR* contextString) { commandWillStart(contextString); }
void CEventsCaller::modelessOperationEnded(const ACHAR* contextString) { commandEnded(contextString); }

// The database's changes are not forwarded while it is written; its platform data goes into the file
// first, and the platform hears of the save before the object manager's pending notices are flushed.
void CEventsCaller::beginSave(AcDbDatabase* database, const ACHAR* intendedName) {
  if (database) m_savingDbs.Add(database);
  gbSaving = true;
  if (database && gpKvDefParamManager && gpKvDefParamManager->GetDefParam(kParamSaveProxyGraphics, 0x8000, 0))
    (void)database->setSaveproxygraphics(1);  // a constant
  if (IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(database, true)) {
    if (CKvDocument* impl = AsDocument(document.p)) impl->WriteDocData();
    if (m_pDispatcher) m_pDispatcher->OnBeginSave(document, intendedName);
    document->params();
  }
  if (gpKvObjManager) gpKvObjManager->Flush();
}

void CEventsCaller::saveComplete(AcDbDatabase* database, const ACHAR* actualName) {
  if (IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(database, true))
    if (m_pDispatcher) m_pDispatcher->OnSaveComplete(document, actualName);
  gbSaving = false;
  if (database) m_savingDbs.Remove(database);
}

void CEventsCaller::abortSave(AcDbDatabase* database) {
  gbSaving = false;
  if (database) m_savingDbs.Remove(database);
}

void CEventsCaller::beginQuit() {
  if (m_pDispatcher) m_pDispatcher->OnQuit(0);
}
void CEventsCaller::quitAborted() {
  if (m_pDispatcher) m_pDispatcher->OnQuit(1);
}
void CEventsCaller::quitWillStart() {
  if (m_pDispatcher) m_pDispatcher->OnQuit(2);
}
