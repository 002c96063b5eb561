// The current space of the working drawing.
#include "GateUtils/CurrentSpace.h"

#include "EventsCaller/CEventsCaller.h"
#include "Styles/KvGetSysVarInt.h"
#include "Styles/StyleTables.h"

#include <Host/AcAp.h>

namespace {

constexpr const ACHAR* kModelSpace = u"*Model_Space";

}  // namespace

bool KvPaperSpaceIsCurrent() {
  AcDbDatabase* pDb = KVS_WORKDB;
  return pDb && !pDb->tilemode() && KvGetSysVarInt(u"CVPORT") == 1;
}

std::u16string KvGetCurrentSpaceName() {
  AcDbDatabase* pDb = KVS_WORKDB;
  if (!pDb || !KvPaperSpaceIsCurrent()) return kModelSpace;
  const KvsStringW name = kvs::gate::SymbolRecordName(pDb->currentSpaceId());
  return name.IsEmpty() ? std::u16string(kModelSpace) : std::u16string(static_cast<const WCHAR*>(name));
}

Acad::ErrorStatus KvAppendToSpace(AcDbEntity* entity, AcDbObjectId& id, const ACHAR* spaceName) {
  AcDbDatabase* pDb = KVS_WORKDB;
  if (!pDb || !entity || !spaceName) return Acad::eInvalidInput;
  AcDbBlockTable* table = nullptr;
  Acad::ErrorStatus es = pDb->getBlockTable(table, AcDb::kForRead);
  if (es != Acad::eOk) return es;
  AcDbBlockTableRecord* record = nullptr;
  es = table->getAt(spaceName, record, AcDb::kForWrite);
  if (es == Acad::eOk) {
    const bool previous = gGateAppending;
    gGateAppending = true;
    es = record->appendAcDbEntity(id, entity);
    if (es == Acad::eOk) entity->close();
    gGateAppending = previous;
    record->close();
  }
  table->close();
  return es;
}

Acad::ErrorStatus AppendToCurrentSpaceLocked(AcDbEntity* entity, AcDbObjectId& id) {
  AcAxDocLock lock(KVS_WORKDB);
  return KvAppendToSpace(entity, id, KvGetCurrentSpaceName().c_str());
}
