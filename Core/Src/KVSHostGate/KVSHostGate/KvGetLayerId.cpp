// The id of a layer by name, through a replaceable hook.
#include "KVSHostGate/KvGetLayerId.h"

#include "Styles/KvCreateLayer.h"

#include <Host/AcDbSymbolTables.h>

namespace {

// Every lookup goes through this one pointer, which starts at the default body and is never set to
// null.
KvGetLayerIdHook gKvGetLayerId = &KvGetLayerIdDefault;

}  // namespace

AcDbObjectId KvGetLayerId(AcDbObjectId& id, const WCHAR* name, bool create, AcDbDatabase* database) {
  return gKvGetLayerId(id, name, create, database);
}

AcDbObjectId KvGetLayerIdDefault(AcDbObjectId& id, const WCHAR* name, bool create, AcDbDatabase* database) {
  id = AcDbObjectId();
  if (!database) return id;
  if (!name || !*name) {
    id = database->clayer();
    return id;
  }
  AcDbLayerTable* table = nullptr;
  if (database->getLayerTable(table, AcDb::kForRead) == Acad::eOk) {
    table->getAt(name, id);
    table->close();
  }
  // The table is already closed here because KvCreateLayer opens the same table for write. A
  // failed creation resets id, so the caller sees null.
  if (id.isNull() && create && FAILED(KvCreateLayer(name, &id, database))) id = AcDbObjectId();
  return id;
}

KvGetLayerIdHook SetKvGetLayerIdHook(KvGetLayerIdHook hook) {
  const KvGetLayerIdHook previous = gKvGetLayerId;
  gKvGetLayerId = hook ? hook : &KvGetLayerIdDefault;
  return previous;
}
