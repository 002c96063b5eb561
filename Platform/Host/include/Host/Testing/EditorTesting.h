// Test control of the host's editor: the command stack, the execute queue, command help and DWGTITLED.
#pragma once

#include <Host/AcAp.h>
#include <Host/AcEd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing::host {

// Runs the lines that sendStringToExecute queued for the document (the current document when null),
// oldest first, including lines queued while they run; answers how many lines were taken. Each line's
// first word names the command (leading "_" forces the global name, otherwise the local name is tried
// first, then the global name); the other words become the command's input. A line of ESC characters
// (U+001B) cancels the running command (it ends with commandCancelled) and runs nothing otherwise. An
// unknown command is journaled to "host.prompt" as "Unknown command \"WORD\"." and runs nothing; an
// empty line runs nothing.
KVS_HOST_API int drainQueue(AcApDocument* document = nullptr);
// Runs one line at once as drainQueue runs a queued line; false when nothing ran.
KVS_HOST_API bool runCommandLine(const std::u16string& line);

// A registered command as the stack keeps it.
struct RegisteredCommand {
  std::u16string group, globalName, localName;
  Adesk::Int32 flags = 0;
  AcRxFunctionPtr function = nullptr;
  AcEdUIContext* uiContext = nullptr;
  int functionCode = -1;
  HINSTANCE resourceHandle = nullptr;
};
// The groups of the command stack, newest first.
KVS_HOST_API std::vector<std::u16string> commandGroups();
// The commands of a group in the order added (empty for an unknown group).
KVS_HOST_API std::vector<RegisteredCommand> groupCommands(const std::u16string& group);

// The input words of the innermost running command not yet taken, and taking the next one (false when
// none is left or no command runs).
KVS_HOST_API std::vector<std::u16string> commandInput();
KVS_HOST_API bool takeCommandInput(std::u16string& word);

// Sets the current user coordinate system that acedGetCurrentUCS answers (until the host reset).
KVS_HOST_API void setCurrentUCS(const AcGeMatrix3d& matrix);

// Sets the drawing's DWGTITLED (read-only to acedSetVar; saving or opening a file sets it to 1).
KVS_HOST_API void setDrawingTitled(const AcDbDatabase* database, bool titled);

// The help file and topic recorded by acedSetFunHelp for the name (compared without regard to case).
KVS_HOST_API std::optional<std::pair<std::u16string, std::u16string>> functionHelp(const std::u16string& name);

}  // namespace kvs::testing::host
