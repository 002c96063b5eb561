// Text style names to host text style records, with a one-entry cache.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/EntCvtStyleNames.h"

#include <KvsDebug.h>

#include <Host/AcDbSymbolTables.h>

#include <string>

namespace {

struct TextStyleCache {
  AcDbDatabase* database = nullptr;
  std::int32_t generation = 0;
  std::u16string name;
  AcDbObjectId id;
  bool valid = false;
};
TextStyleCache& Cache() {
  static TextStyleCache cache;
  return cache;
}

HRESULT LookUp(AcDbObjectId& id, const ACHAR* name, AcDbDatabase* pBase) {
  RETERRIF(!pBase, E_INVALIDARG);
  AcDbTextStyleTable* pTST = nullptr;
  RETERRIF(Acad::eOk != pBase->getTextStyleTable(pTST, AcDb::kForRead), E_FAIL);
  AcDbTextStyleTableRecord* record = nullptr;
  const Acad::ErrorStatus es = pTST->getAt(name, record, AcDb::kForRead);
  pTST->close();
  RETERRIF(es != Acad::eOk, E_HANDLE);
  const bool shapeFile = record->isShapeFile();
  const AcDbObjectId found = record->objectId();
  record->close();
  if (shapeFile) {
    RETERR(E_INVALIDARG);
  }
  id = found;
  return S_OK;
}

}  // namespace

HRESULT CEntCvt::GetTextStyleId(AcDbObjectId& id, const WCHAR* name, AcDbDatabase* database, bool useCache) {
  id.setNull();
  std::u16string styleName = name ? name : u"";
  if (styleName.empty()) {
    styleName = kvs::gate::StandardTextStyleName();
    useCache = true;
  }
  TextStyleCache& cache = Cache();
  const std::int32_t generation = kvs::gate::GenerationValue();
  if (useCache && cache.valid && cache.database == database && cache.generation == generation &&
      cache.name == styleName) {
    id = cache.id;
    return S_OK;
  }
  if (!useCache) cache.valid = false;
  const HRESULT hr = LookUp(id, styleName.c_str(), database);
  if (FAILED(hr) || !useCache) return hr;
  cache = TextStyleCache{database, generation, styleName, id, true};
  return hr;
}

void kvs::gate::ResetTextStyleCache() { Cache() = TextStyleCache{}; }

void CEntCvt::ResetCaches() {
  kvs::gate::ResetLinetypeCodes();
  kvs::gate::ResetTextStyleCache();
  kvs::gate::ResetLineSettings();
  kvs::gate::ResetClassIds();
}
