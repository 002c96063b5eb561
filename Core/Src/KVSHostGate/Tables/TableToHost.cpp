// A platform table to a host table.
#include "Tables/TableConversion.h"
#include "Tables/TableValueMaps.h"

#include "EntCvt/CEntCvt.h"
#include "Managers/IdLinkMap.h"
#include "Styles/CKvStyleManager.h"

#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypFormattedText.h>
#include <KvsDebug.h>
#include <KvsIds.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbSymbolTables.h>

#include <string>

namespace kvs::gate::tables {

namespace {

// The text settings a platform default stands for; the text-format object's when it can be made.
struct TextDefaults {
  DWORD color = KVS_COLOR_BYBLOCK;
  std::int32_t lineWeight = KVS_LINEWEIGHT_BYBLOCK;
  double textHeight = 2.5;
};

TextDefaults ReadTextDefaults() {
  TextDefaults defaults;
  IKvObject* object = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->CreateObject(CLSID_KvFormattedText, &object)) || !object)
    return defaults;
  {
    MComQIPtr<IKvFormattedText, &IID_IKvFormattedText> format(object);
    object->Release();  // the reference CreateObject gave; the query holds its own
    if (format) {
      defaults.color = format->GetDefaultColor();
      defaults.lineWeight = format->GetDefaultLineWeight();
      defaults.textHeight = format->GetDefaultTextHeight();
    }
  }
  return defaults;
}

// Words a formula holds that the host cannot evaluate: the cell keeps its evaluated text then.
bool HostEvaluates(const KvsStringW& formula) {
  if (formula.IsEmpty()) return false;
  for (const WCHAR* word : {u"Object", u"ClassName", u"Row"})
    if (formula.Find(word) >= 0) return false;
  return true;
}

// Every step's status: the first failure is kept.
struct Steps {
  Acad::ErrorStatus status = Acad::eOk;
  void operator()(Acad::ErrorStatus step) {
    if (status == Acad::eOk) status = step;
  }
  bool ok() const { return status == Acad::eOk; }
};

// The table style made from the platform table's defaults, added to the database under the product's
// name ("%s %i" with 1, 2, 3 ... while the name is taken).
bool MakeTableStyle(IKvTable* table, const TextDefaults& defaults, AcDbDatabase* database, AcDbObjectId& styleId) {
  auto* style = new AcDbTableStyle;
  Steps steps;
  steps(style->createCellStyle(u"Data"));
  steps(style->setAlignment(AlignmentToHost(table->GetAlignment(-1, -1))));
  steps(style->setColor(ColorToHost(table->GetColor(-1, -1), defaults.color)));
  double horizontal = 0.0, vertical = 0.0;
  table->GetMargins(-1, -1, horizontal, vertical);
  const double textHeight = table->GetTextHeight(-1, -1);
  steps(style->setMargin(AcDb::kCellMarginLeft, horizontal));
  steps(style->setMargin(AcDb::kCellMarginRight, horizontal));
  steps(style->setMargin(AcDb::kCellMarginTop, 0.25 * textHeight));
  steps(style->setMargin(AcDb::kCellMarginBottom, 0.25 * textHeight));
  steps(style->setTextHeight(textHeight));
  steps(style->setTextStyle(TextStyleIdOf(table->GetTextStyle(-1, -1), database)));
  steps(style->setFlowDirection(table->GetFlowDirection() == 1 ? AcDb::kBtoT : AcDb::kTtoB));
  for (int mask : kPlatformEdges) {
    KvTableEdge edge;
    if (FAILED(table->GetEdge(-1, -1, mask, edge))) continue;
    const int hostMask = EdgeMaskToHost(mask);
    steps(style->setGridColor(ColorToHost(edge.color, defaults.color), hostMask));
    steps(style->setGridLineWeight(LineWeightToHost(edge.lineWeight, defaults.lineWeight), hostMask));
    steps(style->setGridVisibility(edge.visible ? AcDb::kVisible : AcDb::kInvisible, hostMask));
  }
  if (steps.ok()) {
    const KvsStringW product = gpKvContext ? gpKvContext->GetName(0) : KvsStringW();
    KvsStringW name = product;
    for (int number = 1;; ++number) {
      steps.status = style->postTableStyleToDb(database, name.GetString(), styleId);
      if (steps.status != Acad::eDuplicateRecordName || number > 100000) break;
      name.Format(u"%s %i", product.GetString(), number);
    }
  }
  if (!steps.ok()) {
    delete style;
    return false;
  }
  style->close();
  return true;
}

