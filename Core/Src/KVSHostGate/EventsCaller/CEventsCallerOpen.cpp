// The event bridge's handlers of databases opened, made and destroyed.
#include "EventsCaller/CEventsCaller.h"

void CEventsCaller::dwgFileOpened(AcDbDatabase*, const ACHAR*) {}
void CEventsCaller::databaseConstructed(AcDbDatabase*) { m_pDestroyingDb = nullptr; }
void CEventsCaller::databaseToBeDestroyed(AcDbDatabase* database) { m_pDestroyingDb = database; }
void CEventsCaller::beginDwgOpen(const ACHAR*) {}
void CEventsCaller::endDwgOpen(const ACHAR*, AcDbDatabase*) {}
