// The event bridge attached to and detached from the drawings open when the module loads and unloads.
#include "EventsCaller/CEventsCaller.h"

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "Documents/DocumentStreams.h"
#include "EventsCaller/EventBridgeRows.h"
#include "Managers/UndoRecordingGuard.h"

#include <KvsDebug.h>
#include <Windows/Kernel.h>

#include <Host/AcAp.h>
#include <Host/AcEdSelection.h>

#include <algorithm>
#include <memory>

namespace {

// The flags the bridge's selection filter is registered with.
constexpr int kSelectionFilterFlags = 15;

// A drawing never saved has a bare file name ("Drawing2.dwg"); a saved one has a folder, written with
// either separator.
bool IsNeverSaved(const ACHAR* fileName) {
  if (!fileName) return true;
  for (const ACHAR* c = fileName; *c; ++c)
    if (*c == u'\\' || *c == u'/') return false;
  return true;
}

}  // namespace

// Registers the module's applications in the working drawing, then binds every open drawing to its
// platform document and attaches the bridge's per-drawing reactors to it.
void AttachBridgeToOpenDocuments() {
  if (AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase()) {
    RegisterAppName(working, u"KVS_DIM1");
    RegisterAppName(working, kKvsXdataApp);
  }
  AcApDocManager* manager = acDocManager;
  std::unique_ptr<AcApDocumentIterator> pDI(manager ? manager->newAcApDocumentIterator() : nullptr);
  RETERRIF3VOID(!pDI, E_FAIL);
  const KvWriteDocumentVersionFn writeVersion = KvFindWriteDocumentVersion();
  for (; !pDI->done(); pDI->step()) {
    AcApDocument* pDoc = pDI->document();
    CONTINUEERRIF(!pDoc || !pDoc->database(), E_FAIL);
    AcDbDatabase* database = pDoc->database();
    IKvDocumentPtr pKvDoc = gKvDocManager.GetOrCreateDocument(database, true);
    CONTINUEERRIF(!pKvDoc, E_FAIL);
    UndoRecordingGuard undoOff(database);
    if (IsNeverSaved(pDoc->fileName()))
      if (CKvDocument* document = AsDocument(pKvDoc.p)) document->cleanCustomData();
    if (writeVersion) writeVersion(pKvDoc);
    addSSgetFilterInputContextReactor(pDoc, &gEventsCaller, kSelectionFilterFlags);
    gEventsCaller.AttachToDatabase(database);
  }
}

namespace {

// Takes the bridge's selection filter and per-drawing reactors off every open drawing.
void DetachFromOpenDocuments() {
  AcApDocManager* manager = acDocManager;
  std::unique_ptr<AcApDocumentIterator> pDI(manager ? manager->newAcApDocumentIterator() : nullptr);
  RETERRIF3VOID(!pDI, E_FAIL);
  for (; !pDI->done(); pDI->step()) {
    AcApDocument* pDoc = pDI->document();
    CONTINUEERRIF(!pDoc, E_FAIL);
    removeSSgetFilterInputContextReactor(pDoc, &gEventsCaller);
    AcDbDatabase* pBase = pDoc->database();
    CONTINUEERRIF(!pBase, E_FAIL);
    gEventsCaller.DetachFromDatabase(pBase);
  }
}

}  // namespace

// Takes the bridge's selection filter and per-drawing reactors off every open drawing, then off every
// other database it is still attached to. The platform documents the attach made run this module's
// code, so they are dropped too: a platform that never started (and so never stopped) would otherwise
// keep them past the unload.
void DetachBridgeFromOpenDocuments() {
  gKvDocManager.DropAllDocuments();
  DetachFromOpenDocuments();
  gEventsCaller.DetachFromAllDatabases();
}

void CEventsCaller::AttachToDatabase(AcDbDatabase* database) {
  if (!database) return;
  database->addReactor(this);
  if (AcDbTransactionManager* transactions = database->transactionManager()) transactions->addReactor(this);
  if (std::find(m_attachedDbs.begin(), m_attachedDbs.end(), database) == m_attachedDbs.end())
    m_attachedDbs.push_back(database);
}

void CEventsCaller::DetachFromDatabase(AcDbDatabase* database) {
  if (!database) return;
  database->removeReactor(this);
  if (AcDbTransactionManager* transactions = database->transactionManager())
    transactions->removeReactor(this);
  m_attachedDbs.erase(std::remove(m_attachedDbs.begin(), m_attachedDbs.end(), database), m_attachedDbs.end());
}

void CEventsCaller::DetachFromAllDatabases() {
  while (!m_attachedDbs.empty()) DetachFromDatabase(m_attachedDbs.front());
}
