// Telling and listing the module's own entities of a drawing.
#include "KVSHostGate/KvModuleEntities.h"

#include <Host/AcDbSymbolTables.h>

#include <memory>
#include <string_view>

#include "Pseudo/IsKvsPseudoEntity.h"

namespace {

constexpr std::u16string_view kCarrierClasses[] = {u"kvsDbObject", u"kvsDbObject3dSolid",
                                                   u"kvsDbNoGraphicObject"};
constexpr std::u16string_view kOwnClasses[] = {u"KvArcDimension",    u"KvHugeRadius",
                                               u"KvOffsetDimension", u"KvDbMarker",
                                               u"KVSHLPrimitive",    u"KvDbGraphicsContainer"};

std::u16string_view NameOf(const AcRxClass* cls) {
  const ACHAR* name = cls ? cls->name() : nullptr;
  return name ? std::u16string_view(name) : std::u16string_view();
}

// True when the class or one of its parents is a class that carries a platform object.
bool DerivesFromCarrier(const AcRxClass* cls) {
  for (; cls; cls = cls->myParent())
    for (const std::u16string_view carrier : kCarrierClasses)
      if (NameOf(cls) == carrier) return true;
  return false;
}

// Appends the ids of the entities of every block record that is not xref-dependent and passes the
// test, in table and block order. E_FAIL when the block table does not open.
HRESULT ListEntities(AcDbObjectIdArray& ids, AcDbDatabase* database, bool (*test)(const AcDbObject*)) {
  ids.removeAll();
  AcDbDatabase* pDb = database ? database : acdbHostApplicationServices()->workingDatabase();
  if (!pDb) return E_FAIL;
  AcDbBlockTable* table = nullptr;
  if (pDb->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return E_FAIL;
  AcDbBlockTableIterator* rawRecords = nullptr;
  const Acad::ErrorStatus iterated = table->newIterator(rawRecords);
  table->close();
  if (iterated != Acad::eOk || !rawRecords) return E_FAIL;
  const std::unique_ptr<AcDbBlockTableIterator> records(rawRecords);
  for (; !records->done(); records->step()) {
    AcDbBlockTableRecord* record = nullptr;
    if (records->getRecord(record, AcDb::kForRead) != Acad::eOk) continue;
    AcDbBlockTableRecordIterator* rawEntities = nullptr;
    if (record->isDependent() || record->newIterator(rawEntities) != Acad::eOk || !rawEntities) {
      record->close();
      continue;
    }
    record->close();
    const std::unique_ptr<AcDbBlockTableRecordIterator> entities(rawEntities);
    for (; !entities->done(); entities->step()) {
      AcDbEntity* entity = nullptr;
      if (entities->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
      if (test(entity)) ids.append(entity->objectId());
      entity->close();
    }
  }
  return S_OK;
}

}  // namespace

bool IsModuleEntity(const AcDbObject* object) {
  if (!object) return false;
  const AcRxClass* cls = object->isA();
  if (DerivesFromCarrier(cls)) return true;
  const std::u16string_view name = NameOf(cls);
  if (name.starts_with(u"kvsDbObject") || name.starts_with(u"kvsPseudo")) return true;
  for (const std::u16string_view own : kOwnClasses)
    if (name == own) return true;
  return false;
}

HRESULT KvListModuleEntities(AcDbObjectIdArray& ids, AcDbDatabase* database) {
  return ListEntities(ids, database, &IsModuleEntity);
}

void KvListPseudoEntities(AcDbObjectIdArray& ids, AcDbDatabase* database) {
  ListEntities(ids, database, &IsKvsPseudoEntity);
}
