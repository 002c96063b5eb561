// The tab manager's commands: "Tabs" (also run as "Browser" or "Manager") and "Tabs2". Wiring rows whose
// bodies are the tab commands (Palette/TabCommands.h); tests replace them for a while.
#pragma once

#include "KVSHostGate/WiringRow.h"

extern WiringRow<void(void* argument)> TabsCommand;
extern WiringRow<void(void* argument)> Tabs2Command;

// The fixed entry points the command table keeps; each calls its row's current body.
void KvTabsCommand(void* argument);
void KvTabs2Command(void* argument);
