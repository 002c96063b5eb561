// The table entity: its grid, cells and merged ranges (filing in AcDbTableFiling.cpp).
#include <Host/AcDbTable.h>
#include <Host/AcDbXdata.h>
#include <Windows/Testing/Faults.h>

#include "tables/HostNames.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kDefaultRowHeight = 0.7;
constexpr double kDefaultColumnWidth = 2.5;

// The slot of an edge mask's first edge (top, right, bottom, left); -1 without one.
int EdgeSlot(int edge) {
  for (int slot = 0; slot < 4; ++slot)
    if (edge & (1 << slot)) return slot;
  return -1;
}

// The slot of a margin (top, left, bottom, right); -1 for another value.
int MarginSlot(AcDb::CellMargin which) {
  switch (which) {
    case AcDb::kCellMarginTop: return 0;
    case AcDb::kCellMarginLeft: return 1;
    case AcDb::kCellMarginBottom: return 2;
    case AcDb::kCellMarginRight: return 3;
  }
  return -1;
}

const AcDbTable::Cell& DefaultCell() {
  static const AcDbTable::Cell cell;
  return cell;
}

bool Meets(const AcDbTable::Range& a, const AcDbTable::Range& b) {
  return a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minColumn <= b.maxColumn && b.minColumn <= a.maxColumn;
}

}  // namespace

AcDbTable::AcDbTable() {
  m_table.rowHeights.assign(1, kDefaultRowHeight);
  m_table.columnWidths.assign(1, kDefaultColumnWidth);
  m_table.cells.resize(1);
}

Acad::ErrorStatus AcDbTable::Writable(const char* operation) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (operation)
    if (const auto fault = kvs::testing::faults().check(std::string("host.tableEntity.") + operation))
      return kvs::standin::host::InjectedStatus(*fault);
  return Acad::eOk;
}

const AcDbTable::Cell* AcDbTable::CellAt(int row, int column) const {
  if (row < 0 || column < 0 || row >= numRows() || column >= numColumns()) return nullptr;
  return &m_table.cells[static_cast<std::size_t>(row) * m_table.columnWidths.size() + static_cast<std::size_t>(column)];
}

AcDbTable::Cell* AcDbTable::WritableCell(int row, int column, Acad::ErrorStatus& status, const char* operation) {
  status = Writable(operation);
  if (status != Acad::eOk) return nullptr;
  if (!CellAt(row, column)) {
    status = Acad::eInvalidInput;
    return nullptr;
  }
  assertWriteEnabled();
  return const_cast<Cell*>(CellAt(row, column));
}

Acad::ErrorStatus AcDbTable::setSize(int rows, int columns) {
  if (Acad::ErrorStatus status = Writable("setSize"); status != Acad::eOk) return status;
  if (rows < 1 || columns < 1) return Acad::eInvalidInput;
  assertWriteEnabled();
  std::vector<Cell> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  for (int r = 0; r < std::min(rows, numRows()); ++r)
    for (int c = 0; c < std::min(columns, numColumns()); ++c)
      cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] = *CellAt(r, c);
  m_table.cells = std::move(cells);
  m_table.rowHeights.resize(static_cast<std::size_t>(rows), kDefaultRowHeight);
  m_table.columnWidths.resize(static_cast<std::size_t>(columns), kDefaultColumnWidth);
  std::erase_if(m_table.merges, [&](const Range& range) { return range.maxRow >= rows || range.maxColumn >= columns; });
  std::erase_if(m_table.hiddenColumns, [&](int column) { return column >= columns; });
  return Acad::eOk;
}

double AcDbTable::rowHeight(int row) const {
  return row >= 0 && row < numRows() ? m_table.rowHeights[static_cast<std::size_t>(row)] : 0.0;
}

Acad::ErrorStatus AcDbTable::setRowHeight(int row, double height) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  if (row < 0 || row >= numRows() || !std::isfinite(height) || height <= 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_table.rowHeights[static_cast<std::size_t>(row)] = height;
  return Acad::eOk;
}

