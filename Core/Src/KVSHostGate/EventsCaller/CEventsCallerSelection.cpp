// The event bridge's selection tracking: the selection as platform ids, and the selection filters of
// selecting entity monitors.
#include "EventsCaller/CEventsCaller.h"

void CEventsCaller::pickfirstModified() {}

void CEventsCaller::RefreshPickfirstRecord() {}

void CEventsCaller::OnSelectionChanged() {}

void CEventsCaller::endSSGet(Acad::PromptStatus, int, AcEdSelectionSetService&, const AcDbObjectIdArray&) {}

void CEventsCaller::ssgetAddFilter(int, AcEdSelectionSetService&, const AcDbObjectIdArray&,
                                   const AcDbObjectIdArray&) {}

void CEventsCaller::ssgetRemoveFilter(int, AcEdSelectionSetService&, const AcDbObjectIdArray&,
                                      const AcDbObjectIdArray&, AcDbIntArray&, AcArray<AcDbIntArray>&) {}
