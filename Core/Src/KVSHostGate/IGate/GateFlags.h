// The gate's module-wide switches that several components read: whether a platform command runs, forced
// drawing, whether drawing is suspended, whether host objects are opened through transactions, and
// verbose logging; and the edit request the direct edit leaves for the platform's "Edit" command.
#pragma once

#include <KVSTypes.h>
#include <KvGeL/KvGe.h>

// True while a platform command runs through the command registry (set and cleared around the
// command's handler).
extern bool gbPlatformCommandRuns;
// Forced drawing: changed entities are drawn at once instead of waiting for the host's regeneration.
// On when the host-side module "kvadapi.arx" is loaded at start-up; the command "forcedraw" toggles it.
extern bool gbForcedDraw;
// False while drawing is suspended (while a platform object is added to a document); display refreshes
// wait until it is true again. True from load.
extern bool gbDrawingEnabled;
// 0 while a custom entity draws or closes, or a property write updates its entity: the display refresh
// the platform asks for then does nothing. 1 from load; each such call puts back the value it found
// (RefreshDisplaySuspension), also when it throws.
extern unsigned char gCanRefreshDisplay;

// gCanRefreshDisplay at 0 for the scope; its earlier value back at the end, however the scope is left.
class RefreshDisplaySuspension {
 public:
  RefreshDisplaySuspension() : m_previous(gCanRefreshDisplay) { gCanRefreshDisplay = 0; }
  ~RefreshDisplaySuspension() { gCanRefreshDisplay = m_previous; }
  RefreshDisplaySuspension(const RefreshDisplaySuspension&) = delete;
  RefreshDisplaySuspension& operator=(const RefreshDisplaySuspension&) = delete;

 private:
  unsigned char m_previous;
};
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

// An object to edit and the point it was picked at.
struct KvsEditRequest {
  kvsWorkID id;  // null: no request
  KvGePoint3d point;
};
// The edit request: the direct edit (native gate slot 6) stores it before running the platform command
// "Edit", which reads and clears it. Empty from load.
extern KvsEditRequest DirectEditTarget;
