// An interactive selection: acedSSGet without a mode, or with ":$" and ":K", asks the script for the
// entities; acedEntSel asks it for one pick.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcEdSelection.h>

#include <string>
#include <vector>

namespace kvs::standin::host {

// What a mode of ":$" and ":K" options asks for.
struct SelectionPrompt {
  std::u16string prompt = u"Select objects:";
  bool keywords = false;        // ":K": SelectKeyword events are taken
  std::u16string keywordList;   // "L1 L2 _ G1 G2"
};

// Reads a mode made only of ":$" and ":K" options with their arguments; false for any other mode.
bool ParseSelectionMode(std::u16string_view mode, const void* pt1, const void* pt2, SelectionPrompt& out);

// Prompts and takes a Select event through the editor's input loop; the ids go through the current
// document's selection filters. RTNORM with what the filters left in ids (RTERROR when that is nothing),
// RTCAN for Escape (no filter is called), RTERROR when the keyword callback answered a result buffer.
int AskSelection(std::vector<AcDbObjectId>& ids, const SelectionPrompt& prompt = {});

}  // namespace kvs::standin::host
