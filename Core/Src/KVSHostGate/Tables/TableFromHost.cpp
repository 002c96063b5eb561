// A host table to a platform table.
#include "Tables/TableConversion.h"
#include "Tables/TableValueMaps.h"

#include "EntCvt/CEntCvt.h"

#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypFormattedText.h>
#include <KvxCtl/KvxMText.h>
#include <KvsIds.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kvs::gate::tables {

namespace {

using FormatPtr = MComQIPtr<IKvFormattedText, &IID_IKvFormattedText>;

FormatPtr MakeTextFormat() {
  FormatPtr format;
  IKvObject* object = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->CreateObject(CLSID_KvFormattedText, &object)) || !object)
    return format;
  format = object;
  object->Release();  // the reference CreateObject gave; the query holds its own
  return format;
}

// Whole degrees of an angle in radians, truncated toward zero and kept within the integer's range
// (NaN gives 0).
std::int32_t WholeDegrees(double radians) {
  const double degrees = std::trunc(radians * 180.0 / std::numbers::pi);
  if (std::isnan(degrees)) return 0;
  if (degrees >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (degrees <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(degrees);
}

KvsStringW BlockNameOf(const AcDbObjectId& blockId) {
  KvsStringW name;
  AcDbBlockTableRecord* record = nullptr;
  if (acdbOpenObject(record, blockId, AcDb::kForRead) != Acad::eOk) return name;
  const ACHAR* text = nullptr;
  if (record->getName(text) == Acad::eOk && text) name = text;
  record->close();
  return name;
}

// Whether a host text carries formatting codes.
bool IsFormatted(const KvsStringW& text) {
  return text.Find(u'\\') >= 0 || text.Find(u'{') >= 0;
}

struct Results {
  HRESULT hr = S_OK;
  void operator()(HRESULT step) {
    if (SUCCEEDED(hr) && FAILED(step)) hr = step;
  }
  bool ok() const { return SUCCEEDED(hr); }
};

// The cell's content: a block, or a data type with a formula or a text (formatted text split into
// chunks, the first chunk's look applied).
void ConvertContent(const AcDbTable* host, int row, int column, IKvTable* table, IKvFormattedText* format,
                    Results& results) {
  if (host->cellType(row, column) == AcDb::kBlockCell) {
    KvGeMatrix3d transform;
    transform.setToRotation(host->rotation(row, column), KvGeVector3d(0, 0, 1), KvGePoint3d());
    KvGeMatrix3d scaling;
    scaling.setToScaling(host->blockScale(row, column), KvGePoint3d());
    transform.postMultBy(scaling);
    results(table->SetBlockContent(row, column, BlockNameOf(host->blockTableRecordId(row, column)).GetString(),
                                   transform));
    return;
  }
  const AcValue::DataType type = host->dataType(row, column);
  const std::int32_t platformType =
      type == AcValue::kLong || type == AcValue::kDouble ? 1 : type == AcValue::kGeneral ? 0 : 2;
  results(table->SetDataType(row, column, platformType));
  if (host->hasFormula(row, column)) {
    results(table->SetFormula(row, column, TakeHostString(host->formula(row, column)).GetString()));
  } else {
    const KvsStringW text = TakeHostString(host->textString(row, column));
    if (!IsFormatted(text) || !format) {
      results(table->SetText(row, column, text.GetString()));
    } else {
      format->SetDefaultTextStyle(TextStyleNameOf(host->textStyle(row, column)).GetString());
      KvsArray<KvSimpleChunk> chunks;
      results(ConvertRawMTextToSimpleChunks(text.GetString(), chunks, format));
      KvsStringW plain;
      for (int i = 0; i < chunks.GetSize(); ++i) plain += chunks[i].text;
      if (chunks.GetSize() > 0) {
        const KvSimpleChunk& first = chunks[0];
        const DWORD color = first.colorIndex >= 0
                                ? CEntCvt::ColorFromIndex(static_cast<Adesk::UInt16>(first.colorIndex))
                                : first.color;
        results(table->SetTextFormat(row, column, first.height, first.widthFactor,
                                     first.oblique * std::numbers::pi / 180.0, color, first.font.GetString()));
      }
      results(table->SetText(row, column, plain.GetString()));
    }
  }
  if (type == AcValue::kString) results(table->SetTextMark(row, column, true));
}

void ConvertEdges(const AcDbTable* host, int row, int column, IKvTable* table, Results& results) {
  for (int hostMask : {AcDb::kLeftMask, AcDb::kTopMask, AcDb::kRightMask, AcDb::kBottomMask}) {
    const auto edge = static_cast<AcDb::CellEdgeMask>(hostMask);
    KvTableEdge value;
    if (host->gridVisibility(row, column, edge) == AcDb::kVisible) {
      value.color = ColorFromHost(host->gridColor(row, column, edge));
      value.lineWeight = LineWeightFromHost(host->gridLineWeight(row, column, edge));
    } else {
      value.color = kNoFill;
      value.visible = false;
    }
    results(table->SetEdge(row, column, EdgeMaskFromHost(hostMask), value));
  }
}

}  // namespace

bool HostTableToPlatform(const AcDbTable* host, IKvObject* object) {
  MComQIPtr<IKvTable, &IID_IKvTable> table(object);
  if (!host || !table) return false;
  const FormatPtr format = MakeTextFormat();
  const int rows = host->numRows(), columns = host->numColumns();
  Results results;
  results(table->SetScale(1.0));
  results(table->SetSize(rows, columns));

  results(table->SetAlignment(-1, -1, AlignmentFromHost(host->alignment(AcDb::kDataRow))));
  results(table->SetColor(-1, -1, ColorFromHost(host->contentColor(AcDb::kDataRow))));
  results(table->SetTextHeight(-1, -1, host->textHeight(AcDb::kDataRow)));
  results(table->SetTextStyle(-1, -1, TextStyleNameOf(host->textStyle(AcDb::kDataRow)).GetString()));
  double horizontal = 0.0, vertical = 0.0;
  table->GetMargins(-1, -1, horizontal, vertical);
  results(table->SetMargins(-1, -1, host->horzCellMargin(), vertical));
  results(table->SetFlowDirection(host->flowDirection() == AcDb::kBtoT ? 1 : 0));

  double heights = 0.0;
  for (int row = 0; row < rows && results.ok(); ++row) {
    heights += host->rowHeight(row);
    results(table->SetRowHeight(row, host->rowHeight(row)));
    for (int column = 0; column < columns && results.ok(); ++column) {
      results(table->SetColumnWidth(column, host->columnWidth(column)));
      int minRow = row, maxRow = row, minColumn = column, maxColumn = column;
      const bool merged = host->isMergedCell(row, column, &minRow, &maxRow, &minColumn, &maxColumn);
      if (merged && (minRow != row || minColumn != column)) continue;  // covered by its range's top-left cell
      if (merged && (maxRow > minRow || maxColumn > minColumn))
        results(table->SetMergeRange(row, column, maxRow, maxColumn));
      results(table->SetAlignment(row, column, AlignmentFromHost(host->alignment(row, column))));
      results(table->SetColor(row, column, ColorFromHost(host->contentColor(row, column))));
      results(table->SetTextHeight(row, column, host->textHeight(row, column)));
      results(table->SetMargins(row, column, host->margin(row, column, AcDb::kCellMarginLeft),
                                host->margin(row, column, AcDb::kCellMarginTop)));
      if (host->cellType(row, column) != AcDb::kBlockCell)
        results(table->SetRotation(row, column, WholeDegrees(host->rotation(row, column))));
      if (!host->isBackgroundColorNone(row, column))
        results(table->SetBackground(row, column, ColorFromHost(host->backgroundColor(row, column))));
      ConvertContent(host, row, column, table.p, format.p, results);
      results(table->SetTextStyle(row, column, TextStyleNameOf(host->textStyle(row, column)).GetString()));
      ConvertEdges(host, row, column, table.p, results);
    }
  }
  if (!results.ok()) return false;

  if (heights != 0.0) {
    if (MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(object); entity) {
      entity->setColor(CEntCvt::ColorFromAc(host->color()));
      entity->setLayer(TakeHostString(GetEntityLayerName(host)).GetString());
      entity->setLinetype(CEntCvt::GetLinetypeCode(host->linetypeId()));
      entity->setLineWeight(CEntCvt::LineWeightFromAc(host->lineWeight()));
      const AcGeMatrix3d m = host->blockTransform();
      KvGeMatrix3d placement;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) placement.entry[r][c] = m.entry[r][c];
      if (FAILED(entity->transform(placement))) return false;
    }
  }
  return true;
}

}  // namespace kvs::gate::tables
