// The event bridge's layout, long-transaction, theme and transaction handlers.
#include "EventsCaller/CEventsCaller.h"

void CEventsCaller::layoutToBeRemoved(const ACHAR*, const AcDbObjectId&) {}
void CEventsCaller::beginCheckOut(AcDbLongTransaction&, AcDbObjectIdArray&) {}
void CEventsCaller::endCheckIn(AcDbLongTransaction&) {}
void CEventsCaller::abortLongTransaction(AcDbLongTransaction&) {}
void CEventsCaller::ThemeModified(const CAdUiTheme*, int) {}
void CEventsCaller::transactionAboutToStart(int&, AcTransactionManager*) {}
void CEventsCaller::transactionAboutToEnd(int&, AcTransactionManager*) {}
