// The working drawing's last entity by name.
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdEntLast.h>

namespace {

// The not-erased entity of the layout block with the largest handle, kept in last when it beats it.
void LastOfLayout(const AcDbObjectId& recordId, AcDbObjectId& last) {
  AcDbBlockTableRecord* record = nullptr;
  // A record that does not open is passed over and last keeps its value, so one bad record does
  // not fail the whole search.
  if (acdbOpenObject(record, recordId, AcDb::kForRead) != Acad::eOk) return;
  if (record->isLayout()) {
    AcDbBlockTableRecordIterator* iterator = nullptr;
    if (record->newIterator(iterator) == Acad::eOk && iterator) {
      for (; !iterator->done(); iterator->step()) {
        AcDbObjectId id;
        if (iterator->getEntityId(id) != Acad::eOk || id.isErased()) continue;
        // The null test comes first because an unset last has no handle to compare. For handles
        // 0x2A, 0x31 and 0x2F the result is 0x31, whatever the iteration order.
        if (last.isNull() || id.handle().value() > last.handle().value()) last = id;
      }
      delete iterator;
    }
  }
  record->close();
}

}  // namespace

int acdbEntLast(ads_name result) {
  // Cleared up front so that each RTERROR return leaves a null name behind.
  result[0] = result[1] = 0;
  AcDbDatabase* database = acdbHostApplicationServices() ? acdbHostApplicationServices()->workingDatabase() : nullptr;
  AcDbBlockTable* table = nullptr;
  if (!database || database->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return RTERROR;
  const std::vector<AcDbObjectId> records = table->kvsRecordIds();
  table->close();
  AcDbObjectId last;
  // last is carried from record to record, so the largest handle wins across the layouts, not just
  // in the current space.
  for (const AcDbObjectId& recordId : records) LastOfLayout(recordId, last);
  ads_name name = {0, 0};
  if (last.isNull() || acdbGetAdsName(name, last) != Acad::eOk) return RTERROR;
  result[0] = name[0];
  result[1] = name[1];
  return RTNORM;
}
