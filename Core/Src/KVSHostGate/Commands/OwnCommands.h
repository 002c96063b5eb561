// The module's own commands: the table the platform start-up registers with the platform before the
// object factories, and the handlers it registers by name. The handlers are wiring rows: "GetScale"
// and "SetScale" default to the drawing-scale component's handlers; each other default only reports
// its call to the debugger output until the own commands component supplies it.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <KVSTypes.h>

#include <span>

// One row of the table: the command's name and flags, its handler, and whether it is registered now
// (null: always).
struct OwnCommand {
  const WCHAR* name;
  DWORD flags;
  kvsCmdHandler handler;
  bool (*condition)();
};

// The commands "REdit" to "sm" in their registration order; empty until the own commands component
// fills it.
std::span<const OwnCommand> OwnCommands();

// The handlers of "Toolbar", "ToolbarShowAll", "ToolbarHideAll", "GetScale" and "SetScale".
extern WiringRow<void(void* argument)> ToolbarCommand;
extern WiringRow<void(void* argument)> ToolbarShowAllCommand;
extern WiringRow<void(void* argument)> ToolbarHideAllCommand;
extern WiringRow<void(void* argument)> GetScaleCommand;
extern WiringRow<void(void* argument)> SetScaleCommand;
// The command "kvtrelmark", run by the host itself.
extern WiringRow<void()> TrelmarkCommand;

// The fixed entry points the platform and the host keep; each calls its row's current body.
void KvToolbarCommand(void* argument);
void KvToolbarShowAllCommand(void* argument);
void KvToolbarHideAllCommand(void* argument);
void KvGetScaleCommand(void* argument);
void KvSetScaleCommand(void* argument);
void KvTrelmarkCommand();
