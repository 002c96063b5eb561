// The tab manager's document-manager reactor.
#include "Palette/AcApTabManagerReactor.h"

#include "Documents/CKvDocumentManager.h"
#include "Palette/CAcadTabManager.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>

void AcApTabManagerReactor::Add() {
  if (m_added || !acDocManager) return;
  acDocManager->addReactor(this);
  m_added = true;
}

void AcApTabManagerReactor::Remove() {
  if (!m_added) return;
  m_added = false;
  if (acDocManager) acDocManager->removeReactor(this);
}

void AcApTabManagerReactor::documentCreated(AcApDocument*) { gAcadTabManager.EnableTabWindows(true); }

void AcApTabManagerReactor::documentToBeDestroyed(AcApDocument*) {}

void AcApTabManagerReactor::documentDestroyed(const ACHAR*) {
  if (!gpKvDocManager) return;
  KvsArray<IKvDocumentPtr> documents;
  if (FAILED(gpKvDocManager->GetDocuments(documents)) || documents.GetSize() != 0) return;
  m_lastId.setNull();
  gAcadTabManager.EnableTabWindows(false);
  gAcadTabManager.NotifyTabWindows(KVS_TAB_NOTIFY_DOCUMENT_DEACTIVATED, nullptr, 0);
}

void AcApTabManagerReactor::documentActivated(AcApDocument* document) {
  MObjPtr<IKvObject> previous;
  if (gpKvObjManager && !m_lastId.isNull()) {
    IKvObject* found = nullptr;
    if (SUCCEEDED(gpKvObjManager->GetObjectByID(m_lastId, &found))) previous.Attach(found);
  }
  IKvDocumentPtr next;
  if (document && document->database()) next = gKvDocManager.GetOrCreateDocument(document->database(), true);
  const kvsWorkID nextId = next ? next->getWorkID() : kvsWorkID();
  if (nextId == m_lastId) return;
  m_lastId = nextId;
  gAcadTabManager.NotifyTabWindows(KVS_TAB_NOTIFY_DOCUMENT_DEACTIVATED, static_cast<IKvObject*>(previous.p), 0);
  gAcadTabManager.NotifyTabWindows(KVS_TAB_NOTIFY_DOCUMENT_ACTIVATED,
                                   next ? static_cast<IKvObject*>(next.p) : nullptr, 0);
  if (next) gAcadTabManager.EnableTabWindows(true);
}
