// The module's own commands: the table the platform start-up registers with the platform before the
// object factories, and the handlers it registers by name. The rows of "Toolbar" ... "SetScale" and
// "kvtrelmark" are wiring rows whose defaults are the module's own bodies (tests replace them).
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <KVSTypes.h>

#include <span>

// One row of the table: the command's name and flags, its handler, whether it is registered now
// (null: always), and what runs with the context's answer right after it was handed over (null:
// nothing).
struct OwnCommand {
  const WCHAR* name;
  DWORD flags;
  kvsCmdHandler handler;
  bool (*condition)();
  void (*registered)(HRESULT answer) = nullptr;
};

// The commands "REdit" to "sm" in their registration order. "Tabs" registered with S_OK, or refused
// because the registry holds the module's own "Tabs" record from an earlier start, loads the tab
// manager's layout and lets "Tabs2" and "Browser" (or "Manager" for product codes 8 and 32) follow;
// "forcedraw" and "fix266" need another product code, "fix266" also context flag bit 27 clear.
std::span<const OwnCommand> OwnCommands();

// Reports a call of a handler that has no body yet to the debugger output.
void ReportCommandCall(const WCHAR* name);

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
