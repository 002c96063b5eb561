// Making a layer by name, through a replaceable hook.
#include "Styles/KvCreateLayer.h"

#include <Host/AcDbSymbolTables.h>

namespace {

KvCreateLayerHook gHook = &KvCreateLayerDefault;

void Answer(AcDbObjectId* id, const AcDbObjectId& value) {
  if (id) *id = value;
}

// The id of an existing layer of the name; null when none or the table cannot be read.
AcDbObjectId ExistingLayer(const WCHAR* name, AcDbDatabase* database) {
  AcDbLayerTable* table = nullptr;
  AcDbObjectId found;
  if (database->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return found;
  table->getAt(name, found);
  table->close();
  return found;
}

}  // namespace

HRESULT KvCreateLayer(const WCHAR* name, AcDbObjectId* id, AcDbDatabase* database) {
  return gHook(name, id, database);
}

HRESULT KvCreateLayerDefault(const WCHAR* name, AcDbObjectId* id, AcDbDatabase* database) {
  if (!name || !database) return E_POINTER;
  if (!*name) {
    Answer(id, database->clayer());
    return S_FALSE;
  }
  const AcDbObjectId existing = ExistingLayer(name, database);
  if (!existing.isNull()) {
    Answer(id, existing);
    return S_FALSE;
  }
  if (acdbSNValid(name, 0) != RTNORM) return E_INVALIDARG;
  AcDbLayerTable* table = nullptr;
  if (database->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return E_FAIL;
  auto* record = new AcDbLayerTableRecord;
  record->setName(name);
  AcDbObjectId made;
  if (table->add(made, record) != Acad::eOk) {
    delete record;
    table->close();
    return E_FAIL;
  }
  record->close();
  table->close();
  Answer(id, made);
  return S_OK;
}

KvCreateLayerHook SetKvCreateLayerHook(KvCreateLayerHook hook) {
  const KvCreateLayerHook previous = gHook;
  gHook = hook ? hook : &KvCreateLayerDefault;
  return previous;
}
