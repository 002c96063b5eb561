// Text style names to host text style records, with a one-entry cache, and to graphics text styles,
// cached per database and name.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/EntCvtStyleNames.h"

#include <KvsDebug.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/AcGiTextStyle.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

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

// The graphics styles of text style records by database and resolved name, valid for one refresh stamp.
struct GiTextStyleCache {
  std::int32_t generation = 0;
  std::map<std::pair<AcDbDatabase*, std::u16string>, AcGiTextStyle> styles;
};
GiTextStyleCache& GiCache() {
  static GiTextStyleCache cache;
  return cache;
}

// Differences at or below this keep the record's value.
constexpr double kStyleTol = 0.0001;

// The text's values over the record's, as KvGetGiTextStyle describes.
void PutOver(AcGiTextStyle& style, double height, double oblique, double widthFactor) {
  if (height > 0.0 && std::fabs(height - style.textSize()) > kStyleTol) style.setTextSize(height);
  if (oblique != kvsText::kObliqueFromStyle && std::isfinite(oblique) &&
      std::fabs(oblique - style.obliquingAngle()) > kStyleTol)
    style.setObliquingAngle(oblique);
  if (widthFactor > 0.0 && std::fabs(widthFactor - style.xScale()) > kStyleTol) style.setXScale(widthFactor);
}

}  // namespace

bool KvGetGiTextStyle(AcGiTextStyle& style, const WCHAR* name, AcDbDatabase* database, double height,
                      double oblique, double widthFactor) {
  std::u16string styleName = name ? name : u"";
  if (styleName.empty()) styleName = kvs::gate::StandardTextStyleName();
  GiTextStyleCache& cache = GiCache();
  const std::int32_t generation = kvs::gate::GenerationValue();
  if (cache.generation != generation) {
    cache.styles.clear();
    cache.generation = generation;
  }
  const auto key = std::make_pair(database, styleName);
  auto found = cache.styles.find(key);
  if (found == cache.styles.end()) {
    AcDbObjectId id;
    AcGiTextStyle made;
    if (FAILED(CEntCvt::GetTextStyleId(id, styleName.c_str(), database, true)) ||
        fromAcDbTextStyle(made, id) != Acad::eOk) {
      style = AcGiTextStyle();
      PutOver(style, height, oblique, widthFactor);
      return false;
    }
    found = cache.styles.emplace(key, made).first;
  }
  style = found->second;
  PutOver(style, height, oblique, widthFactor);
  return true;
}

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

void kvs::gate::ResetTextStyleCache() {
  Cache() = TextStyleCache{};
  GiCache() = GiTextStyleCache{};
}

void CEntCvt::ResetCaches() {
  kvs::gate::ResetLinetypeCodes();
  kvs::gate::ResetTextStyleCache();
  kvs::gate::ResetLineSettings();
  kvs::gate::ResetClassIds();
}
