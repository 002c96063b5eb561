// A platform table for tests: a sample database entity that answers the platform's table interfaces
// (KvTyp/KvTypTable.h), keeps every cell value it is given, and keeps the transformations applied to it.
// Never included by the system's own code.
//
// - Cells start empty with the defaults' values (the defaults: alignment 0, colour 0xFC000000, text
//   height 2.5, margins 1.0 and 0.625, rotation 0, data type 0, background 0xFEFFFF, edges 0xFC000000,
//   -4, visible); a table starts at 1 x 1 with row heights 8 and column widths 20.
// - The table object's Detach is journaled to "kvxctl.samples" as "TestTable.Detach <flags>" and
//   answers detachAnswer (S_OK unless set); SetTextFormat as "TestTable.SetTextFormat <row> <column>
//   <height> <width> <oblique> <colour in hex> <font>"; transform as "TestTable.transform".
// - getMatrix answers the product of the transformations applied (the identity at first).
// - The document is the object manager's object of the work id setDocument gave (none before).
#pragma once

#include <KvTyp/KvTypTable.h>
#include <KvxCtl/Testing/Samples.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing {

class KVS_KVXCTL_API TestTable : public IKvTable, public IKvTableObject, public SampleDbEntity {
 public:
  struct Cell {
    KvsStringW style;
    std::int32_t alignment = 0;
    DWORD color = 0xFC000000u;
    double textHeight = 2.5;
    double horizontalMargin = 1.0;
    double verticalMargin = 0.625;
    std::int32_t rotation = 0;
    std::int32_t dataType = 0;
    KvsStringW text;
    KvsStringW formula;
    bool textMark = false;
    DWORD background = 0xFEFFFFu;
    KvsStringW textStyle;
    KvTableEdge edges[4];  // the masks 1, 2, 4, 8 in bit order
    KvsStringW block;
    KvGeMatrix3d blockTransform;
    struct Format {
      double height = 0, width = 0, oblique = 0;
      DWORD color = 0;
      KvsStringW font;
    };
    std::optional<Format> format;
  };

  TestTable();
  ~TestTable() override;  // journals "TestTable.destroyed"

  // ---- IKvInPlaceText ----
  HRESULT GetTextAt(const KvGePoint3d&, std::int32_t&, bool&) override { return S_FALSE; }

