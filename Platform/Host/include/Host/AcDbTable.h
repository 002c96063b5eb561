// The host's table entity and table style.
//
// A table is a block reference (its position, normal, scale and transformBy are the block
// reference's) with a grid of cells: rows and columns with their sizes, merged ranges, and per cell its
// cell style, alignment, content colour, text height, four margins, rotation, data type, text, formula,
// background (none or a colour), text style, per-edge grid colour, lineweight and visibility, and
// block content with its block scale. The table keeps the data-row defaults, the flow direction, the
// horizontal cell margin, hidden columns, its table style and its direction; all of it is filed with
// the drawing after the block reference's part.
//
// Setters need write access (eNotOpenForWrite) and answer eInvalidInput for a cell outside the table,
// a size below 1 or a value that is not finite; nothing is changed then. Getters of a cell outside the
// table answer the defaults. Fault points "host.tableEntity.<operation>" (setSize, mergeCells,
// unmergeCells, setTextString, setFormula, setBlockTableRecordId, setTableStyle) answer their status.
#pragma once

#include <Host/AcDbBlockReference.h>
#include <Host/AcValue.h>

#include <set>
#include <string>
#include <vector>

namespace AcDb {
// A cell's alignment: 1 to 9, top left to bottom right.
enum CellAlignment : int {
  kTopLeft = 1, kTopCenter = 2, kTopRight = 3, kMiddleLeft = 4, kMiddleCenter = 5, kMiddleRight = 6,
  kBottomLeft = 7, kBottomCenter = 8, kBottomRight = 9,
};
// A cell's edges; a mask may combine them.
enum CellEdgeMask : int { kTopMask = 1, kRightMask = 2, kBottomMask = 4, kLeftMask = 8, kAllEdgeMask = 15 };
enum CellMargin : int { kCellMarginTop = 1, kCellMarginLeft = 2, kCellMarginBottom = 4, kCellMarginRight = 8 };
enum CellType : int { kUnknownCell = 0, kTextCell = 1, kBlockCell = 2 };
enum RowType : int { kUnknownRow = 0, kDataRow = 1, kTitleRow = 2, kHeaderRow = 4 };
enum FlowDirection : int { kTtoB = 0, kBtoT = 1 };
}  // namespace AcDb

// One edge of a cell.
struct AcDbTableCellEdge {
  AcCmColor color;
  AcDb::LineWeight lineWeight = AcDb::kLnWtByBlock;
  AcDb::Visibility visibility = AcDb::kVisible;
  bool operator==(const AcDbTableCellEdge&) const = default;
};

class KVS_HOST_API AcDbTable : public AcDbBlockReference {
 public:
  ACRX_DECLARE_MEMBERS(AcDbTable)
  AcDbTable();

  // ---- Size ----
  int numRows() const { return static_cast<int>(m_table.rowHeights.size()); }
  int numColumns() const { return static_cast<int>(m_table.columnWidths.size()); }
  // Cells kept where the new size still has them; merges reaching outside it are dropped.
  [[nodiscard]] Acad::ErrorStatus setSize(int rows, int columns);
  double rowHeight(int row) const;
  [[nodiscard]] Acad::ErrorStatus setRowHeight(int row, double height);  // eInvalidInput for a height not above 0
  double columnWidth(int column) const;
  [[nodiscard]] Acad::ErrorStatus setColumnWidth(int column, double width);  // eInvalidInput for a width not above 0
  bool isColumnHidden(int column) const { return m_table.hiddenColumns.count(column) != 0; }
  [[nodiscard]] Acad::ErrorStatus setColumnHidden(int column, bool hidden);

  // ---- Merges ----
  // eInvalidInput for a range outside the table, inverted, or meeting a merged range.
  [[nodiscard]] Acad::ErrorStatus mergeCells(int minRow, int maxRow, int minColumn, int maxColumn);
  // Undoes every merged range inside the given range (the range may reach beyond the table).
  Acad::ErrorStatus unmergeCells(int minRow, int maxRow, int minColumn, int maxColumn);
  // Whether the cell lies in a merged range, and that range.
  bool isMergedCell(int row, int column, int* minRow = nullptr, int* maxRow = nullptr, int* minColumn = nullptr,
                    int* maxColumn = nullptr) const;
  int numMergedRanges() const { return static_cast<int>(m_table.merges.size()); }

