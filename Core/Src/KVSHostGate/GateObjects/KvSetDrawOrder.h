// Draw order of host entities: moving a list of entities within the draw-order table of their block.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>
#include <Windows/Types.h>

// Moves the entities of ids, as one block keeping their order, to the top of the draw order of the
// block record that owns the first of them (bToTop with a null idRelative), just above idRelative
// (bToTop), to the bottom (a null idRelative) or just below idRelative. The whole list goes to that one
// table; the table decides about entities it does not hold. S_FALSE for an empty list (nothing opened);
// E_FAIL when the first entity cannot be opened; otherwise S_OK, also when the owner cannot be opened
// for write or its table cannot be had (nothing changed) and whatever the move answered.
HRESULT KvSetDrawOrder(const AcDbObjectIdArray& ids, bool bToTop, const AcDbObjectId& idRelative);
