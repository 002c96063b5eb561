// The event bridge as database reactor of the open drawings.
#include "EventsCaller/CEventsCaller.h"

void CEventsCaller::objectAppended(const AcDbDatabase*, const AcDbObject*) {}
void CEventsCaller::objectReAppended(const AcDbDatabase*, const AcDbObject*) {}
void CEventsCaller::objectModified(const AcDbDatabase*, const AcDbObject*) {}
void CEventsCaller::objectErased(const AcDbDatabase*, const AcDbObject*, bool) {}
void CEventsCaller::headerSysVarChanged(const AcDbDatabase*, const ACHAR*, bool) {}
