// What the platform's start and stop reach of the module's palette and status-bar pieces: the standard
// property tables, the scale pane, the "Scale" command and the tab manager's saved layout. Wiring rows
// until the palette component supplies them; every default does nothing.
#pragma once

#include "KVSHostGate/WiringRow.h"

// Builds the standard property tables.
extern WiringRow<void()> BuildStdPropertyTables;
// The scale pane joins the host's status bar; leaves it.
extern WiringRow<void()> AddScalePane;
extern WiringRow<void()> RemoveScalePane;
// The handler of the command "Scale": shows the scale bar.
extern WiringRow<void(void* argument)> ScaleCommand;
// The fixed entry point the platform keeps for "Scale"; calls the row's current body.
void KvScaleCommand(void* argument);
// The tab manager saves its layout and stops being a document-manager reactor.
extern WiringRow<void()> SaveTabManager;
