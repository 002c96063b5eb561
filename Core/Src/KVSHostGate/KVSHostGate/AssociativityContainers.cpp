// The walk over the dimension associativity containers of a drawing's entities.
#include "KVSHostGate/AssociativityContainers.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbSymbolTables.h>

#include <memory>
#include <string_view>

bool IsAssociativityContainer(const AcDbObject* object) {
  const AcRxClass* cls = object->isA();
  if (cls && cls->name() && std::u16string_view(cls->name()) == u"KvDbContainer") return true;
  for (; cls; cls = cls->myParent())
    if (cls->name() && std::u16string_view(cls->name()) == u"KvDbContainer2") return true;
  return false;
}

std::vector<std::pair<AcDbObjectId, AcDbObjectId>> FindContainers(AcDbDatabase* pDb) {
  std::vector<std::pair<AcDbObjectId, AcDbObjectId>> found;
  AcDbBlockTable* table = nullptr;
  if (pDb->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return found;
  AcDbBlockTableIterator* rawRecords = nullptr;
  table->newIterator(rawRecords);
  table->close();
  if (!rawRecords) return found;
  const std::unique_ptr<AcDbBlockTableIterator> records(rawRecords);
  for (; !records->done(); records->step()) {
    AcDbBlockTableRecord* record = nullptr;
    if (records->getRecord(record, AcDb::kForRead) != Acad::eOk) continue;
    AcDbBlockTableRecordIterator* rawEntities = nullptr;
    if (!record->isDependent()) record->newIterator(rawEntities);
    record->close();
    if (!rawEntities) continue;
    const std::unique_ptr<AcDbBlockTableRecordIterator> entities(rawEntities);
    for (; !entities->done(); entities->step()) {
      AcDbObjectId entityId;
      if (entities->getEntityId(entityId) != Acad::eOk) continue;
      AcDbEntity* entity = nullptr;
      if (acdbOpenObject(entity, entityId, AcDb::kForRead) != Acad::eOk) continue;
      const AcDbObjectId dictionaryId = entity->extensionDictionary();
      entity->close();
      AcDbDictionary* dictionary = nullptr;
      if (dictionaryId.isNull() || acdbOpenObject(dictionary, dictionaryId, AcDb::kForRead) != Acad::eOk) continue;
      const std::unique_ptr<AcDbDictionaryIterator> entries(dictionary->newIterator());
      dictionary->close();
      for (; entries && !entries->done(); entries->next()) {
        AcDbObject* entry = nullptr;
        if (acdbOpenObject(entry, entries->objectId(), AcDb::kForRead) != Acad::eOk) continue;
        if (IsAssociativityContainer(entry)) found.emplace_back(entries->objectId(), entityId);
        entry->close();
      }
    }
  }
  return found;
}
