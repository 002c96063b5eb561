// Test control of the host's selection: the pick-first and grip sets, live selection sets and the
// window-message filters.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcEdInput.h>
#include <Host/AcEdSelection.h>

#include <cstddef>
#include <vector>

namespace kvs::testing::host {

// The pick-first and grip sets, in the order set.
KVS_HOST_API std::vector<AcDbObjectId> pickFirst();
KVS_HOST_API std::vector<AcDbObjectId> gripSet();
// Sets the pick-first set (as acedSSSetFirst would, pickfirstModified included; grips unchanged).
KVS_HOST_API void setPickFirst(const std::vector<AcDbObjectId>& ids);
// The number of selection sets made and not freed.
KVS_HOST_API std::size_t liveSelectionSets();
// The entities of a live set, in order; empty for an unknown set.
KVS_HOST_API std::vector<AcDbObjectId> selectionSetIds(const ads_name set);

// Runs a selection of ids in the current document through its selection filters, as a selection prompt
// does: beginSSGet, ssgetAddFilter (the ids as one batch), ssgetRemoveFilter when removals are given
// (indices into what the add filters left; those outside it are ignored), endSSGet. Answers the
// selection endSSGet got; no selection set is made.
KVS_HOST_API std::vector<AcDbObjectId> runSelection(const std::vector<AcDbObjectId>& ids,
                                                    const std::vector<int>& removals = {});
// endEntsel of the current document's filters for a pick: its status, the entity picked (null for none)
// and the point.
KVS_HOST_API void firePick(Acad::PromptStatus status, const AcDbObjectId& picked, const AcGePoint3d& point);

// Hands the message to the registered window-message filters in registration order until one
// handles it; true when one did.
KVS_HOST_API bool deliverWinMsg(MSG& message);
KVS_HOST_API std::size_t filterWinMsgCount();

}  // namespace kvs::testing::host