bool ConvertCells(IKvTable* table, const TextDefaults& defaults, AcDbDatabase* database, AcDbTable* host) {
  Steps steps;
  const std::int32_t rows = table->GetRowCount(), columns = table->GetColumnCount();
  for (std::int32_t row = 0; row < rows && steps.ok(); ++row) {
    for (std::int32_t column = 0; column < columns && steps.ok(); ++column) {
      steps(host->setColumnWidth(column, table->GetColumnWidth(column)));
      std::int32_t lastRow = row, lastColumn = column;
      if (SUCCEEDED(table->GetMergeRange(row, column, lastRow, lastColumn)) &&
          (lastRow > row || lastColumn > column))
        steps(host->mergeCells(row, lastRow, column, lastColumn));
      steps(host->setCellStyle(row, column, table->GetCellStyle(row, column).GetString()));
      steps(host->setRotation(row, column, table->GetRotation(row, column) != 0 ? 1.0 : 0.0));
      steps(host->setAlignment(row, column, AlignmentToHost(table->GetAlignment(row, column))));
      steps(host->setContentColor(row, column, ColorToHost(table->GetColor(row, column), defaults.color)));
      steps(host->setTextHeight(row, column, table->GetTextHeight(row, column)));
      double horizontal = 0.0, vertical = 0.0;
      table->GetMargins(row, column, horizontal, vertical);
      steps(host->setMargin(row, column, AcDb::kCellMarginLeft, horizontal));
      steps(host->setMargin(row, column, AcDb::kCellMarginRight, horizontal));
      steps(host->setMargin(row, column, AcDb::kCellMarginTop, vertical));
      steps(host->setMargin(row, column, AcDb::kCellMarginBottom, vertical));
      steps(host->setDataType(row, column, AcValue::kGeneral));
      const KvsStringW formula = table->GetFormula(row, column);
      if (HostEvaluates(formula))
        steps(host->setFormula(row, column, formula.GetString()));
      else
        steps(host->setTextString(row, column, table->GetText(row, column).GetString()));
      const DWORD background = table->GetBackground(row, column);
      if (background == kNoFill)
        steps(host->setBackgroundColorNone(row, column, true));
      else
        steps(host->setBackgroundColor(row, column, ColorToHost(background, defaults.color)));
      steps(host->setTextStyle(row, column, TextStyleIdOf(table->GetTextStyle(row, column), database)));
      for (int mask : kPlatformEdges) {
        KvTableEdge edge;
        if (FAILED(table->GetEdge(row, column, mask, edge))) continue;
        const int hostMask = EdgeMaskToHost(mask);
        steps(host->setGridColor(row, column, hostMask, ColorToHost(edge.color, defaults.color)));
        steps(host->setGridLineWeight(row, column, hostMask, LineWeightToHost(edge.lineWeight, defaults.lineWeight)));
        steps(host->setGridVisibility(row, column, hostMask, edge.visible ? AcDb::kVisible : AcDb::kInvisible));
      }
    }
    steps(host->setRowHeight(row, table->GetRowHeight(row)));
  }
  return steps.ok();
}

AcGeMatrix3d ToHostMatrix(const KvGeMatrix3d& m) {
  AcGeMatrix3d result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result.entry[r][c] = m.entry[r][c];
  return result;
}

}  // namespace

void EraseMadeTableStyle(const AcDbObjectId& styleId) {
  if (styleId.isNull()) return;
  AcDbDictionary* dictionary = nullptr;
  if (acdbOpenObject(dictionary, AcDbTableStyle::dictionaryId(styleId.database()), AcDb::kForWrite) == Acad::eOk) {
    dictionary->remove(styleId);
    dictionary->close();
  }
  AcDbTableStyle* style = nullptr;
  if (acdbOpenObject(style, styleId, AcDb::kForWrite) != Acad::eOk) return;
  style->erase();
  style->close();
}

