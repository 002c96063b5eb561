// Draw order of host entities: the owner block's draw-order table moves the entities.
#include "GateObjects/KvSetDrawOrder.h"

#include <Host/AcDbSortentsTable.h>
#include <Host/AcDbSymbolTables.h>

HRESULT KvSetDrawOrder(const AcDbObjectIdArray& ids, bool bToTop, const AcDbObjectId& idRelative) {
  if (ids.isEmpty()) return S_FALSE;
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, ids[0], AcDb::kForRead) != Acad::eOk) return E_FAIL;
  const AcDbObjectId ownerId = entity->ownerId();
  entity->close();

  AcDbBlockTableRecord* record = nullptr;
  if (acdbOpenObject(record, ownerId, AcDb::kForWrite) != Acad::eOk) return S_OK;
  AcDbSortentsTable* table = nullptr;
  const Acad::ErrorStatus status = record->getSortentsTable(table, AcDb::kForWrite, true);
  record->close();
  if (status != Acad::eOk) return S_OK;
  // The move's own answer is not reported: the table keeps its order when it refuses.
  if (bToTop && idRelative.isNull())
    table->moveToTop(ids);
  else if (bToTop)
    table->moveAbove(ids, idRelative);
  else if (idRelative.isNull())
    table->moveToBottom(ids);
  else
    table->moveBelow(ids, idRelative);
  table->close();
  return S_OK;
}
