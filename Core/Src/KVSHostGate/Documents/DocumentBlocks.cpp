// The block records a document lists.
#include "Documents/DocumentBlocks.h"

#include <Host/AcDbSymbolTables.h>

// Walks the block table once, opening each record for read and closing it before the next step.
// The keep test runs last, so it sees only records that passed the others.
bool ListedBlockRecords(AcDbDatabase* database, bool layouts, AcDbObjectIdArray& ids,
                        bool (*keep)(const AcDbBlockTableRecord&)) {
  ids.removeAll();
  AcDbBlockTable* table = nullptr;
  if (!database || database->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return false;
  AcDbSymbolTableIterator* iterator = nullptr;
  const Acad::ErrorStatus es = table->newIterator(iterator);
  // The iterator works on without the table being open.
  table->close();
  if (es != Acad::eOk || !iterator) return false;
  for (; !iterator->done(); iterator->step()) {
    AcDbBlockTableRecord* record = nullptr;
    if (iterator->getRecord(record, AcDb::kForRead) != Acad::eOk || !record) continue;
    const ACHAR* name = nullptr;
    record->getName(name);
    const bool hidden = !name || name[0] == u'_' || name[0] == u'*';
    // The name test is skipped for layouts, whose records have names such as "*Model_Space".
    const bool listed = !record->isDependent() && record->isLayout() == layouts && (layouts || !hidden) &&
                        (!keep || keep(*record));
    if (listed) ids.append(record->objectId());
    record->close();
  }
  delete iterator;
  return true;
}
