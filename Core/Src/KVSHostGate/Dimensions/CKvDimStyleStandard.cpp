// The standard dimension style of a drawing: its values by product and drafting standard, its child
// styles, and making it current.
#include <Host/AcDbSymbolTables.h>
#include <KvTyp/KvTyp.h>

#include <numbers>

#include "Dimensions/CKvDimStyle.h"

namespace {

constexpr std::int32_t kProductMorvelt = 8;
// The drafting standard asked of the style manager when it has none set: "any other standard".
constexpr std::int32_t kDefaultStandard = 0x8000;
constexpr double kRightAngle = std::numbers::pi / 2.0;

enum class RowSet { Product8, Standard1, Standard2, Other };

RowSet ChooseRows() {
  if (gpKvContext && gpKvContext->GetProductCode() == kProductMorvelt) return RowSet::Product8;
  const std::int32_t standard =
      gpKvStyleManager ? gpKvStyleManager->getStandard(kDefaultStandard) : kDefaultStandard;
  if (standard == 1) return RowSet::Standard1;
  if (standard == 2 || standard == 1024) return RowSet::Standard2;
  return RowSet::Other;
}

double CurrentScale() {
  return gpKvStyleManager ? gpKvStyleManager->GetCurrentScale(true) : 1.0;
}

AcCmColor ByBlock() {
  AcCmColor color;
  (void)color.setColorIndex(0);  // a constant
  return color;
}

void SetArrows(AcDbDimStyleTableRecord* r, const ACHAR* arrow) {
  r->setDimblk(arrow);
  r->setDimblk1(arrow);
  r->setDimblk2(arrow);
}

void SetLines(AcDbDimStyleTableRecord* r, bool suppressed) {
  r->setDimsd1(suppressed);
  r->setDimsd2(suppressed);
  r->setDimse1(suppressed);
  r->setDimse2(suppressed);
}

// The values of the standard style by row set; a variable a row set leaves out keeps its value.
void FillStandard(AcDbDimStyleTableRecord* r, RowSet rows, const AcDbObjectId& textStyle) {
  struct Common {
    double dli, exe, exo, asz, cen, txt, gap;
    int tmove, dec, adec, zin, azin;
    bool toh;
    ACHAR dsep;
  };
  Common c{};
  switch (rows) {
    case RowSet::Product8:
      c = {8, 1, 0, 3, 3, 3, 1, 0, 2, 0, 0, 0, false, u'.'};
      break;
    case RowSet::Standard1:
      c = {10, 1.25, 0, 5, 5, 5, 2, 1, 3, 3, 8, 2, true, u','};
      break;
    case RowSet::Standard2:
      c = {7, 2, 0.625, 2.5, 2.5, 2.5, 1, 1, 3, 3, 8, 2, false, u','};
      break;
    case RowSet::Other:
      c = {3.75, 1.25, 0.625, 2.5, 2.5, 2.5, 1, 0, 2, 0, 8, 0, false, u'.'};
      break;
  }
  r->setDimdli(c.dli);
  r->setDimexe(c.exe);
  r->setDimexo(c.exo);
  r->setDimasz(c.asz);
  r->setDimcen(c.cen);
  if (rows == RowSet::Product8) SetLines(r, true);
  if (rows == RowSet::Standard2) SetLines(r, false);
  r->setDimtxsty(textStyle);
  r->setDimtxt(c.txt);
  r->setDimtad(1);
  r->setDimgap(c.gap);
  if (rows == RowSet::Product8) r->setDimtix(true);
  r->setDimtih(false);
  r->setDimtoh(c.toh);
  r->setDimtfill(1);
  r->setDimtmove(c.tmove);
  r->setDimtofl(true);
  if (rows == RowSet::Product8) r->setDimtofl(false);
  r->setDimscale(rows == RowSet::Product8 ? 0.1 : rows == RowSet::Standard2 ? CurrentScale() : 0.0);
  r->setDimdec(c.dec);
  r->setDimadec(c.adec);
  r->setDimzin(c.zin);
  r->setDimazin(c.azin);
  if (rows != RowSet::Product8) r->setDimtzin(8);
  r->setDimrnd(0.0);
  r->setDimdsep(c.dsep);
  if (rows == RowSet::Standard1 || rows == RowSet::Standard2) {
    r->setDimjogang(kRightAngle);
    r->setDimtfac(0.75);
    r->setDimarcsym(1);
  }
  if (rows == RowSet::Standard2) {
    SetArrows(r, u"_Oblique");
    r->setDimsah(false);
    r->setDimldrblk(u"");
    r->setDimclrd(ByBlock());
    r->setDimclre(ByBlock());
    r->setDimlwd(AcDb::kLnWtByBlock);
    r->setDimlwe(AcDb::kLnWtByBlock);
    r->setDimdle(2.0);
  }
  if (rows == RowSet::Other) {
    r->setDimtfac(1.0);
    r->setDimaltd(3);
    r->setDimalttd(3);
    r->setDimaltf(0.0394);
    r->setDimtolj(0);
    r->setDimtdec(2);
  }
}

// Adds a copied child record under the name; a name the table holds already keeps its record and the
// copy is discarded.
void AddChild(AcDbDimStyleTable* table, AcDbDimStyleTableRecord* child, const KvsStringW& name) {
  if (child->setName(name) != Acad::eOk || table->has(name) || table->add(child) != Acad::eOk) {
    delete child;
    return;
  }
  child->close();
}

KvsStringW ChildName(const KvsStringW& name, const WCHAR* suffix) {
  KvsStringW child = name;
  child += suffix;
  return child;
}

// Standard 1: copies of the filled record for diameters ("$3") and angles ("$2").
void AddCopiedChildren(AcDbDimStyleTable* table, const AcDbDimStyleTableRecord* filled,
                       const KvsStringW& name) {
  if (auto* diameter = AcDbDimStyleTableRecord::cast(filled->clone())) {
    diameter->setDimupt(true);
    diameter->setDimtmove(0);
    diameter->setDimatfit(2);
    AddChild(table, diameter, ChildName(name, u"$3"));
  }
  if (auto* angular = AcDbDimStyleTableRecord::cast(filled->clone())) {
    angular->setDimtmove(0);
    AddChild(table, angular, ChildName(name, u"$2"));
  }
}

// The values the diameter and radial children of standards 2 and 1024 share.
void FillCommonChild(AcDbDimStyleTableRecord* r, const AcDbObjectId& textStyle) {
  r->setDimlwd(AcDb::kLnWtByBlock);
  r->setDimsd1(false);
  r->setDimsd2(false);
  r->setDimclre(ByBlock());
  r->setDimlwe(AcDb::kLnWtByBlock);
  SetArrows(r, u"_Open30");
  r->setDimasz(2.5);
  r->setDimcen(2.5);
  r->setDimtxsty(textStyle);
  r->setDimtad(1);
  r->setDimgap(1.0);
  r->setDimtxt(2.5);
  r->setDimtofl(true);
  r->setDimtih(false);
  r->setDimtoh(true);
  r->setDimrnd(0.0);
  r->setDimadec(0);
  r->setDimdec(0);
}

// A new child record of the table under the name followed by the suffix, open for write, with the text
// style and the by-block dimension line colour; null when the table holds that name already (the child
// keeps its values) or refuses the record. Made resident first, so that its arrows are looked up in the
// table's own drawing.
AcDbDimStyleTableRecord* NewChild(AcDbDimStyleTable* table, const KvsStringW& name, const WCHAR* suffix,
                                  const AcDbObjectId& textStyle) {
  const KvsStringW childName = ChildName(name, suffix);
  if (table->has(childName)) return nullptr;
  auto* r = new AcDbDimStyleTableRecord;
  if (r->setName(childName) != Acad::eOk || table->add(r) != Acad::eOk) {
    delete r;
    return nullptr;
  }
  r->setDimtxsty(textStyle);
  r->setDimclrd(ByBlock());
  return r;
}

// Standards 2 and 1024: new angular ("$2"), diameter ("$3"), leader ("$7") and radial ("$4") children.
void AddNewChildren(AcDbDimStyleTable* table, const KvsStringW& name, const AcDbObjectId& textStyle) {
  const double scale = CurrentScale();
  if (AcDbDimStyleTableRecord* r = NewChild(table, name, u"$2", textStyle)) {
    r->setDimlwd(AcDb::kLnWtByBlock);
    r->setDimdli(7.0);
    r->setDimsd1(false);
    r->setDimsd2(false);
    r->setDimclre(ByBlock());
    r->setDimlwe(AcDb::kLnWtByBlock);
    r->setDimtxt(2.5);
    r->setDimexo(0.625);
    r->setDimse1(false);
    r->setDimse2(false);
    SetArrows(r, u"_Open30");
    r->setDimasz(2.5);
    r->setDimtad(1);
    r->setDimgap(1.0);
    r->setDimtih(false);
    r->setDimtoh(true);
    r->setDimrnd(0.0);
    r->setDimadec(0);
    r->setDimdec(0);
    r->setDimdsep(u',');
    r->setDimarcsym(1);
    r->setDimtfill(1);
    r->setDimscale(scale);
    r->setDimtzin(8);
    r->close();
  }
  if (AcDbDimStyleTableRecord* r = NewChild(table, name, u"$3", textStyle)) {
    FillCommonChild(r, textStyle);
    r->setDimupt(true);
    r->setDimtmove(0);
    r->setDimatfit(1);
    r->setDimdsep(u',');
    r->setDimtfill(1);
    r->setDimscale(scale);
    r->setDimtzin(8);
    r->close();
  }
  if (AcDbDimStyleTableRecord* r = NewChild(table, name, u"$7", textStyle)) {
    r->setDimlwd(AcDb::kLnWtByBlock);
    r->setDimldrblk(u"_Dot");
    r->setDimasz(1.0);
    r->setDimtad(1);
    r->setDimgap(1.0);
    r->setDimtxt(2.5);
    r->setDimtih(false);
    r->setDimtoh(true);
    r->setDimrnd(0.0);
    r->setDimadec(0);
    r->setDimdec(0);
    r->setDimtfill(1);
    r->setDimscale(scale);
    r->close();
  }
  if (AcDbDimStyleTableRecord* r = NewChild(table, name, u"$4", textStyle)) {
    FillCommonChild(r, textStyle);
    r->setDimdsep(u',');
    r->setDimtfill(1);
    r->setDimjogang(kRightAngle);
    r->setDimscale(scale);
    r->setDimtzin(8);
    r->close();
  }
}

void MakeCurrent(AcDbDatabase* pDb, const AcDbObjectId& id) {
  // A record of the drawing's own table, which the host handed out.
  (void)pDb->setDimstyle(id);
  (void)pDb->setDimstyleData(id);
}

}  // namespace