double AcDbTable::columnWidth(int column) const {
  return column >= 0 && column < numColumns() ? m_table.columnWidths[static_cast<std::size_t>(column)] : 0.0;
}

Acad::ErrorStatus AcDbTable::setColumnWidth(int column, double width) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  if (column < 0 || column >= numColumns() || !std::isfinite(width) || width <= 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_table.columnWidths[static_cast<std::size_t>(column)] = width;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setColumnHidden(int column, bool hidden) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  if (column < 0 || column >= numColumns()) return Acad::eInvalidInput;
  assertWriteEnabled();
  if (hidden)
    m_table.hiddenColumns.insert(column);
  else
    m_table.hiddenColumns.erase(column);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::mergeCells(int minRow, int maxRow, int minColumn, int maxColumn) {
  if (Acad::ErrorStatus status = Writable("mergeCells"); status != Acad::eOk) return status;
  const Range range{minRow, maxRow, minColumn, maxColumn};
  if (minRow < 0 || minColumn < 0 || minRow > maxRow || minColumn > maxColumn || maxRow >= numRows() ||
      maxColumn >= numColumns())
    return Acad::eInvalidInput;
  for (const Range& merged : m_table.merges)
    if (Meets(merged, range)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_table.merges.push_back(range);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::unmergeCells(int minRow, int maxRow, int minColumn, int maxColumn) {
  if (Acad::ErrorStatus status = Writable("unmergeCells"); status != Acad::eOk) return status;
  assertWriteEnabled();
  std::erase_if(m_table.merges, [&](const Range& r) {
    return r.minRow >= minRow && r.maxRow <= maxRow && r.minColumn >= minColumn && r.maxColumn <= maxColumn;
  });
  return Acad::eOk;
}

bool AcDbTable::isMergedCell(int row, int column, int* minRow, int* maxRow, int* minColumn, int* maxColumn) const {
  for (const Range& r : m_table.merges) {
    if (row < r.minRow || row > r.maxRow || column < r.minColumn || column > r.maxColumn) continue;
    if (minRow) *minRow = r.minRow;
    if (maxRow) *maxRow = r.maxRow;
    if (minColumn) *minColumn = r.minColumn;
    if (maxColumn) *maxColumn = r.maxColumn;
    return true;
  }
  return false;
}

// ---- Cells ----

#define KVS_TABLE_CELL(ROW, COLUMN) (CellAt(ROW, COLUMN) ? *CellAt(ROW, COLUMN) : DefaultCell())

const ACHAR* AcDbTable::cellStyle(int row, int column) const { return KVS_TABLE_CELL(row, column).style.c_str(); }

Acad::ErrorStatus AcDbTable::setCellStyle(int row, int column, const ACHAR* name) {
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->style = name ? name : u"";
  return status;
}

AcDb::CellAlignment AcDbTable::alignment(int row, int column) const { return KVS_TABLE_CELL(row, column).alignment; }

Acad::ErrorStatus AcDbTable::setAlignment(int row, int column, AcDb::CellAlignment alignment) {
  if (alignment < AcDb::kTopLeft || alignment > AcDb::kBottomRight) return Acad::eInvalidInput;
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->alignment = alignment;
  return status;
}

AcCmColor AcDbTable::contentColor(int row, int column) const { return KVS_TABLE_CELL(row, column).color; }

Acad::ErrorStatus AcDbTable::setContentColor(int row, int column, const AcCmColor& color) {
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->color = color;
  return status;
}

double AcDbTable::textHeight(int row, int column) const { return KVS_TABLE_CELL(row, column).textHeight; }

Acad::ErrorStatus AcDbTable::setTextHeight(int row, int column, double height) {
  if (!std::isfinite(height) || height <= 0.0) return Acad::eInvalidInput;
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->textHeight = height;
  return status;
}

double AcDbTable::margin(int row, int column, AcDb::CellMargin which) const {
  const int slot = MarginSlot(which);
  return slot < 0 ? 0.0 : KVS_TABLE_CELL(row, column).margins[slot];
}

Acad::ErrorStatus AcDbTable::setMargin(int row, int column, AcDb::CellMargin which, double value) {
  const int slot = MarginSlot(which);
  if (slot < 0 || !std::isfinite(value) || value < 0.0) return Acad::eInvalidInput;
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->margins[slot] = value;
  return status;
}

double AcDbTable::rotation(int row, int column) const { return KVS_TABLE_CELL(row, column).rotation; }

Acad::ErrorStatus AcDbTable::setRotation(int row, int column, double angle) {
  if (!std::isfinite(angle)) return Acad::eInvalidInput;
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->rotation = angle;
  return status;
}

AcValue::DataType AcDbTable::dataType(int row, int column) const { return KVS_TABLE_CELL(row, column).dataType; }

Acad::ErrorStatus AcDbTable::setDataType(int row, int column, AcValue::DataType type, AcValue::UnitType) {
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->dataType = type;
  return status;
}

ACHAR* AcDbTable::textString(int row, int column) const {
  return acutNewString(KVS_TABLE_CELL(row, column).text.c_str());
}

Acad::ErrorStatus AcDbTable::setTextString(int row, int column, const ACHAR* text) {
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status, "setTextString")) {
    cell->text = text ? text : u"";
    cell->formula.clear();
  }
  return status;
}

ACHAR* AcDbTable::formula(int row, int column) const {
  return acutNewString(KVS_TABLE_CELL(row, column).formula.c_str());
}

bool AcDbTable::hasFormula(int row, int column) const { return !KVS_TABLE_CELL(row, column).formula.empty(); }

Acad::ErrorStatus AcDbTable::setFormula(int row, int column, const ACHAR* formula) {
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status, "setFormula")) cell->formula = formula ? formula : u"";
  return status;
}

