// An interactive selection over the editor's input loop and the selection filters.
#include "select/InteractiveSelection.h"

#include <Host/Testing/InputTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <cstring>

#include "editor/ScriptedInput.h"
#include "select/SelectionFilters.h"

namespace kvs::standin::host {

int AskSelection(std::vector<AcDbObjectId>& ids) {
  ids.clear();
  const std::u16string prompt = u"Select objects:";
  kvs::testing::record("host.prompt", "prompt", ToUtf8(prompt));
  int status = RTCAN;
  ScriptedInput input("ssget", prompt, {"Select", "Escape"});
  input.Run([&](const kvs::testing::ScriptEvent& event) {
    if (std::strcmp(event.kind(), "Select") != 0) return true;  // Escape
    std::vector<AcDbObjectId> selected;
    for (const AcDbObjectId& id : static_cast<const kvs::testing::host::Select&>(event).ids)
      if (id.isValid() && !id.isErased()) selected.push_back(id);
    ids = SelectionFilters::Select(selected, {});
    status = ids.empty() ? RTERROR : RTNORM;
    return true;
  });
  return status;
}

}  // namespace kvs::standin::host
