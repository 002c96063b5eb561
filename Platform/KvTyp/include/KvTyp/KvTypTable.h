// The platform's table: its cells and layout ({0000001D-0004-...}, the interface that also finds the
// text under a point for in-place editing) and the table object ({0002001D-0004-...}).
//
// Implementation notes: a stand-in interface with named methods by role. Cells are addressed by row
// and column from 0; row -1 with column -1 addresses the table's defaults (what a cell without its own
// value shows). Edges are the platform's masks 1 left, 2 top, 4 right, 8 bottom. Colours are platform
// colour words (0xFC000000 the text settings' default colour; a background of 0xFEFFFF has no fill);
// lineweights platform lineweights (-4 the default). Alignments are the platform's 0, 1, 2 (top left,
// centre, right), 4, 5, 6 (middle), 8, 9, 10 (bottom). A cell's rotation is in whole degrees. Data types:
// 0 general, 1 numeric, 2 any other. Setters answer E_INVALIDARG for a cell outside the table.
#pragma once

#include <IKvInPlaceText.h>
#include <KvsIds.h>
#include <KvsStrings.h>

#include <KT/KtObject.h>
#include <KvGeL/KvGe.h>

#include <cstdint>

inline constexpr IID IID_IKvTable = IID_IKvInPlaceText;
inline constexpr IID IID_IKvTableObject = KvsPlatformGuid(0x0002001D, KVS_GUID_GROUP_0004);
// The class id the object manager makes a platform table from.
inline constexpr CLSID CLSID_KvTable = IID_IKvTableObject;

// One edge of a cell.
struct KvTableEdge {
  DWORD color = 0xFC000000u;
  std::int32_t lineWeight = -4;
  bool visible = true;
};

class IKvTable : public IKvInPlaceText {
 public:
  // ---- Layout ----
  virtual std::int32_t GetRowCount() = 0;
  virtual std::int32_t GetColumnCount() = 0;
  virtual HRESULT SetSize(std::int32_t rows, std::int32_t columns) = 0;
  virtual double GetRowHeight(std::int32_t row) = 0;
  virtual HRESULT SetRowHeight(std::int32_t row, double height) = 0;
  virtual double GetColumnWidth(std::int32_t column) = 0;
  virtual HRESULT SetColumnWidth(std::int32_t column, double width) = 0;
  virtual bool IsColumnHidden(std::int32_t column) = 0;
  virtual HRESULT SetColumnHidden(std::int32_t column, bool hidden) = 0;
  // The range of cells the cell's merge covers (the cell alone when it is not merged): S_OK.
  virtual HRESULT GetMergeRange(std::int32_t row, std::int32_t column, std::int32_t& lastRow,
                                std::int32_t& lastColumn) = 0;
  // Merges the cells from the cell to the last row and column given (the top-left cell keeps the text).
  virtual HRESULT SetMergeRange(std::int32_t row, std::int32_t column, std::int32_t lastRow,
                                std::int32_t lastColumn) = 0;
  virtual KvGePoint3d GetInsertionPoint() = 0;
  virtual HRESULT SetInsertionPoint(const KvGePoint3d& point) = 0;
  // 0 top to bottom, 1 bottom to top.
  virtual std::int32_t GetFlowDirection() = 0;
  virtual HRESULT SetFlowDirection(std::int32_t flow) = 0;
  virtual double GetScale() = 0;
  virtual HRESULT SetScale(double scale) = 0;

  // ---- Cells (row -1, column -1: the defaults) ----
  virtual KvsStringW GetCellStyle(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetCellStyle(std::int32_t row, std::int32_t column, const WCHAR* name) = 0;
  virtual std::int32_t GetAlignment(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetAlignment(std::int32_t row, std::int32_t column, std::int32_t alignment) = 0;
  virtual DWORD GetColor(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetColor(std::int32_t row, std::int32_t column, DWORD color) = 0;
  virtual double GetTextHeight(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetTextHeight(std::int32_t row, std::int32_t column, double height) = 0;
  // The horizontal (left and right) and the vertical (top and bottom) margin.
  virtual HRESULT GetMargins(std::int32_t row, std::int32_t column, double& horizontal, double& vertical) = 0;
  virtual HRESULT SetMargins(std::int32_t row, std::int32_t column, double horizontal, double vertical) = 0;
  virtual std::int32_t GetRotation(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetRotation(std::int32_t row, std::int32_t column, std::int32_t degrees) = 0;
  virtual std::int32_t GetDataType(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetDataType(std::int32_t row, std::int32_t column, std::int32_t type) = 0;
  // The cell's text (for a formula, its evaluated text) and its formula (empty: none).
  virtual KvsStringW GetText(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetText(std::int32_t row, std::int32_t column, const WCHAR* text) = 0;
  virtual KvsStringW GetFormula(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetFormula(std::int32_t row, std::int32_t column, const WCHAR* formula) = 0;
  // Marks the cell's content as text (not to be read as a number).
  virtual HRESULT SetTextMark(std::int32_t row, std::int32_t column, bool text) = 0;
  virtual DWORD GetBackground(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetBackground(std::int32_t row, std::int32_t column, DWORD color) = 0;
  virtual KvsStringW GetTextStyle(std::int32_t row, std::int32_t column) = 0;
  virtual HRESULT SetTextStyle(std::int32_t row, std::int32_t column, const WCHAR* name) = 0;
  virtual HRESULT GetEdge(std::int32_t row, std::int32_t column, std::int32_t mask, KvTableEdge& edge) = 0;
  virtual HRESULT SetEdge(std::int32_t row, std::int32_t column, std::int32_t mask, const KvTableEdge& edge) = 0;
  // The text's look: height and width factors, oblique angle (radians), colour and font name.
  virtual HRESULT SetTextFormat(std::int32_t row, std::int32_t column, double heightFactor, double widthFactor,
                                double oblique, DWORD color, const WCHAR* font) = 0;
  // A block cell: the block's name and the transform of the block in the cell.
  virtual HRESULT GetBlockContent(std::int32_t row, std::int32_t column, KvsStringW& block,
                                  KvGeMatrix3d& transform) = 0;
  virtual HRESULT SetBlockContent(std::int32_t row, std::int32_t column, const WCHAR* block,
                                  const KvGeMatrix3d& transform) = 0;
};

class IKvTableObject : public virtual IKvObject {
 public:
  // Lets go of the table's own state before the object is erased; the table conversion passes 0.
  virtual HRESULT Detach(DWORD flags) = 0;
};
