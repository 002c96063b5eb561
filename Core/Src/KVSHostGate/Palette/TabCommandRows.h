// The tab manager's commands: "Tabs" (also run as "Browser" or "Manager") and "Tabs2". Wiring rows
// until the tab commands supply their bodies; the defaults only report the call to the debugger output.
#pragma once

#include "KVSHostGate/WiringRow.h"

extern WiringRow<void(void* argument)> TabsCommand;
extern WiringRow<void(void* argument)> Tabs2Command;

// The fixed entry points the command table keeps; each calls its row's current body.
void KvTabsCommand(void* argument);
void KvTabs2Command(void* argument);
