// The event bridge's document-manager handlers and the steps of binding a drawing: view limits, the
// association refresh and missing referenced files.
#include "EventsCaller/CEventsCaller.h"

void CEventsCaller::documentCreated(AcApDocument*) {}
void CEventsCaller::documentToBeDestroyed(AcApDocument*) {}
void CEventsCaller::documentDestroyed(const ACHAR*) {}
void CEventsCaller::documentActivated(AcApDocument*) {}
void CEventsCaller::ZoomToViewLimits(AcDbDatabase*) {}
void CEventsCaller::RefreshAssocContainers(AcDbDatabase*) {}
void CEventsCaller::ResolveMissingReferences(AcDbDatabase*) {}
void CEventsCaller::AddAssocRefreshDb(AcDbDatabase* database) {
  if (database) m_assocRefreshDbs.Add(database);
}
