// The platform table for tests.
#include <KvxCtl/Testing/TableSamples.h>

#include <KvTyp/KvTyp.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <cstdio>
#include <optional>
#include <string>

namespace kvs::testing {

namespace {

// Only ASCII survives: each UTF-16 unit from 0x80 up becomes one '?', so a surrogate pair gives
// two. A null string gives an empty result.
std::string Utf8(const KvsStringW& text) {
  std::string result;
  for (const WCHAR* p = text.GetString(); p && *p; ++p) result += *p < 0x80 ? static_cast<char>(*p) : '?';
  return result;
}

// No zero padding: 255 gives "0xFF". The longest result, "0x" with eight digits and the
// terminator, takes 11 of the 16 characters.
std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

// Masks 1, 2, 4 and 8 give slots 0 to 3. Zero and combined masks such as 3 give -1, which GetEdge
// and SetEdge turn into E_INVALIDARG.
int EdgeSlot(std::int32_t mask) {
  for (int slot = 0; slot < 4; ++slot)
    if (mask == (1 << slot)) return slot;
  return -1;
}

}  // namespace

// Going through SetSize gives the first cell its defaults and the first row and column their
// sizes.
TestTable::TestTable() { SetSize(1, 1); }

// The journal entry lets a test see when the table is really gone, for instance after its last
// Release.
TestTable::~TestTable() { record("kvxctl.samples", "TestTable.destroyed", {}); }

// The shared lookup behind the cell accessors. Row and column both -1 mean the table's defaults;
// any other index outside the table gives null. Cells lie row by row, so with 3 columns cell (2,
// 1) is at 2 * 3 + 1 = 7. SetSize replaces the storage, so a pointer to a cell must not be kept
// across it.
TestTable::Cell* TestTable::cell(std::int32_t row, std::int32_t column) {
  if (row == -1 && column == -1) return &defaults;
  if (row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount()) return nullptr;
  return &cells[static_cast<std::size_t>(row) * columnWidths.size() + static_cast<std::size_t>(column)];
}

// Cells inside both the old and the new size keep their content; the rest are dropped or start as
// copies of the defaults. A table has at least one row and one column.
HRESULT TestTable::SetSize(std::int32_t rows, std::int32_t columns) {
  if (rows < 1 || columns < 1) return E_INVALIDARG;
  // The defaults are copied here, so changing them later affects only cells made by a later
  // SetSize.
  std::vector<Cell> made(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), defaults);
  for (std::int32_t r = 0; r < std::min(rows, GetRowCount()); ++r)
    for (std::int32_t c = 0; c < std::min(columns, GetColumnCount()); ++c)
      made[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] = *cell(r, c);
  // The old cells must be copied before columnWidths changes, because cell() uses its size as the
  // row stride. Growing from 2 to 3 columns moves cell (1, 0) from index 2 to index 3.
  cells = std::move(made);
  // Rows and columns that remain keep their sizes; only added ones get 8.0 and 20.0.
  rowHeights.resize(static_cast<std::size_t>(rows), 8.0);
  columnWidths.resize(static_cast<std::size_t>(columns), 20.0);
  return S_OK;
}

// There is no error code to return here, so a row outside the table reads as 0.0.
double TestTable::GetRowHeight(std::int32_t row) {
  return row >= 0 && row < GetRowCount() ? rowHeights[static_cast<std::size_t>(row)] : 0.0;
}

HRESULT TestTable::SetRowHeight(std::int32_t row, double height) {
  if (row < 0 || row >= GetRowCount()) return E_INVALIDARG;
  rowHeights[static_cast<std::size_t>(row)] = height;
  return S_OK;
}

double TestTable::GetColumnWidth(std::int32_t column) {
  return column >= 0 && column < GetColumnCount() ? columnWidths[static_cast<std::size_t>(column)] : 0.0;
}

HRESULT TestTable::SetColumnWidth(std::int32_t column, double width) {
  if (column < 0 || column >= GetColumnCount()) return E_INVALIDARG;
  columnWidths[static_cast<std::size_t>(column)] = width;
  return S_OK;
}

// Hiding leaves the column's width alone, so GetColumnWidth still answers it. Repeating a call
// changes nothing.
HRESULT TestTable::SetColumnHidden(std::int32_t column, bool hidden) {
  if (column < 0 || column >= GetColumnCount()) return E_INVALIDARG;
  if (hidden)
    hiddenColumns.insert(column);
  else
    hiddenColumns.erase(column);
  return S_OK;
}

// Only the top-left cell of a merge answers the merge's far corner; any other cell answers itself.
// With (1, 1) to (2, 3) merged, (1, 1) gives (2, 3) but (2, 2) gives (2, 2).
HRESULT TestTable::GetMergeRange(std::int32_t row, std::int32_t column, std::int32_t& lastRow,
                                 std::int32_t& lastColumn) {
  if (!cell(row, column)) return E_INVALIDARG;
  lastRow = row;
  lastColumn = column;
  for (const auto& [first, last] : merges)
    if (row >= first.first && row <= last.first && column >= first.second && column <= last.second) {
      if (first == std::make_pair(row, column)) {
        lastRow = last.first;
        lastColumn = last.second;
      }
      // The first range that contains the cell settles the answer, whether or not the cell is its
      // top-left one.
      break;
    }
  return S_OK;
}