  // ---- IKvTable ----
  std::int32_t GetRowCount() override { return static_cast<std::int32_t>(rowHeights.size()); }
  std::int32_t GetColumnCount() override { return static_cast<std::int32_t>(columnWidths.size()); }
  HRESULT SetSize(std::int32_t rows, std::int32_t columns) override;
  double GetRowHeight(std::int32_t row) override;
  HRESULT SetRowHeight(std::int32_t row, double height) override;
  double GetColumnWidth(std::int32_t column) override;
  HRESULT SetColumnWidth(std::int32_t column, double width) override;
  bool IsColumnHidden(std::int32_t column) override { return hiddenColumns.count(column) != 0; }
  HRESULT SetColumnHidden(std::int32_t column, bool hidden) override;
  HRESULT GetMergeRange(std::int32_t row, std::int32_t column, std::int32_t& lastRow, std::int32_t& lastColumn) override;
  HRESULT SetMergeRange(std::int32_t row, std::int32_t column, std::int32_t lastRow, std::int32_t lastColumn) override;
  KvGePoint3d GetInsertionPoint() override { return insertionPoint; }
  HRESULT SetInsertionPoint(const KvGePoint3d& point) override {
    insertionPoint = point;
    return S_OK;
  }
  std::int32_t GetFlowDirection() override { return flowDirection; }
  HRESULT SetFlowDirection(std::int32_t flow) override {
    flowDirection = flow;
    return S_OK;
  }
  double GetScale() override { return scale; }
  HRESULT SetScale(double value) override {
    scale = value;
    return S_OK;
  }
  KvsStringW GetCellStyle(std::int32_t row, std::int32_t column) override;
  HRESULT SetCellStyle(std::int32_t row, std::int32_t column, const WCHAR* name) override;
  std::int32_t GetAlignment(std::int32_t row, std::int32_t column) override;
  HRESULT SetAlignment(std::int32_t row, std::int32_t column, std::int32_t alignment) override;
  DWORD GetColor(std::int32_t row, std::int32_t column) override;
  HRESULT SetColor(std::int32_t row, std::int32_t column, DWORD color) override;
  double GetTextHeight(std::int32_t row, std::int32_t column) override;
  HRESULT SetTextHeight(std::int32_t row, std::int32_t column, double height) override;
  HRESULT GetMargins(std::int32_t row, std::int32_t column, double& horizontal, double& vertical) override;
  HRESULT SetMargins(std::int32_t row, std::int32_t column, double horizontal, double vertical) override;
  std::int32_t GetRotation(std::int32_t row, std::int32_t column) override;
  HRESULT SetRotation(std::int32_t row, std::int32_t column, std::int32_t degrees) override;
  std::int32_t GetDataType(std::int32_t row, std::int32_t column) override;
  HRESULT SetDataType(std::int32_t row, std::int32_t column, std::int32_t type) override;
  KvsStringW GetText(std::int32_t row, std::int32_t column) override;
  HRESULT SetText(std::int32_t row, std::int32_t column, const WCHAR* text) override;
  KvsStringW GetFormula(std::int32_t row, std::int32_t column) override;
  HRESULT SetFormula(std::int32_t row, std::int32_t column, const WCHAR* formula) override;
  HRESULT SetTextMark(std::int32_t row, std::int32_t column, bool text) override;
  DWORD GetBackground(std::int32_t row, std::int32_t column) override;
  HRESULT SetBackground(std::int32_t row, std::int32_t column, DWORD color) override;
  KvsStringW GetTextStyle(std::int32_t row, std::int32_t column) override;
  HRESULT SetTextStyle(std::int32_t row, std::int32_t column, const WCHAR* name) override;
  HRESULT GetEdge(std::int32_t row, std::int32_t column, std::int32_t mask, KvTableEdge& edge) override;
  HRESULT SetEdge(std::int32_t row, std::int32_t column, std::int32_t mask, const KvTableEdge& edge) override;
  HRESULT SetTextFormat(std::int32_t row, std::int32_t column, double heightFactor, double widthFactor,
                        double oblique, DWORD color, const WCHAR* font) override;
  HRESULT GetBlockContent(std::int32_t row, std::int32_t column, KvsStringW& block, KvGeMatrix3d& transform) override;
  HRESULT SetBlockContent(std::int32_t row, std::int32_t column, const WCHAR* block,
                          const KvGeMatrix3d& transform) override;

  // ---- IKvTableObject ----
  HRESULT Detach(DWORD flags) override;

  // ---- The entity's placement ----
  HRESULT getMatrix(KvGeMatrix3d& matrix) override {
    matrix = placement;
    return S_OK;
  }
  HRESULT transform(const KvGeMatrix3d& matrix) override;
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override;
  void setDocument(const kvsWorkID& documentId) { m_documentWorkId = documentId; }

  // The table interfaces, then the database object's chain.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const kvsWorkID& getWorkID() override { return SampleDbEntity::getWorkID(); }
  bool isKindOf(REFIID id) override {
    return id == IID_IKvTable || id == IID_IKvTableObject || SampleDbEntity::isKindOf(id);
  }
  const IID* getTypeID() override { return &CLSID_KvTable; }
  HRESULT _onResetGrpPtrs() override { return SampleDbEntity::_onResetGrpPtrs(); }
  HRESULT _onAppendGrpObjPtrs(void* objPtrMap, bool flag) override {
    return SampleDbEntity::_onAppendGrpObjPtrs(objPtrMap, flag);
  }

  // The cell (null outside the table); row -1, column -1: the defaults.
  Cell* cell(std::int32_t row, std::int32_t column);

  std::vector<double> rowHeights;
  std::vector<double> columnWidths;
  std::vector<Cell> cells;  // row by row
  Cell defaults;
  std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> merges;  // top left -> last
  std::set<std::int32_t> hiddenColumns;
  KvGePoint3d insertionPoint;
  std::int32_t flowDirection = 0;
  double scale = 1.0;
  KvGeMatrix3d placement;
  HRESULT detachAnswer = S_OK;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  kvsWorkID m_documentWorkId;
};

// The factory of CLSID_KvTable: a new table, its reference count 0.
KVS_KVXCTL_API HRESULT createTestTable(IKvObject** object);
// Registers the factory with the layer's object manager.
KVS_KVXCTL_API void registerTestTableFactory();
// The test table behind a platform object; null for another object.
KVS_KVXCTL_API TestTable* testTableOf(IKvObject* object);

}  // namespace kvs::testing