void EnsureStandardDimStyle(AcDbDatabase* pDb, bool refill, const AcDbObjectId& textStyleId,
                            bool makeCurrent) {
  if (!pDb || !gpKvStyleManager) return;
  const KvsStringW name = gpKvStyleManager->CurrentDimStyle(true);
  if (name.IsEmpty()) return;
  AcDbDimStyleTable* pDST = nullptr;
  if (pDb->getDimStyleTable(pDST, AcDb::kForWrite) != Acad::eOk) return;
  AcDbDimStyleTableRecord* pRecord = nullptr;
  const Acad::ErrorStatus found = pDST->getAt(name, pRecord, AcDb::kForWrite);
  if (found == Acad::eOk && !refill) {
    const AcDbObjectId id = pRecord->objectId();
    pRecord->close();
    pDST->close();
    if (makeCurrent) MakeCurrent(pDb, id);
    return;
  }
  if (found == Acad::eKeyNotFound) {
    pRecord = new AcDbDimStyleTableRecord;
    if (pRecord->setName(name) != Acad::eOk || pDST->add(pRecord) != Acad::eOk) {
      delete pRecord;
      pRecord = nullptr;
    }
  } else if (found != Acad::eOk) {
    pRecord = nullptr;  // another failure leaves the drawing as it is
  }
  if (!pRecord) {
    pDST->close();
    return;
  }

  const RowSet rows = ChooseRows();
  FillStandard(pRecord, rows, textStyleId);
  if (rows == RowSet::Standard1) AddCopiedChildren(pDST, pRecord, name);
  if (rows == RowSet::Standard2) AddNewChildren(pDST, name, textStyleId);
  ApplyDimStyleXmlDefaults(pRecord, name);
  const AcDbObjectId id = pRecord->objectId();
  pRecord->close();
  if (makeCurrent) MakeCurrent(pDb, id);
  pDST->close();
}