bool AcDbTable::isBackgroundColorNone(int row, int column) const {
  return KVS_TABLE_CELL(row, column).backgroundNone;
}

Acad::ErrorStatus AcDbTable::setBackgroundColorNone(int row, int column, bool none) {
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->backgroundNone = none;
  return status;
}

AcCmColor AcDbTable::backgroundColor(int row, int column) const { return KVS_TABLE_CELL(row, column).background; }

Acad::ErrorStatus AcDbTable::setBackgroundColor(int row, int column, const AcCmColor& color) {
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) {
    cell->background = color;
    cell->backgroundNone = false;
  }
  return status;
}

AcDbObjectId AcDbTable::textStyle(int row, int column) const { return KVS_TABLE_CELL(row, column).textStyle; }

Acad::ErrorStatus AcDbTable::setTextStyle(int row, int column, const AcDbObjectId& styleId) {
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->textStyle = styleId;
  return status;
}

AcCmColor AcDbTable::gridColor(int row, int column, AcDb::CellEdgeMask edge) const {
  const int slot = EdgeSlot(edge);
  return slot < 0 ? AcCmColor() : KVS_TABLE_CELL(row, column).edges[slot].color;
}

AcDb::LineWeight AcDbTable::gridLineWeight(int row, int column, AcDb::CellEdgeMask edge) const {
  const int slot = EdgeSlot(edge);
  return slot < 0 ? AcDb::kLnWtByBlock : KVS_TABLE_CELL(row, column).edges[slot].lineWeight;
}

AcDb::Visibility AcDbTable::gridVisibility(int row, int column, AcDb::CellEdgeMask edge) const {
  const int slot = EdgeSlot(edge);
  return slot < 0 ? AcDb::kVisible : KVS_TABLE_CELL(row, column).edges[slot].visibility;
}