AcDbObjectId TextStyleIdOf(const KvsStringW& name, AcDbDatabase* database) {
  // The style manager's style of the name (its default style for an empty name) first: its platform id
  // names the record. The gate's manager makes a missing style, which the table lookup then finds.
  if (gpKvStyleManager) {
    if (const IKvStyleManager::TextStylePtr style = gpKvStyleManager->GetTextStyle(name.GetString()); style) {
      const AcDbObjectId record = gIdsManager.getIdByKvsId(style->getWorkID());
      if (!record.isNull()) return record;
    }
  }
  AcDbObjectId id;
  if (FAILED(CEntCvt::GetTextStyleId(id, name.GetString(), database, true))) id.setNull();
  return id;
}

KvsStringW TextStyleNameOf(const AcDbObjectId& styleId) {
  KvsStringW name;
  AcDbTextStyleTableRecord* record = nullptr;
  if (styleId.isNull() || acdbOpenObject(record, styleId, AcDb::kForRead) != Acad::eOk) return name;
  const ACHAR* text = nullptr;
  if (record->getName(text) == Acad::eOk && text) name = text;
  record->close();
  return name;
}

bool PlatformTableToHost(IKvTable* table, IKvObject* object, AcDbTable* hostTable) {
  if (!table || !object || !hostTable) return false;
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> dbObject(object);
  const MComQIPtr<IKvDocument, &IID_IKvDocument> document =
      dbObject ? dbObject->getDocument() : MComQIPtr<IKvDocument, &IID_IKvDocument>();
  AcDbDatabase* pDb = CKvStyleManager::DocumentDatabase(document.p);
  RETERRIF3(!pDb, E_FAIL, false);

  const TextDefaults defaults = ReadTextDefaults();
  const std::int32_t rows = table->GetRowCount(), columns = table->GetColumnCount();
  if (hostTable->setSize(rows, columns) != Acad::eOk) return false;
  AcDbObjectId styleId;
  if (!MakeTableStyle(table, defaults, pDb, styleId)) return false;
  // A failure from here on takes the new style out of the drawing again.
  const auto failed = [&styleId] {
    EraseMadeTableStyle(styleId);
    return false;
  };
  Steps steps;
  steps(hostTable->setTableStyle(styleId));
  steps(hostTable->setDirection(AcGeVector3d(1, 0, 0)));
  steps(hostTable->unmergeCells(0, rows, 0, columns));
  if (!steps.ok() || !ConvertCells(table, defaults, pDb, hostTable)) return failed();

  const KvGePoint3d at = table->GetInsertionPoint();
  steps(hostTable->setPosition(AcGePoint3d(at.x, at.y, at.z)));
  for (std::int32_t column = columns - 1; column >= 0; --column)
    if (table->IsColumnHidden(column)) steps(hostTable->setColumnHidden(column, true));
  if (!steps.ok()) return failed();

  if (MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(object); entity) {
    steps(hostTable->setColor(CEntCvt::ColorToAc(entity->getColor())));
    const KvsStringW layer = entity->getLayer();
    if (!layer.IsEmpty()) steps(hostTable->setLayer(layer.GetString()));
    const AcDbObjectId linetype = CEntCvt::GetLinetypeId(entity->getLinetype(), pDb);
    if (!linetype.isNull()) steps(hostTable->setLinetype(linetype));
    steps(hostTable->setLineWeight(CEntCvt::LineWeightToAc(entity->getLineWeight())));
    if (!steps.ok()) return failed();
    KvGeMatrix3d placement;
    if (SUCCEEDED(entity->getMatrix(placement)) && !placement.isIdentity())
      if (hostTable->transformBy(ToHostMatrix(placement)) != Acad::eOk) return failed();
  }
  return true;
}

}  // namespace kvs::gate::tables
