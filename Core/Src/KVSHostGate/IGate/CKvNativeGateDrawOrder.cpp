// The native gate's draw-order slots: moving objects in the draw order and sorting ids by it.
#include <Host/AcDbSortentsTable.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <KvsDebug.h>

#include "GateObjects/KvSetDrawOrder.h"
#include "GateUtils/CurrentSpace.h"
#include "GateUtils/DrawingVariables.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/IdLinkMap.h"

namespace {

// Every operation follows the draw-order tables.
constexpr int kAllSortents = 127;
// The SORTENTS bit of object selection: sorting ids by draw order follows the tables only when it is set.
constexpr Adesk::UInt8 kSortentsSelection = 1;

// The ids of the current space's draw-order table (made when missing) put into draw order; the
// host's status.
Acad::ErrorStatus RelativeDrawOrder(AcDbDatabase* database, AcDbObjectIdArray& ids) {
  AcDbBlockTable* blocks = nullptr;
  Acad::ErrorStatus status = database->getBlockTable(blocks, AcDb::kForRead);
  if (status != Acad::eOk) return status;
  AcDbBlockTableRecord* space = nullptr;
  status = blocks->getAt(KvGetCurrentSpaceName().c_str(), space, AcDb::kForWrite);
  blocks->close();
  if (status != Acad::eOk) return status;
  AcDbSortentsTable* table = nullptr;
  status = space->getSortentsTable(table, AcDb::kForRead, true);
  space->close();
  if (status != Acad::eOk) return status;
  status = table->getRelativeDrawOrder(ids, kSortentsSelection);
  table->close();
  return status;
}

}  // namespace

HRESULT CKvNativeGate::SetDrawOrder(const KvsArray<kvsWorkID>& ids, bool toTop, const kvsWorkID& reference) {
  AcDbObjectIdArray hostIds;
  gIdsManager.getIdsByKvsIds(hostIds, ids);
  if (hostIds.isEmpty()) return S_FALSE;
  if (hostIds[0].isNull()) return E_FAIL;
  KvSetDrawingShort(hostIds[0].database(), u"SORTENTS", kAllSortents);
  return KvSetDrawOrder(hostIds, toTop, gIdsManager.getIdByKvsId(reference));
}

HRESULT CKvNativeGate::SortByDrawOrder(KvsArray<kvsWorkID>& ids) {
  if (ids.GetSize() == 0) return S_FALSE;
  AcDbObjectIdArray aids;
  gIdsManager.getIdsByKvsIds(aids, ids);
  AcDbDatabase* pDb = aids[0].database();
  RETERRIF(!pDb, E_FAIL);
  const Acad::ErrorStatus es = RelativeDrawOrder(pDb, aids);
  // Ids left unsorted would be answered as sorted.
  RETERRIF(Acad::eOk != es, E_FAIL);
  RETERRIF(ids.GetSize() != aids.length(), E_FAIL);
  for (int i = 0; i < aids.length(); ++i) ids[i] = gIdsManager.getKvsIdByAcadId(aids[i], true);
  return S_OK;
}