  // ---- Cells ----
  const ACHAR* cellStyle(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setCellStyle(int row, int column, const ACHAR* name);
  AcDb::CellAlignment alignment(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setAlignment(int row, int column, AcDb::CellAlignment alignment);  // 1 to 9
  AcCmColor contentColor(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setContentColor(int row, int column, const AcCmColor& color);
  double textHeight(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setTextHeight(int row, int column, double height);  // above 0
  double margin(int row, int column, AcDb::CellMargin which) const;
  [[nodiscard]] Acad::ErrorStatus setMargin(int row, int column, AcDb::CellMargin which, double value);  // 0 or more
  // The text's turn in radians.
  double rotation(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setRotation(int row, int column, double angle);
  AcValue::DataType dataType(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setDataType(int row, int column, AcValue::DataType type, AcValue::UnitType unit = AcValue::kUnitless);
  // The text and the formula as new host strings (acutDelString); empty when none.
  ACHAR* textString(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setTextString(int row, int column, const ACHAR* text);
  ACHAR* formula(int row, int column) const;
  bool hasFormula(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setFormula(int row, int column, const ACHAR* formula);
  // No background (the default) or a colour.
  bool isBackgroundColorNone(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setBackgroundColorNone(int row, int column, bool none);
  AcCmColor backgroundColor(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setBackgroundColor(int row, int column, const AcCmColor& color);  // clears "none"
  AcDbObjectId textStyle(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setTextStyle(int row, int column, const AcDbObjectId& styleId);
  // One edge's values (the first edge of a combined mask answers); the setters set every edge of the mask.
  AcCmColor gridColor(int row, int column, AcDb::CellEdgeMask edge) const;
  [[nodiscard]] Acad::ErrorStatus setGridColor(int row, int column, int edges, const AcCmColor& color);
  AcDb::LineWeight gridLineWeight(int row, int column, AcDb::CellEdgeMask edge) const;
  [[nodiscard]] Acad::ErrorStatus setGridLineWeight(int row, int column, int edges, AcDb::LineWeight weight);
  AcDb::Visibility gridVisibility(int row, int column, AcDb::CellEdgeMask edge) const;
  [[nodiscard]] Acad::ErrorStatus setGridVisibility(int row, int column, int edges, AcDb::Visibility visibility);
  // A block cell shows a block table record at a scale; setting a record makes the cell a block cell,
  // a null id a text cell again.
  AcDb::CellType cellType(int row, int column) const;
  AcDbObjectId blockTableRecordId(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setBlockTableRecordId(int row, int column, const AcDbObjectId& blockId, bool autoFit = false);
  double blockScale(int row, int column) const;
  [[nodiscard]] Acad::ErrorStatus setBlockScale(int row, int column, double scale);  // not 0

  // ---- Data-row defaults and the table's own values ----
  AcDb::CellAlignment alignment(AcDb::RowType = AcDb::kDataRow) const { return m_table.defaults.alignment; }
  [[nodiscard]] Acad::ErrorStatus setAlignment(AcDb::CellAlignment alignment, AcDb::RowType type = AcDb::kDataRow);
  AcCmColor contentColor(AcDb::RowType = AcDb::kDataRow) const { return m_table.defaults.color; }
  [[nodiscard]] Acad::ErrorStatus setContentColor(const AcCmColor& color, AcDb::RowType type = AcDb::kDataRow);
  double textHeight(AcDb::RowType = AcDb::kDataRow) const { return m_table.defaults.textHeight; }
  [[nodiscard]] Acad::ErrorStatus setTextHeight(double height, AcDb::RowType type = AcDb::kDataRow);
  AcDbObjectId textStyle(AcDb::RowType = AcDb::kDataRow) const { return m_table.defaults.textStyle; }
  [[nodiscard]] Acad::ErrorStatus setTextStyle(const AcDbObjectId& styleId, AcDb::RowType type = AcDb::kDataRow);
  double horzCellMargin() const { return m_table.horizontalMargin; }
  [[nodiscard]] Acad::ErrorStatus setHorzCellMargin(double margin);
  AcDb::FlowDirection flowDirection() const { return m_table.flow; }
  [[nodiscard]] Acad::ErrorStatus setFlowDirection(AcDb::FlowDirection flow);
  AcDbObjectId tableStyle() const { return m_table.style; }
  [[nodiscard]] Acad::ErrorStatus setTableStyle(const AcDbObjectId& styleId);
  // The table's X axis (+x at first), kept as a unit vector; eInvalidInput for a zero vector.
  AcGeVector3d direction() const { return m_table.direction; }
  [[nodiscard]] Acad::ErrorStatus setDirection(const AcGeVector3d& direction);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

  struct Cell {
    std::u16string style;
    AcDb::CellAlignment alignment = AcDb::kTopLeft;
    AcCmColor color;
    double textHeight = 0.18;
    double margins[4] = {0.06, 0.06, 0.06, 0.06};  // top, left, bottom, right
    double rotation = 0.0;
    AcValue::DataType dataType = AcValue::kGeneral;
    std::u16string text;
    std::u16string formula;
    bool backgroundNone = true;
    AcCmColor background;
    AcDbObjectId textStyle;
    AcDbTableCellEdge edges[4];  // top, right, bottom, left (the mask's bit order)
    AcDbObjectId block;
    double blockScale = 1.0;
  };
  struct Range {
    int minRow, maxRow, minColumn, maxColumn;
    bool operator==(const Range&) const = default;
  };
  struct Defaults {
    AcDb::CellAlignment alignment = AcDb::kTopLeft;
    AcCmColor color;
    double textHeight = 0.18;
    AcDbObjectId textStyle;
  };
  struct Data {
    std::vector<double> rowHeights;
    std::vector<double> columnWidths;
    std::vector<Cell> cells;  // row by row
    std::vector<Range> merges;
    std::set<int> hiddenColumns;
    Defaults defaults;
    double horizontalMargin = 0.06;
    AcDb::FlowDirection flow = AcDb::kTtoB;
    AcDbObjectId style;
    AcGeVector3d direction{1, 0, 0};
  };

 private:
  const Cell* CellAt(int row, int column) const;
  // The cell to change: null (with status) without write access, outside the table or when the fault
  // point of the operation (when given) fires.
  Cell* WritableCell(int row, int column, Acad::ErrorStatus& status, const char* operation = nullptr);
  Acad::ErrorStatus Writable(const char* operation = nullptr);
  Data m_table;
};

// A table style (DXF "TABLESTYLE"), kept in the table-style dictionary ("ACAD_TABLESTYLE" in the
// named-objects dictionary): its name, its flow direction and one cell style with the values a new
// table's cells take. Setters need write access (eNotOpenForWrite); all of it is filed.
class KVS_HOST_API AcDbTableStyle : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbTableStyle)
  const ACHAR* name() const { return m_style.name.c_str(); }
  [[nodiscard]] Acad::ErrorStatus setName(const ACHAR* name);
  // Names the style's cell style (eInvalidInput for a null or empty name).
  Acad::ErrorStatus createCellStyle(const ACHAR* cellStyle);
  const ACHAR* cellStyle() const { return m_style.cellStyle.c_str(); }
  AcDb::CellAlignment alignment() const { return m_style.alignment; }
  [[nodiscard]] Acad::ErrorStatus setAlignment(AcDb::CellAlignment alignment);
  AcCmColor color() const { return m_style.color; }
  [[nodiscard]] Acad::ErrorStatus setColor(const AcCmColor& color);
  double textHeight() const { return m_style.textHeight; }
  [[nodiscard]] Acad::ErrorStatus setTextHeight(double height);
  AcDbObjectId textStyle() const { return m_style.textStyle; }
  [[nodiscard]] Acad::ErrorStatus setTextStyle(const AcDbObjectId& styleId);
  double margin(AcDb::CellMargin which) const;
  [[nodiscard]] Acad::ErrorStatus setMargin(AcDb::CellMargin which, double value);
  AcDb::FlowDirection flowDirection() const { return m_style.flow; }
  [[nodiscard]] Acad::ErrorStatus setFlowDirection(AcDb::FlowDirection flow);
  AcCmColor gridColor(AcDb::CellEdgeMask edge) const;
  [[nodiscard]] Acad::ErrorStatus setGridColor(const AcCmColor& color, int edges);
  AcDb::LineWeight gridLineWeight(AcDb::CellEdgeMask edge) const;
  [[nodiscard]] Acad::ErrorStatus setGridLineWeight(AcDb::LineWeight weight, int edges);
  AcDb::Visibility gridVisibility(AcDb::CellEdgeMask edge) const;
  [[nodiscard]] Acad::ErrorStatus setGridVisibility(AcDb::Visibility visibility, int edges);

  // Adds the style to the database's table-style dictionary (made when missing) under the name, which
  // becomes the style's: eDuplicateRecordName when the dictionary holds the name, eInvalidInput for a
  // null database or an empty name, the dictionaries' own statuses otherwise. On success
  // the style is resident and open for write, the caller closes it.
  Acad::ErrorStatus postTableStyleToDb(AcDbDatabase* database, const ACHAR* name, AcDbObjectId& styleId);
  // The database's table-style dictionary; null when it has none yet.
  static AcDbObjectId dictionaryId(AcDbDatabase* database);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsSnapshot() override;

  struct Data {
    std::u16string name;
    std::u16string cellStyle;
    AcDb::CellAlignment alignment = AcDb::kTopLeft;
    AcCmColor color;
    double textHeight = 0.18;
    AcDbObjectId textStyle;
    double margins[4] = {0.06, 0.06, 0.06, 0.06};  // top, left, bottom, right
    AcDb::FlowDirection flow = AcDb::kTtoB;
    AcDbTableCellEdge edges[4];  // top, right, bottom, left
  };

 private:
  Acad::ErrorStatus Writable();
  Data m_style;
};
