// The event bridge's editor handlers: commands, modeless operations, saving, quitting, system variables,
// and its selection filter.
#include "EventsCaller/CEventsCaller.h"

#include "EventsCaller/BridgeCommands.h"

void CEventsCaller::beginSSGet(const ACHAR*, int, int&, AcEdSelectionSetService&) {}
void CEventsCaller::endSSGet(Acad::PromptStatus, int, AcEdSelectionSetService&, const AcDbObjectIdArray&) {}
void CEventsCaller::endEntsel(Acad::PromptStatus, const AcDbObjectId&, const AcGePoint3d&,
                              AcEdSelectionSetService&) {}
void CEventsCaller::ssgetAddFilter(int, AcEdSelectionSetService&, const AcDbObjectIdArray&,
                                   const AcDbObjectIdArray&) {}
void CEventsCaller::ssgetRemoveFilter(int, AcEdSelectionSetService&, const AcDbObjectIdArray&,
                                      const AcDbObjectIdArray&, AcDbIntArray&, AcArray<AcDbIntArray>&) {}

void CEventsCaller::commandWillStart(const ACHAR* command) { BridgeCommandWillStart(command); }
void CEventsCaller::commandEnded(const ACHAR* command) { OnCommandEnd(command); }
void CEventsCaller::commandCancelled(const ACHAR* command) { OnCommandEnd(command); }
void CEventsCaller::commandFailed(const ACHAR* command) { OnCommandEnd(command); }
void CEventsCaller::OnCommandEnd(const ACHAR*) { BridgeCommandStopped(); }
void CEventsCaller::modelessOperationWillStart(const ACHAR* contextString) { commandWillStart(contextString); }
void CEventsCaller::modelessOperationEnded(const ACHAR* contextString) { commandEnded(contextString); }
void CEventsCaller::beginSave(AcDbDatabase*, const ACHAR*) {}
void CEventsCaller::saveComplete(AcDbDatabase*, const ACHAR*) {}
void CEventsCaller::abortSave(AcDbDatabase*) {}
void CEventsCaller::beginQuit() {}
void CEventsCaller::quitAborted() {}
void CEventsCaller::quitWillStart() {}
void CEventsCaller::sysVarChanged(const ACHAR*, bool) {}
void CEventsCaller::pickfirstModified() {}