// Ranges are keyed by their top-left cell, so a second call for the same cell replaces its range.
// The far corner may equal the first cell but may not lie above it or to its left.
HRESULT TestTable::SetMergeRange(std::int32_t row, std::int32_t column, std::int32_t lastRow, std::int32_t lastColumn) {
  if (!cell(row, column) || !cell(lastRow, lastColumn) || lastRow < row || lastColumn < column) return E_INVALIDARG;
  merges[{row, column}] = {lastRow, lastColumn};
  return S_OK;
}

// These two macros are whole method bodies and rely on parameters named row and column. A getter
// answers the fallback for a cell that does not exist, while a setter answers E_INVALIDARG.
// Through cell(), both reach the defaults at (-1, -1).
#define KVS_TEST_TABLE_GET(FIELD, FALLBACK)  \
  const Cell* found = cell(row, column);      \
  return found ? found->FIELD : FALLBACK;
#define KVS_TEST_TABLE_SET(FIELD, VALUE) \
  Cell* found = cell(row, column);        \
  if (!found) return E_INVALIDARG;        \
  found->FIELD = VALUE;                   \
  return S_OK;

KvsStringW TestTable::GetCellStyle(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(style, KvsStringW()) }
// A null name is stored as an empty string, as in the other setters here that take text.
HRESULT TestTable::SetCellStyle(std::int32_t row, std::int32_t column, const WCHAR* name) {
  KVS_TEST_TABLE_SET(style, KvsStringW(name ? name : u""))
}
std::int32_t TestTable::GetAlignment(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(alignment, 0) }
HRESULT TestTable::SetAlignment(std::int32_t row, std::int32_t column, std::int32_t alignment) {
  KVS_TEST_TABLE_SET(alignment, alignment)
}
DWORD TestTable::GetColor(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(color, 0xFC000000u) }
HRESULT TestTable::SetColor(std::int32_t row, std::int32_t column, DWORD color) { KVS_TEST_TABLE_SET(color, color) }
double TestTable::GetTextHeight(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(textHeight, 0.0) }
HRESULT TestTable::SetTextHeight(std::int32_t row, std::int32_t column, double height) {
  KVS_TEST_TABLE_SET(textHeight, height)
}
// Both outputs are left untouched when the cell does not exist.
HRESULT TestTable::GetMargins(std::int32_t row, std::int32_t column, double& horizontal, double& vertical) {
  const Cell* found = cell(row, column);
  if (!found) return E_INVALIDARG;
  horizontal = found->horizontalMargin;
  vertical = found->verticalMargin;
  return S_OK;
}
HRESULT TestTable::SetMargins(std::int32_t row, std::int32_t column, double horizontal, double vertical) {
  Cell* found = cell(row, column);
  if (!found) return E_INVALIDARG;
  found->horizontalMargin = horizontal;
  found->verticalMargin = vertical;
  return S_OK;
}
std::int32_t TestTable::GetRotation(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(rotation, 0) }
HRESULT TestTable::SetRotation(std::int32_t row, std::int32_t column, std::int32_t degrees) {
  KVS_TEST_TABLE_SET(rotation, degrees)
}
std::int32_t TestTable::GetDataType(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(dataType, 0) }
HRESULT TestTable::SetDataType(std::int32_t row, std::int32_t column, std::int32_t type) {
  KVS_TEST_TABLE_SET(dataType, type)
}
KvsStringW TestTable::GetText(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(text, KvsStringW()) }
HRESULT TestTable::SetText(std::int32_t row, std::int32_t column, const WCHAR* text) {
  KVS_TEST_TABLE_SET(text, KvsStringW(text ? text : u""))
}
KvsStringW TestTable::GetFormula(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(formula, KvsStringW()) }
HRESULT TestTable::SetFormula(std::int32_t row, std::int32_t column, const WCHAR* formula) {
  KVS_TEST_TABLE_SET(formula, KvsStringW(formula ? formula : u""))
}
HRESULT TestTable::SetTextMark(std::int32_t row, std::int32_t column, bool text) { KVS_TEST_TABLE_SET(textMark, text) }
DWORD TestTable::GetBackground(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(background, 0xFEFFFFu) }
HRESULT TestTable::SetBackground(std::int32_t row, std::int32_t column, DWORD color) {
  KVS_TEST_TABLE_SET(background, color)
}
KvsStringW TestTable::GetTextStyle(std::int32_t row, std::int32_t column) { KVS_TEST_TABLE_GET(textStyle, KvsStringW()) }
HRESULT TestTable::SetTextStyle(std::int32_t row, std::int32_t column, const WCHAR* name) {
  KVS_TEST_TABLE_SET(textStyle, KvsStringW(name ? name : u""))
}

#undef KVS_TEST_TABLE_GET
#undef KVS_TEST_TABLE_SET