#define KVS_TABLE_SET_EDGES(FIELD, VALUE)                                  \
  if ((edges & AcDb::kAllEdgeMask) == 0) return Acad::eInvalidInput;      \
  Acad::ErrorStatus status;                                               \
  if (Cell* cell = WritableCell(row, column, status))                     \
    for (int slot = 0; slot < 4; ++slot)                                  \
      if (edges & (1 << slot)) cell->edges[slot].FIELD = VALUE;           \
  return status;

Acad::ErrorStatus AcDbTable::setGridColor(int row, int column, int edges, const AcCmColor& color) {
  KVS_TABLE_SET_EDGES(color, color)
}

Acad::ErrorStatus AcDbTable::setGridLineWeight(int row, int column, int edges, AcDb::LineWeight weight) {
  KVS_TABLE_SET_EDGES(lineWeight, weight)
}

Acad::ErrorStatus AcDbTable::setGridVisibility(int row, int column, int edges, AcDb::Visibility visibility) {
  KVS_TABLE_SET_EDGES(visibility, visibility)
}

AcDb::CellType AcDbTable::cellType(int row, int column) const {
  if (!CellAt(row, column)) return AcDb::kUnknownCell;
  return CellAt(row, column)->block.isNull() ? AcDb::kTextCell : AcDb::kBlockCell;
}

AcDbObjectId AcDbTable::blockTableRecordId(int row, int column) const { return KVS_TABLE_CELL(row, column).block; }

Acad::ErrorStatus AcDbTable::setBlockTableRecordId(int row, int column, const AcDbObjectId& blockId, bool) {
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status, "setBlockTableRecordId")) cell->block = blockId;
  return status;
}

double AcDbTable::blockScale(int row, int column) const { return KVS_TABLE_CELL(row, column).blockScale; }

Acad::ErrorStatus AcDbTable::setBlockScale(int row, int column, double scale) {
  if (!std::isfinite(scale) || scale == 0.0) return Acad::eInvalidInput;
  Acad::ErrorStatus status;
  if (Cell* cell = WritableCell(row, column, status)) cell->blockScale = scale;
  return status;
}

#undef KVS_TABLE_SET_EDGES
#undef KVS_TABLE_CELL

// ---- Defaults and the table's own values ----

Acad::ErrorStatus AcDbTable::setAlignment(AcDb::CellAlignment alignment, AcDb::RowType) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  if (alignment < AcDb::kTopLeft || alignment > AcDb::kBottomRight) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_table.defaults.alignment = alignment;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setContentColor(const AcCmColor& color, AcDb::RowType) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  assertWriteEnabled();
  m_table.defaults.color = color;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setTextHeight(double height, AcDb::RowType) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  if (!std::isfinite(height) || height <= 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_table.defaults.textHeight = height;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setTextStyle(const AcDbObjectId& styleId, AcDb::RowType) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  assertWriteEnabled();
  m_table.defaults.textStyle = styleId;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setHorzCellMargin(double margin) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  if (!std::isfinite(margin) || margin < 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_table.horizontalMargin = margin;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setFlowDirection(AcDb::FlowDirection flow) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  if (flow != AcDb::kTtoB && flow != AcDb::kBtoT) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_table.flow = flow;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setTableStyle(const AcDbObjectId& styleId) {
  if (Acad::ErrorStatus status = Writable("setTableStyle"); status != Acad::eOk) return status;
  assertWriteEnabled();
  m_table.style = styleId;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setDirection(const AcGeVector3d& direction) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  const double length = direction.length();
  if (!std::isfinite(length) || length == 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_table.direction = direction / length;
  return Acad::eOk;
}

std::function<void()> AcDbTable::kvsEntitySnapshot() {
  std::function<void()> parent = AcDbBlockReference::kvsEntitySnapshot();
  return [this, parent = std::move(parent), data = m_table] {
    if (parent) parent();
    m_table = data;
  };
}
