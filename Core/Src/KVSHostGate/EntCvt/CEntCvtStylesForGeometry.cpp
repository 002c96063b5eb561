// The text styles and linetypes a platform geometry list needs, put into a drawing before its entities
// are made.
#include "EntCvt/CEntCvt.h"

#include "Styles/StandardStyles.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDbSymbolTables.h>

namespace {

using StyleNames = KvsHashsetEx<KvsStringW>;

void AddLineCode(KvsArray<std::int32_t>& codes, std::int32_t code) {
  for (int i = 0; i < codes.GetSize(); ++i)
    if (codes[i] == code) return;
  codes.Add(code);
}

// Makes the text styles the database lacks, once each, through the style manager.
void CreateMissingTextStyles(AcDbDatabase* pDb, StyleNames& names) {
  KvsArray<KvsStringW> wanted;
  names.CopyTo(wanted);
  AcDbTextStyleTable* pTable = nullptr;
  if (pDb->getTextStyleTable(pTable, AcDb::kForRead) == Acad::eOk) {
    for (int i = 0; i < wanted.GetSize(); ++i)
      if (pTable->has(wanted[i])) names.Remove(wanted[i]);
    pTable->close();
  }
  if (!gpKvStyleManager) return;
  names.CopyTo(wanted);
  for (int i = 0; i < wanted.GetSize(); ++i) LOGERR2(gpKvStyleManager->CreateTextStyle(wanted[i], nullptr));
}

// Loads the standard linetypes of the line codes whose standard linetype the database lacks; a code
// without a standard name is loaded as it is.
void LoadMissingLinetypes(AcDbDatabase* pDb, KvsArray<std::int32_t>& codes) {
  AcDbLinetypeTable* pTable = nullptr;
  if (gpKvStyleManager && pDb->getLinetypeTable(pTable, AcDb::kForRead) == Acad::eOk) {
    for (int i = codes.GetSize() - 1; i >= 0; --i) {
      KvsStringW name;
      if (SUCCEEDED(gpKvStyleManager->GetStandardLinetypeName(codes[i], name)) && !name.IsEmpty() &&
          pTable->has(name))
        codes.RemoveAt(i);
    }
    pTable->close();
  }
  for (int i = 0; i < codes.GetSize(); ++i) LoadStandardLinetypes(pDb, codes[i]);
}

}  // namespace

// The condition texts are the reports' own wording; the grouping of && within || is meant.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
HRESULT CEntCvt::LoadStylesForGeometry(AcDbDatabase* pDb, const kvsGeomEntArray& geometry,
                                       const KvGeomExtendedPropArray* properties, StyleNames* pMapTS,
                                       KvsArray<std::int32_t>* pArrLT) {
  RETERRIF(!pDb, E_FAIL);
  RETERRIF(pMapTS && !pArrLT || !pMapTS && pArrLT, E_FAIL);
#pragma GCC diagnostic pop
  const bool top = !pMapTS;
  StyleNames ownNames(10);
  KvsArray<std::int32_t> ownCodes;
  StyleNames& names = top ? ownNames : *pMapTS;
  KvsArray<std::int32_t>& codes = top ? ownCodes : *pArrLT;

  for (int i = 0; i < geometry.GetSize(); ++i) {
    const KvsEntityGeometry& item = geometry[i];
    AddLineCode(codes, item.linetypeCode());
    if (item.geometryType() == KvsEntityGeometry::kText) {
      const kvsText& text = item.text();
      // An empty name is the standard text style, which the drawing has.
      if (!text.styleName().IsEmpty()) names.Add(text.styleName());
      if (text.geometry()) LoadStylesForGeometry(pDb, *text.geometry(), nullptr, &names, &codes);
    } else if (item.geometryType() == KvsEntityGeometry::kRptShape) {
      LoadStylesForGeometry(pDb, item.rptShape().shape, nullptr, &names, &codes);
    }
  }

  if (properties) {
    KvsStringW linetypeName;
    std::int32_t code = 0;
    AcDbObjectId id;
    if (properties->getSProperty(kGEP_LinetypeName, linetypeName)) id = GetLinetypeIdByName(linetypeName, pDb, false);
    if (!id.isNull()) {
      AddLineCode(codes, GetLinetypeCode(id));
    } else if (properties->getIProperty(kGEP_LinetypeCode, code)) {
      AddLineCode(codes, code);
    }
  }

  if (!top) return S_OK;
  CreateMissingTextStyles(pDb, names);
  LoadMissingLinetypes(pDb, codes);
  return S_OK;
}
