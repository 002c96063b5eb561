// The tab command rows and their entry points.
#include "Palette/TabCommandRows.h"

#include "Palette/TabCommands.h"

constinit WiringRow<void(void*)> TabsCommand(&ToggleTabSetsCommand);
constinit WiringRow<void(void*)> Tabs2Command(&ManagePaletteCommand);

void KvTabsCommand(void* argument) { TabsCommand(argument); }
void KvTabs2Command(void* argument) { Tabs2Command(argument); }
