// The document manager: documents, current and active document, locks, activation, execute queues and
// document reactors; and the host's windows.
#include <Host/AcAp.h>

#include "docs/DocumentCommands.h"
#include "docs/DocumentList.h"
#include "module/HostReset.h"

#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <stdexcept>

using kvs::standin::host::DocumentCommands;
using kvs::standin::host::DocumentList;
using kvs::standin::host::EnsureReset;

// Forwards the document manager's interface to two places: DocumentList, which holds the
// documents, locks, reactors and activation switch, and DocumentCommands, which runs the
// operations that fire events. The methods here keep no state of their own. addReactor,
// acDocManagerPtr and the window functions call EnsureReset before touching the list. Some calls
// also pass through the testing faults, script or journal, which can change their outcome or
// record them.
int AcApDocManager::documentCount() const { return DocumentList::Instance().Count(); }

AcApDocument* AcApDocManager::curDocument() const { return DocumentList::Instance().Current(); }

AcApDocument* AcApDocManager::mdiActiveDocument() const { return DocumentList::Instance().Active(); }

AcApDocument* AcApDocManager::document(const AcDbDatabase* database) const {
  return DocumentList::Instance().DocumentOf(database);
}

// The iterator is allocated here and passes to the caller, who deletes it.
AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() const {
  return new AcApDocumentIterator(DocumentList::Instance().Documents());
}

Acad::ErrorStatus AcApDocManager::setCurDocument(AcApDocument* document, AcAp::DocLockMode, bool activate) {
  DocumentList& list = DocumentList::Instance();
  if (!list.IsOpen(document)) return Acad::eInvalidInput;
  // With activation disabled the request is not refused: the document only becomes current and the
  // call returns eOk, whereas activateDocument would answer eNotApplicable.
  if (activate && list.ActivationEnabled()) return DocumentCommands::Activate(document);
  DocumentCommands::MakeCurrent(document);
  return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::activateDocument(AcApDocument* document, bool) {
  // This fault surfaces as a C++ exception, not as an error status, and nothing has been switched
  // by then.
  if (kvs::testing::faults().check("host.activateDocument")) throw std::runtime_error("activateDocument");
  return DocumentCommands::Activate(document);
}

// Only the document and mode count; the command names and the last flag are ignored.
Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* document, AcAp::DocLockMode mode, const ACHAR*,
                                               const ACHAR*, bool) {
  return DocumentList::Instance().Lock(document, mode);
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* document) {
  return DocumentList::Instance().Unlock(document);
}

Acad::ErrorStatus AcApDocManager::appContextOpenDocument(const ACHAR* fileName) {
  if (!fileName || !*fileName) return Acad::eInvalidInput;
  kvs::testing::Script& script = kvs::testing::script();
  // An answer is taken from the script only while testing is active and one is queued. A nonzero
  // answer is returned as the status without opening anything; 0 lets the real open run.
  if (kvs::testing::active() && !script.empty()) {
    const int answer = script.take<kvs::testing::host::OpenDocumentAnswer>().status;
    if (answer != 0) return static_cast<Acad::ErrorStatus>(answer);
  }
  return DocumentCommands::Open(fileName);
}

Acad::ErrorStatus AcApDocManager::appContextNewDocument(const ACHAR* templateName) {
  return DocumentCommands::New(templateName);
}

Acad::ErrorStatus AcApDocManager::appContextCloseDocument(AcApDocument* document) {
  return DocumentCommands::Close(document);
}

Acad::ErrorStatus AcApDocManager::closeDocument(AcApDocument* document) { return DocumentCommands::Close(document); }

Acad::ErrorStatus AcApDocManager::enableDocumentActivation() {
  DocumentList::Instance().SetActivationEnabled(true);
  return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::disableDocumentActivation() {
  // An injected fault leaves activation enabled. A nonzero value is returned as the status, and a
  // plain 0 becomes eInvalidInput so that the call still fails.
  if (auto injected = kvs::testing::faults().check("host.docActivation"))
    return *injected ? static_cast<Acad::ErrorStatus>(*injected) : Acad::eInvalidInput;
  DocumentList::Instance().SetActivationEnabled(false);
  return Acad::eOk;
}

bool AcApDocManager::isDocumentActivationEnabled() const { return DocumentList::Instance().ActivationEnabled(); }

Acad::ErrorStatus AcApDocManager::sendStringToExecute(AcApDocument* document, const ACHAR* text, bool activate,
                                                      bool, bool echoString) {
  DocumentList& list = DocumentList::Instance();
  if (!list.IsOpen(document) || !text) return Acad::eInvalidInput;
  // Activation comes before queueing, so if it fails no text is queued. When activation is
  // disabled the step is skipped and the text is still queued for the document.
  if (activate && list.ActivationEnabled() && list.Active() != document) {
    const Acad::ErrorStatus status = DocumentCommands::Activate(document);
    if (status != Acad::eOk) return status;
  }
  DocumentList::Queue(*document, text, echoString);
  return Acad::eOk;
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) {
  EnsureReset();
  kvs::testing::record("host.reactors", "add", "documentManager");
  DocumentList::Instance().AddReactor(reactor);
}

void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor) {
  kvs::testing::record("host.reactors", "remove", "documentManager");
  DocumentList::Instance().RemoveReactor(reactor);
}

AcApDocManager* acDocManagerPtr() {
  static AcApDocManager manager;
  EnsureReset();
  // Callers must expect null: the manager object always exists, but it is handed out only while
  // the list reports it present.
  return DocumentList::Instance().ManagerPresent() ? &manager : nullptr;
}

HWND adsw_acadMainWnd() {
  EnsureReset();
  return DocumentList::Instance().MainWindow();
}

HWND adsw_acadDocWnd() {
  EnsureReset();
  AcApDocument* active = DocumentList::Instance().Active();
  // Null when no document is active.
  return active ? DocumentList::WindowOf(*active) : nullptr;
}
