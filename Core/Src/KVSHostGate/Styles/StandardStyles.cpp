// The standard text style and the standard linetypes of a drawing.
#include "Styles/StandardStyles.h"

#include "EntCvt/EntCvtStyleNames.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypFrames.h>
#include <KvxCtl/KvStyleManagerPrototype.h>
#include <KvsDebug.h>

#include <Host/AcDbSymbolTables.h>

#include <optional>
#include <string>

namespace {

constexpr double kStandardObliquing = 0.26179938783333334;
constexpr const ACHAR* kStandardFontFile = u"QX_Gost2304.shx";
constexpr std::int32_t kSecondFileIndex = 14;
constexpr std::int32_t kProductMorvelt = 8;
constexpr std::int32_t kProductWithoutLinetypes = 32;

std::int32_t ProductCode() {
  return gpKvContext ? gpKvContext->GetProductCode() : 0;
}

// The two linetype files, worked out on first use: the platform folder's product file and "kvwkp.lin".
struct LinetypeFiles {
  std::u16string main;
  std::u16string second;
};
std::optional<LinetypeFiles> gFiles;

const LinetypeFiles& Files() {
  if (!gFiles) {
    const std::u16string folder = gpKvContext ? std::u16string(gpKvContext->GetName(7)) : std::u16string();
    gFiles = LinetypeFiles{folder + (ProductCode() == kProductMorvelt ? u"Morvelt.lin" : u"GOST 2.303-68.lin"),
                           folder + u"kvwkp.lin"};
  }
  return *gFiles;
}

void Load(AcDbDatabase* pDb, const ACHAR* name, const std::u16string& file) {
  pDb->loadLineTypeFile(name, file.c_str());  // a missing name or file, or a present linetype, is no error
}

// The standard linetype of an index from its file; nothing when the index names none.
void LoadIndex(AcDbDatabase* pDb, std::int32_t index) {
  KvsStringW name;
  if (!gpKvStyleManager || gpKvStyleManager->GetStandardLinetypeName(index, name) != S_OK) return;
  Load(pDb, name, index == kSecondFileIndex ? Files().second : Files().main);
}

// TEXTSIZE becomes 5 times the current scale, then the record is filled as a standard one.
void Fill(AcDbDatabase* pDb, AcDbTextStyleTableRecord* record) {
  const double scale = gpKvStyleManager ? gpKvStyleManager->GetCurrentScale(KvTKVLLikeScale(nullptr, 0x8000)) : 1.0;
  LOGERRIF(pDb->setTextsize(5.0 * scale) != Acad::eOk, E_FAIL);
  FillStandardTextStyleRecord(pDb, record, kStandardObliquing);
}

}  // namespace

void EnsureStandardTextStyle(AcDbDatabase* pDb, bool refill, AcDbObjectId& idStyle, bool makeCurrent) {
  if (!pDb) return;
  if (gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_26)) {
    idStyle = pDb->textstyle();
    return;
  }
  AcDbTextStyleTable* table = nullptr;
  if (pDb->getTextStyleTable(table, AcDb::kForWrite) != Acad::eOk) return;
  const std::u16string name = kvs::gate::StandardTextStyleName();
  AcDbTextStyleTableRecord* record = nullptr;
  const Acad::ErrorStatus found = table->getAt(name.c_str(), record, AcDb::kForWrite);
  if (found == Acad::eOk && !refill) {
    idStyle = record->objectId();
    record->close();
    table->close();
    if (makeCurrent) (void)pDb->setTextstyle(idStyle);  // the record the host handed out
    return;
  }
  bool ok = found == Acad::eOk;
  if (found == Acad::eKeyNotFound) {
    record = new AcDbTextStyleTableRecord;
    (void)record->setName(name.c_str());  // the standard name, a constant
    ok = table->add(idStyle, record) == Acad::eOk;
    if (!ok) {
      delete record;
      record = nullptr;
    }
  }
  table->close();
  if (!record) return;
  Fill(pDb, record);
  idStyle = record->objectId();
  record->close();
  if (makeCurrent && ok) (void)pDb->setTextstyle(idStyle);  // the record the host handed out
}

HRESULT LoadStandardLinetypes(AcDbDatabase* pDb, std::int32_t index) {
  if (!pDb) return S_OK;
  if (index != 0) {
    LoadIndex(pDb, index);
    return S_OK;
  }
  const std::int32_t product = ProductCode();
  if (product == kProductMorvelt) {
    for (const ACHAR* name : {u"MV_WINDOW", u"MV_WINDOW_WALL", u"MV_CUTCONTOUR", u"MV_PROPERTY_DASH"})
      Load(pDb, name, Files().main);
    return S_OK;
  }
  if (product == kProductWithoutLinetypes) return S_OK;
  for (std::int32_t standard : {4, 3, 5, 6, 8, 9}) LoadIndex(pDb, standard);
  if (gpKvFrmManager && gpKvFrmManager->_slot15()) LoadIndex(pDb, kSecondFileIndex);
  return S_OK;
}

void FillStandardTextStyleRecord(AcDbDatabase* pDb, AcDbTextStyleTableRecord* record, double obliquing) {
  // The drawing's own text size and the standard constants: nothing the host refuses.
  (void)record->setPriorSize(pDb->textsize());
  (void)record->setTextSize(0.0);
  (void)record->setObliquingAngle(ProductCode() == 2 ? 0.0 : obliquing);
  (void)record->setFileName(kStandardFontFile);
}

void ResetStandardLinetypeFiles() {
  gFiles.reset();
}
