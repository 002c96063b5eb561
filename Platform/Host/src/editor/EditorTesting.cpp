// Test control of the editor: draining the execute queue, the registered commands, input and help.
#include <Host/Testing/EditorTesting.h>

#include "db/HeaderVariables.h"
#include "docs/DocumentList.h"
#include "editor/CommandStack.h"
#include "module/HostReset.h"

#include <Windows/Strings.h>

namespace kvs::testing::host {

using kvs::standin::host::CommandStack;
using kvs::standin::host::DocumentList;

// The queue is asked again after each line has run, so lines that a running command queues for
// this document can be taken in the same call. The result counts the lines taken, whatever RunLine
// returned for them.
int drainQueue(AcApDocument* document) {
  kvs::standin::host::EnsureReset();
  DocumentList& list = DocumentList::Instance();
  // Resolved once, before the loop: if a command makes another document current, the drain still
  // stays with the document it started on.
  if (!document) document = list.Current();
  int taken = 0;
  std::u16string line;
  bool echo = true;
  while (list.TakeQueuedLine(document, line, echo)) {
    ++taken;
    CommandStack::Instance().RunLine(line);
  }
  return taken;
}

bool runCommandLine(const std::u16string& line) {
  kvs::standin::host::EnsureReset();
  return CommandStack::Instance().RunLine(line);
}

std::vector<std::u16string> commandGroups() {
  std::vector<std::u16string> names;
  for (const auto& group : CommandStack::Instance().Groups()) names.push_back(group.name);
  return names;
}

std::vector<RegisteredCommand> groupCommands(const std::u16string& group) {
  std::vector<RegisteredCommand> commands;
  for (const auto& g : CommandStack::Instance().Groups()) {
    // Group names are compared ignoring case, and the loop goes on after a match, so groups whose
    // names differ just in case would have their commands joined. An unknown group gives an empty
    // list, not an error.
    if (kvs::standin::CompareNoCase(g.name, group) != 0) continue;
    for (const AcEdCommand* c : g.commands)
      commands.push_back({c->groupName(), c->globalName(), c->localName(), c->commandFlags(), c->functionAddr(),
                          c->UIContext(), c->functionCode(), c->resourceHandle()});
  }
  return commands;
}

std::vector<std::u16string> commandInput() { return CommandStack::Instance().Input(); }

bool takeCommandInput(std::u16string& word) { return CommandStack::Instance().TakeInput(word); }

void setDrawingTitled(const AcDbDatabase* database, bool titled) {
  kvs::standin::host::HeaderVariables::Of(database).SetTitled(titled);
}

std::optional<std::pair<std::u16string, std::u16string>> functionHelp(const std::u16string& name) {
  return CommandStack::Instance().Help(name);
}

}  // namespace kvs::testing::host
