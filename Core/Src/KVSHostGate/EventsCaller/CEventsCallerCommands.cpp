// The event bridge's command tracking: every command's start and end, and the system variables it
// follows.
#include "EventsCaller/CEventsCaller.h"

#include "EventsCaller/BridgeCommands.h"

void CEventsCaller::commandWillStart(const ACHAR* command) { BridgeCommandWillStart(command); }

void CEventsCaller::OnCommandEnd(const ACHAR*) { BridgeCommandStopped(); }

void CEventsCaller::sysVarChanged(const ACHAR*, bool) {}
