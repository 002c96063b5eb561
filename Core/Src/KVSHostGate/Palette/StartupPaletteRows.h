// What the platform's start and stop reach of the module's palette and status-bar pieces: the standard
// property tables, the scale pane, the "Scale" command and the tab manager's shutdown. Wiring rows whose
// defaults are the palette and scale components' bodies; tests replace them for a while.
#pragma once

#include "KVSHostGate/WiringRow.h"

// Builds the standard property tables (default BuildStdPropertyMaps, PropManager2/StdPropertyMaps.h).
extern WiringRow<void()> BuildStdPropertyTables;
// The scale pane joins the host's status bar (CreateScalePanes); leaves it (RemoveScalePanes).
extern WiringRow<void()> AddScalePane;
extern WiringRow<void()> RemoveScalePane;
// The handler of the command "Scale": shows or hides the scale bar (ScaleBarCommand).
extern WiringRow<void(void* argument)> ScaleCommand;
// The fixed entry point the platform keeps for "Scale"; calls the row's current body.
void KvScaleCommand(void* argument);
// The tab manager removes every tab and stops being a document-manager reactor (its layout is saved
// whenever it changes, so nothing is saved here).
extern WiringRow<void()> ShutdownTabManager;
