// The tab command rows and their entry points.
#include "Palette/TabCommandRows.h"

#include "Commands/OwnCommands.h"

namespace {

void ReportTabs(void*) { ReportCommandCall(u"Tabs"); }
void ReportTabs2(void*) { ReportCommandCall(u"Tabs2"); }

}  // namespace

constinit WiringRow<void(void*)> TabsCommand(&ReportTabs);
constinit WiringRow<void(void*)> Tabs2Command(&ReportTabs2);

void KvTabsCommand(void* argument) { TabsCommand(argument); }
void KvTabs2Command(void* argument) { Tabs2Command(argument); }
