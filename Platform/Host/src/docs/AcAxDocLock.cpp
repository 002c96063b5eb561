// The scoped document lock: locks a database's document for write and unlocks it when destroyed.
#include <Host/AcAp.h>

#include "docs/DocumentList.h"
#include "module/HostReset.h"

using kvs::standin::host::DocumentList;

// Both constructors go through Lock, which records the status and keeps the document only if
// locking succeeded, so the destructor unlocks only what was locked.
AcAxDocLock::AcAxDocLock(AcDbDatabase* database) {
  kvs::standin::host::EnsureReset();
  Lock(DocumentList::Instance().DocumentOf(database));
}

AcAxDocLock::AcAxDocLock(AcApDocument* document) {
  kvs::standin::host::EnsureReset();
  Lock(document);
}

AcAxDocLock::~AcAxDocLock() {
  DocumentList& list = DocumentList::Instance();
  // The document may have closed meanwhile, so the list is asked before unlocking.
  if (m_pDocument && list.IsOpen(m_pDocument)) list.Unlock(m_pDocument);
}

void AcAxDocLock::Lock(AcApDocument* document) {
  if (!document) {
    m_status = Acad::eNoDocument;
    return;
  }
  m_status = DocumentList::Instance().Lock(document, AcAp::kWrite);
  if (m_status == Acad::eOk) m_pDocument = document;
}
