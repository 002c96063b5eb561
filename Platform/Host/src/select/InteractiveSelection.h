// An interactive selection: acedSSGet without a mode asks the script for the entities.
#pragma once

#include <Host/AcDb.h>

#include <vector>

namespace kvs::standin::host {

// Prompts "Select objects:" and takes a Select event through the editor's input loop; the ids go
// through the current document's selection filters. RTNORM with what the filters left in ids (RTERROR
// when that is nothing), RTCAN for Escape (no filter is called).
int AskSelection(std::vector<AcDbObjectId>& ids);

}  // namespace kvs::standin::host
