// Binding and listing the external references of the working drawing.
#include "KVSHostGate/KvXrefs.h"

#include "KVSHostGate/KvGateFunctions.h"
#include "KVSHostGate/KvLayers.h"

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdXref.h>

#include <memory>
#include <vector>

namespace {

// A resolved reference of the drawing as the bind needs it.
struct XrefBlock {
  AcDbObjectId id;
  AcDbObjectIdArray references;
  KvsStringW fileName;
};

bool IsLoadedXref(const AcDbBlockTableRecord& record) {
  return !record.isDependent() && record.isFromExternalReference() && record.xrefStatus() == AcDb::kXrfResolved;
}

// Calls visit for every loaded reference block of the database, in table order.
template <class Visit>
void ForEachLoadedXref(AcDbDatabase& database, Visit visit) {
  AcDbBlockTable* table = nullptr;
  if (database.getBlockTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbBlockTableIterator* iterator = nullptr;
  if (table->newIterator(iterator) == Acad::eOk && iterator) {
    for (; !iterator->done(); iterator->step()) {
      AcDbBlockTableRecord* record = nullptr;
      if (iterator->getRecord(record, AcDb::kForRead) != Acad::eOk || !record) continue;
      if (IsLoadedXref(*record)) visit(*record);
      record->close();
    }
    delete iterator;
  }
  table->close();
}

// The loaded reference named name; false when the drawing holds none.
bool FindLoadedXref(AcDbDatabase& database, const WCHAR* name, XrefBlock& found) {
  bool any = false;
  ForEachLoadedXref(database, [&](AcDbBlockTableRecord& record) {
    const ACHAR* recordName = nullptr;
    if (any || record.getName(recordName) != Acad::eOk || KvsStringW(recordName).CompareNoCase(name) != 0) return;
    any = true;
    found.id = record.objectId();
    record.getBlockReferenceIds(found.references);
    const ACHAR* fileName = nullptr;
    if (AcDbDatabase* xrefDb = record.xrefDatabase(); xrefDb && xrefDb->getFilename(fileName) == Acad::eOk)
      found.fileName = fileName;
  });
  return any;
}

bool HasLayer(AcDbDatabase& database, const WCHAR* name) {
  AcDbLayerTable* table = nullptr;
  if (database.getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
  const bool has = table->has(name);
  table->close();
  return has;
}

// Gives the reference's own layers the names "<xref>$<n>$<layer>" that the drawing does not hold yet.
void RenameXrefLayers(AcDbDatabase& drawing, AcDbDatabase& xrefDb, const WCHAR* xrefName) {
  KvsArray<KvsStringW> names;
  KvGetLayerNames(names, &xrefDb);
  std::vector<std::pair<KvsStringW, KvsStringW>> renames;
  for (int i = 0; i < names.GetSize(); ++i) {
    KvsStringW renamed;
    for (int counter = 0;; ++counter) {
      renamed.Format(u"%s$%d$%s", xrefName, counter, names[i].GetString());
      if (!HasLayer(drawing, renamed)) break;
    }
    renames.emplace_back(names[i], renamed);
  }
  AcDbLayerTable* table = nullptr;
  if (xrefDb.getLayerTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbLayerTableIterator* iterator = nullptr;
  if (table->newIterator(iterator) == Acad::eOk && iterator) {
    for (; !iterator->done(); iterator->step()) {
      AcDbLayerTableRecord* layer = nullptr;
      if (iterator->getRecord(layer, AcDb::kForWrite) != Acad::eOk || !layer) continue;
      const ACHAR* name = nullptr;
      if (!layer->isDependent() && layer->getName(name) == Acad::eOk && name && *name &&
          KvsStringW(name).CompareNoCase(u"0") != 0) {
        for (const auto& [from, to] : renames)
          if (from == name) {
            // A name the host refuses leaves the layer under its own, reported.
            LOGERRIF(layer->setName(to) != Acad::eOk, E_FAIL);
            break;
          }
      }
      layer->close();
    }
    delete iterator;
  }
  table->close();
}

// Points every reference at the block; references that do not open are skipped.
void RetargetReferences(const AcDbObjectIdArray& references, const AcDbObjectId& block) {
  for (int i = 0; i < references.length(); ++i) {
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, references[i], AcDb::kForWrite) != Acad::eOk) continue;
    LOGERRIF(reference->setBlockTableRecord(block) != Acad::eOk, E_FAIL);
    reference->close();
  }
}

bool HasReferences(const AcDbObjectId& block) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, block, AcDb::kForRead) != Acad::eOk) return false;
  AcDbObjectIdArray references;
  if (const auto* record = AcDbBlockTableRecord::cast(object)) record->getBlockReferenceIds(references);
  object->close();
  return !references.isEmpty();
}

}  // namespace

HRESULT KvBindXref(void*, const WCHAR* xrefName, bool keepLayerNames) {
  if (!xrefName || !*xrefName) return E_FAIL;
  AcDbDatabase* pDb = acdbHostApplicationServices()->workingDatabase();
  if (!pDb) return E_FAIL;
  XrefBlock xref;
  if (!FindLoadedXref(*pDb, xrefName, xref) || xref.fileName.IsEmpty()) return E_FAIL;

  std::unique_ptr<AcDbDatabase> xrefDb(new AcDbDatabase(false, true));
  if (!xrefDb || xrefDb->readDwgFile(xref.fileName) != Acad::eOk) return E_FAIL;
  if (!keepLayerNames) RenameXrefLayers(*pDb, *xrefDb, xrefName);

  GUID guid{};
  KvsStringW blockName;
  if (FAILED(CoCreateGuid(&guid)) || !KvGuidToString(guid, blockName)) return E_FAIL;
  AcDbObjectId boundId;
  const Acad::ErrorStatus inserted = pDb->insert(boundId, blockName, xrefDb.get(), xref.id);
  xrefDb.reset();
  if (inserted != Acad::eOk) return E_FAIL;

  RetargetReferences(xref.references, boundId);
  if (!HasReferences(xref.id)) {
    acedXrefDetach(xrefName);
    return E_FAIL;
  }
  return S_FALSE;
}

HRESULT KvListLoadedXrefs(void*, KvsArray<KvsStringW>& names, KvsArray<bool>& flags) {
  AcDbDatabase* pDb = acdbHostApplicationServices()->workingDatabase();
  if (!pDb) return S_OK;
  ForEachLoadedXref(*pDb, [&](AcDbBlockTableRecord& record) {
    const ACHAR* name = nullptr;
    if (record.getName(name) != Acad::eOk) return;
    names.Add(KvsStringW(name));
    flags.Add(!record.isFromOverlayReference());
  });
  return S_OK;
}
