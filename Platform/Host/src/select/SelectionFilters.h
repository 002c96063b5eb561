// The selection filters of the open documents and the selection path that calls them.
#pragma once

#include <Host/AcEdSelection.h>

#include <vector>

namespace kvs::standin::host {

struct SelectionFilters {
  // A selection in the current document: beginSSGet, ssgetAddFilter with ids as one batch (when there
  // are any), ssgetRemoveFilter with removals (indices into what the add filters left; none: no call),
  // endSSGet (eNormal when something is left, else eError). Answers the selection endSSGet got.
  static std::vector<AcDbObjectId> Select(const std::vector<AcDbObjectId>& ids, const std::vector<int>& removals);
  // endEntsel of the current document's filters.
  static void Pick(Acad::PromptStatus status, const AcDbObjectId& picked, const AcGePoint3d& point);
  // The document is being destroyed: its registrations go.
  static void Forget(const AcApDocument* document);
};

}  // namespace kvs::standin::host
