// CKvDocumentSwitch: the current document for a scope.
#include "Documents/CKvDocumentSwitch.h"

#include "Documents/CKvDocumentManager.h"

#include <KvTyp/KvTyp.h>

// Remembers the manager's current document, sets another, and has the destructor put the
// remembered one back, so nested guards must end in reverse order.
CKvDocumentSwitch::CKvDocumentSwitch(AcDbDatabase* database) {
  if (!gpKvDocManager) return;
  m_previous = gpKvDocManager->GetCurrentDocument();
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(database, true);
  gpKvDocManager->SetCurrentDocument(document);
}

CKvDocumentSwitch::CKvDocumentSwitch(IKvDocument* document) {
  if (!gpKvDocManager) return;
  m_previous = gpKvDocManager->GetCurrentDocument();
  gpKvDocManager->SetCurrentDocument(document);
}

CKvDocumentSwitch::~CKvDocumentSwitch() {
  // The manager is tested again, since it may have gone during the scope.
  if (gpKvDocManager) gpKvDocManager->SetCurrentDocument(m_previous);
  m_previous.Release();
}
