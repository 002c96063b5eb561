// The gate's module-wide switches that several components read: whether a platform command runs, forced
// drawing, whether drawing is suspended, whether host objects are opened through transactions, and
// verbose logging.
#pragma once

// True while a platform command runs through the command registry (set and cleared around the
// command's handler).
extern bool gbPlatformCommandRuns;
// Forced drawing: changed entities are drawn at once instead of waiting for the host's regeneration.
// On when the host-side module "kvadapi.arx" is loaded at start-up; the command "forcedraw" toggles it.
extern bool gbForcedDraw;
// False while drawing is suspended (while a platform object is added to a document); display refreshes
// wait until it is true again. True from load.
extern bool gbDrawingEnabled;
// 0 while a custom entity draws or closes: the display refresh the platform asks for then does nothing.
// 1 from load; put back to 1 at the end of every such call, also when it throws.
extern unsigned char gCanRefreshDisplay;
// The setting "UseTransactionForOpen": host objects are opened through the module's transaction
// manager instead of plainly. Off from load; ReadUseTransactionForOpen reads it.
extern bool gbUseTransactionForOpen;
// The setting "Verbose": the event bridge and the documents log their events. Off from load; ReadVerbose
// reads it.
extern bool gbVerbose;

// Reads "UseTransactionForOpen" of section "HostGate" (default 0) into gbUseTransactionForOpen; start-up
// calls it once.
void ReadUseTransactionForOpen();
// Reads "Verbose" of section "HostGate" (default 0) into gbVerbose; start-up calls it once.
void ReadVerbose();
