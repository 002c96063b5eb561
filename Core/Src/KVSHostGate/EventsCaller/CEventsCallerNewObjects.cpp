// The event bridge's work on objects made or changed during a command: the defaults of new dimensions and
// multileaders, and the pending object updates.
#include "EventsCaller/CEventsCaller.h"

void CEventsCaller::ApplyNewDimensionDefaults() {}

void CEventsCaller::ApplyNewMLeaderScale() {}

void CEventsCaller::ApplyPendingUpdates() {}
