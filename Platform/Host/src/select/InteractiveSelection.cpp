// An interactive selection over the editor's input loop and the selection filters, and the selection
// keyword callback.
#include "select/InteractiveSelection.h"

#include <Host/AcDbXdata.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstring>

#include "editor/KeywordList.h"
#include "editor/ScriptedInput.h"
#include "module/HostReset.h"
#include "select/SelectionFilters.h"

namespace kvs::standin::host {

namespace {

// Returns a reference so that the setter can assign through it while the getter and the selection
// loop read the same variable. Testing is checked on each call until the reset is registered, so
// it is still hooked up if testing becomes active after the first use.
AcEdSSGetKwordCallback& KeywordCallback() {
  static AcEdSSGetKwordCallback callback = nullptr;
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    EnsureReset();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.ssgetKwordCallback",
                                [] { callback = nullptr; });
  }
  return callback;
}

// The keyword callback for a keyword; true when its answer ends the selection.
bool CallKeywordCallback(const std::u16string& keyword) {
  AcEdSSGetKwordCallback callback = KeywordCallback();
  if (!callback) return false;
  resbuf* answer = callback(keyword.c_str());
  if (!answer) return false;
  // The contents of the buffer are not read; that there is one is the whole answer. The callback
  // hands it over, so it is released here.
  acutRelRb(answer);
  return true;
}

}  // namespace

bool ParseSelectionMode(std::u16string_view mode, const void* pt1, const void* pt2, SelectionPrompt& out) {
  // out is overwritten even when the result is false. For ":$:X" the prompt is already taken from
  // pt1 when ":X" is refused, so use out after true alone.
  out = SelectionPrompt{};
  bool any = false;
  while (!mode.empty()) {
    if (mode.starts_with(u":$")) {
      // For ":$" pt1 points to an array of strings, of which the first is read. A null array or
      // first entry keeps the default prompt.
      const auto* prompts = static_cast<const ACHAR* const*>(pt1);
      if (prompts && prompts[0]) out.prompt = prompts[0];
    } else if (mode.starts_with(u":K")) {
      out.keywords = true;
      if (pt2) out.keywordList = static_cast<const ACHAR*>(pt2);
    } else {
      return false;
    }
    // Both options are two characters long, so ":$:K" is consumed in two rounds and the options
    // may come in either order.
    mode.remove_prefix(2);
    any = true;
  }
  return any;
}

int AskSelection(std::vector<AcDbObjectId>& ids, const SelectionPrompt& prompt) {
  ids.clear();
  kvs::testing::record("host.prompt", "prompt", ToUtf8(prompt.prompt));
  int status = RTCAN;
  const KeywordList keywords(prompt.keywordList);
  // SelectKeyword is among the accepted events just when the mode held ":K"; the event names here
  // must match those tested in the handler.
  ScriptedInput input("ssget", prompt.prompt,
                      prompt.keywords ? std::initializer_list<const char*>{"Select", "Escape", "SelectKeyword"}
                                      : std::initializer_list<const char*>{"Select", "Escape"});
  input.Run([&](const kvs::testing::ScriptEvent& event) {
    if (std::strcmp(event.kind(), "SelectKeyword") == 0) {
      const int index = keywords.Match(static_cast<const kvs::testing::host::SelectKeyword&>(event).text);
      if (index < 0) {
        input.Reprompt();
        return false;
      }
      // With no callback, or one that returns null, the selection stays open after a known
      // keyword. No reprompt is issued, unlike for an unknown one.
      if (!CallKeywordCallback(keywords.Global(index))) return false;
      status = RTERROR;
      return true;
    }
    if (std::strcmp(event.kind(), "Select") != 0) return true;  // Escape
    std::vector<AcDbObjectId> selected;
    // Ids that are invalid or erased are dropped before the filters see them, so filter indices
    // count live entities.
    for (const AcDbObjectId& id : static_cast<const kvs::testing::host::Select&>(event).ids)
      if (id.isValid() && !id.isErased()) selected.push_back(id);
    ids = SelectionFilters::Select(selected, {});
    status = ids.empty() ? RTERROR : RTNORM;
    return true;
  });
  return status;
}

}  // namespace kvs::standin::host

int acedSSSetKwordCallbackPtr(AcEdSSGetKwordCallback callback) {
  // Setting null turns the callback off; keywords then no longer end a selection.
  kvs::standin::host::KeywordCallback() = callback;
  return RTNORM;
}

int acedSSGetKwordCallbackPtr(AcEdSSGetKwordCallback* callback) {
  if (!callback) return RTERROR;
  *callback = kvs::standin::host::KeywordCallback();
  return RTNORM;
}