// Reads one edge per call: mask 4 reads slot 2, while a mask with two bits set is refused.
HRESULT TestTable::GetEdge(std::int32_t row, std::int32_t column, std::int32_t mask, KvTableEdge& edge) {
  const Cell* found = cell(row, column);
  const int slot = EdgeSlot(mask);
  if (!found || slot < 0) return E_INVALIDARG;
  edge = found->edges[slot];
  return S_OK;
}

// To set several edges, call once for each, since a combined mask changes nothing.
HRESULT TestTable::SetEdge(std::int32_t row, std::int32_t column, std::int32_t mask, const KvTableEdge& edge) {
  Cell* found = cell(row, column);
  const int slot = EdgeSlot(mask);
  if (!found || slot < 0) return E_INVALIDARG;
  found->edges[slot] = edge;
  return S_OK;
}

// Replaces the whole format at once and journals it. A call for a cell that does not exist leaves
// no journal entry.
HRESULT TestTable::SetTextFormat(std::int32_t row, std::int32_t column, double heightFactor, double widthFactor,
                                 double oblique, DWORD color, const WCHAR* font) {
  Cell* found = cell(row, column);
  if (!found) return E_INVALIDARG;
  found->format = Cell::Format{heightFactor, widthFactor, oblique, color, KvsStringW(font ? font : u"")};
  // The font is read back from the stored format, so a null font is journaled as empty text.
  record("kvxctl.samples", "TestTable.SetTextFormat",
         std::to_string(row) + " " + std::to_string(column) + " " + num(heightFactor) + " " + num(widthFactor) + " " +
             num(oblique) + " " + Hex(color) + " " + Utf8(found->format->font));
  return S_OK;
}

// An empty block name answers S_FALSE, which still passes SUCCEEDED, and both outputs are filled.
// Callers must compare with S_OK to know that there is a block.
HRESULT TestTable::GetBlockContent(std::int32_t row, std::int32_t column, KvsStringW& block, KvGeMatrix3d& transform) {
  const Cell* found = cell(row, column);
  if (!found) return E_INVALIDARG;
  block = found->block;
  transform = found->blockTransform;
  return found->block.IsEmpty() ? S_FALSE : S_OK;
}

// A null or empty name clears the block, after which GetBlockContent answers S_FALSE. The
// transform is stored either way.
HRESULT TestTable::SetBlockContent(std::int32_t row, std::int32_t column, const WCHAR* block,
                                   const KvGeMatrix3d& transform) {
  Cell* found = cell(row, column);
  if (!found) return E_INVALIDARG;
  found->block = KvsStringW(block ? block : u"");
  found->blockTransform = transform;
  return S_OK;
}

// Only journals the flags, in decimal, and gives the answer held in detachAnswer; the table itself
// is not changed.
HRESULT TestTable::Detach(DWORD flags) {
  record("kvxctl.samples", "TestTable.Detach", std::to_string(flags));
  return detachAnswer;
}

// The call is journaled before the fault check, so a call made to fail still shows up. A fault
// that fires supplies the result and leaves the placement unchanged.
HRESULT TestTable::transform(const KvGeMatrix3d& matrix) {
  record("kvxctl.samples", "TestTable.transform", {});
  if (const std::optional<std::int64_t> fired = faults().check("kvxctl.testTable.transform"))
    return static_cast<HRESULT>(*fired);
  // Multiplying from the left applies the new matrix after those already gathered in the
  // placement.
  placement.preMultBy(matrix);
  return S_OK;
}

// Answers an empty pointer when no document id is set, when there is no object manager or when the
// lookup does not give S_OK.
MComQIPtr<IKvDocument, &IID_IKvDocument> TestTable::getDocument() {
  MComQIPtr<IKvDocument, &IID_IKvDocument> document;
  IKvObject* object = nullptr;
  if (m_documentWorkId.isNull() || !gpKvObjManager || gpKvObjManager->GetObjectByID(m_documentWorkId, &object) != S_OK)
    return document;
  document = object;
  // The lookup's own reference is given back only after the smart pointer has been assigned and
  // holds the object itself.
  if (object) object->Release();
  return document;
}

// The two table interfaces are answered here, each with a new reference for the caller; other ids
// go to the base entity.
HRESULT TestTable::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IKvTable) {
    *ppv = static_cast<IKvTable*>(this);
    AddRef();
    return S_OK;
  }
  if (riid == IID_IKvTableObject) {
    *ppv = static_cast<IKvTableObject*>(this);
    AddRef();
    return S_OK;
  }
  return SampleDbEntity::QueryInterface(riid, ppv);
}

// A factory for the object manager. The cast fixes which base the IKvObject pointer is reached
// through, and no reference is added here.
HRESULT createTestTable(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvTable*>(new TestTable);
  return S_OK;
}

// Must run before a test expects the object manager to make a TestTable for CLSID_KvTable.
void registerTestTableFactory() {
  kvs::testing::kvtyp::objManager().RegisterFactory(CLSID_KvTable, &createTestTable, u"Table", 0, 0, 0);
}

// Gives null for a null object or one of another type. No reference is added, so the result lives
// only as long as the object does.
TestTable* testTableOf(IKvObject* object) {
  return object ? dynamic_cast<TestTable*>(object) : nullptr;
}

}  // namespace kvs::testing
