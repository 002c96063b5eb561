// The table's filing: the grid, the cells, the merged ranges and the table's own values, after the
// block reference's part. A record that does not hold together (counts, ranges, values out of their
// domain) is refused and the table is left as it was.
#include <Host/AcDbFiler.h>
#include <Host/AcDbTable.h>

#include "db/ObjectFiling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

using kvs::standin::host::ReadCount;
using kvs::standin::host::Unreadable;
using kvs::standin::host::WriteCount;

void WriteColor(AcDbDwgFiler& filer, const AcCmColor& color) { filer.writeUInt32(color.color()); }

bool ReadColor(AcDbDwgFiler& filer, AcCmColor& color) {
  Adesk::UInt32 word = 0;
  filer.readUInt32(&word);
  return filer.filerStatus() == Acad::eOk && color.setColor(word) == Acad::eOk;
}

bool Finite(double value) { return std::isfinite(value); }

bool ValidLineWeight(int weight) {
  return weight == AcDb::kLnWtByLayer || weight == AcDb::kLnWtByBlock || weight == AcDb::kLnWtByLwDefault ||
         (weight >= 0 && weight <= 211);
}

void WriteEdge(AcDbDwgFiler& filer, const AcDbTableCellEdge& edge) {
  WriteColor(filer, edge.color);
  filer.writeInt16(static_cast<Adesk::Int16>(edge.lineWeight));
  filer.writeInt16(static_cast<Adesk::Int16>(edge.visibility));
}

bool ReadEdge(AcDbDwgFiler& filer, AcDbTableCellEdge& edge) {
  Adesk::Int16 weight = 0, visibility = 0;
  if (!ReadColor(filer, edge.color)) return false;
  filer.readInt16(&weight);
  filer.readInt16(&visibility);
  if (filer.filerStatus() != Acad::eOk || !ValidLineWeight(weight) || (visibility != 0 && visibility != 1))
    return false;
  edge.lineWeight = static_cast<AcDb::LineWeight>(weight);
  edge.visibility = static_cast<AcDb::Visibility>(visibility);
  return true;
}

bool ValidAlignment(int alignment) { return alignment >= AcDb::kTopLeft && alignment <= AcDb::kBottomRight; }

void WriteCell(AcDbDwgFiler& filer, const AcDbTable::Cell& cell) {
  filer.writeString(cell.style.c_str());
  filer.writeInt16(static_cast<Adesk::Int16>(cell.alignment));
  WriteColor(filer, cell.color);
  filer.writeDouble(cell.textHeight);
  for (double margin : cell.margins) filer.writeDouble(margin);
  filer.writeDouble(cell.rotation);
  filer.writeInt32(cell.dataType);
  filer.writeString(cell.text.c_str());
  filer.writeString(cell.formula.c_str());
  filer.writeBool(cell.backgroundNone);
  WriteColor(filer, cell.background);
  filer.writeHardPointerId(cell.textStyle);
  for (const AcDbTableCellEdge& edge : cell.edges) WriteEdge(filer, edge);
  filer.writeHardPointerId(cell.block);
  filer.writeDouble(cell.blockScale);
}

bool ReadCell(AcDbDwgFiler& filer, AcDbTable::Cell& cell) {
  Adesk::Int16 alignment = 0;
  Adesk::Int32 dataType = 0;
  filer.readString(cell.style);
  filer.readInt16(&alignment);
  if (filer.filerStatus() != Acad::eOk || !ValidAlignment(alignment) || !ReadColor(filer, cell.color)) return false;
  cell.alignment = static_cast<AcDb::CellAlignment>(alignment);
  filer.readDouble(&cell.textHeight);
  for (double& margin : cell.margins) filer.readDouble(&margin);
  filer.readDouble(&cell.rotation);
  filer.readInt32(&dataType);
  filer.readString(cell.text);
  filer.readString(cell.formula);
  filer.readBool(&cell.backgroundNone);
  if (filer.filerStatus() != Acad::eOk || !ReadColor(filer, cell.background)) return false;
  cell.dataType = static_cast<AcValue::DataType>(dataType);
  filer.readHardPointerId(&cell.textStyle);
  for (AcDbTableCellEdge& edge : cell.edges)
    if (!ReadEdge(filer, edge)) return false;
  filer.readHardPointerId(&cell.block);
  filer.readDouble(&cell.blockScale);
  if (filer.filerStatus() != Acad::eOk) return false;
  bool valid = Finite(cell.textHeight) && cell.textHeight > 0.0 && Finite(cell.rotation) && Finite(cell.blockScale) &&
               cell.blockScale != 0.0 && dataType >= 0 && dataType <= AcValue::kGeneral;
  for (double margin : cell.margins) valid = valid && Finite(margin) && margin >= 0.0;
  return valid;
}

bool ReadSizes(AcDbDwgFiler& filer, std::vector<double>& sizes) {
  std::size_t count = 0;
  if (ReadCount(filer, count) != Acad::eOk || count == 0) return false;
  // Grown as the sizes are read, so a damaged count makes nothing beyond the items there are.
  sizes.clear();
  for (std::size_t i = 0; i < count; ++i) {
    double size = 0.0;
    filer.readDouble(&size);
    if (filer.filerStatus() != Acad::eOk || !Finite(size) || size <= 0.0) return false;
    sizes.push_back(size);
  }
  return true;
}

}  // namespace

Acad::ErrorStatus AcDbTable::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbBlockReference::dwgOutFields(filer); status != Acad::eOk) return status;
  WriteCount(*filer, m_table.rowHeights.size());
  for (double height : m_table.rowHeights) filer->writeDouble(height);
  WriteCount(*filer, m_table.columnWidths.size());
  for (double width : m_table.columnWidths) filer->writeDouble(width);
  for (const Cell& cell : m_table.cells) WriteCell(*filer, cell);
  WriteCount(*filer, m_table.merges.size());
  for (const Range& range : m_table.merges) {
    filer->writeInt32(range.minRow);
    filer->writeInt32(range.maxRow);
    filer->writeInt32(range.minColumn);
    filer->writeInt32(range.maxColumn);
  }
  WriteCount(*filer, m_table.hiddenColumns.size());
  for (int column : m_table.hiddenColumns) filer->writeInt32(column);
  filer->writeInt16(static_cast<Adesk::Int16>(m_table.defaults.alignment));
  WriteColor(*filer, m_table.defaults.color);
  filer->writeDouble(m_table.defaults.textHeight);
  filer->writeHardPointerId(m_table.defaults.textStyle);
  filer->writeDouble(m_table.horizontalMargin);
  filer->writeInt16(static_cast<Adesk::Int16>(m_table.flow));
  filer->writeHardPointerId(m_table.style);
  filer->writeVector3d(m_table.direction);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbTable::dwgInFields(AcDbDwgFiler* filer) {
  using kvs::standin::host::ReadAfterParent;
  return ReadAfterParent(*this, *filer, [&] { return AcDbBlockReference::dwgInFields(filer); }, [&] {
    Data data;
    if (!ReadSizes(*filer, data.rowHeights) || !ReadSizes(*filer, data.columnWidths)) return Unreadable(*filer);
    const std::size_t rows = data.rowHeights.size(), columns = data.columnWidths.size();
    // Cells are made one at a time as they are read, so a damaged count allocates no more than the
    // record holds.
    if (rows > (static_cast<std::size_t>(1) << 20) / columns) return Unreadable(*filer);
    data.cells.reserve(std::min<std::size_t>(rows * columns, 256));
    for (std::size_t i = 0; i < rows * columns; ++i) {
      Cell cell;
      if (!ReadCell(*filer, cell)) return Unreadable(*filer);
      data.cells.push_back(std::move(cell));
    }
    std::size_t merges = 0;
    if (ReadCount(*filer, merges, 4) != Acad::eOk) return Unreadable(*filer);
    for (std::size_t i = 0; i < merges; ++i) {
      Range range{};
      filer->readInt32(&range.minRow);
      filer->readInt32(&range.maxRow);
      filer->readInt32(&range.minColumn);
      filer->readInt32(&range.maxColumn);
      if (filer->filerStatus() != Acad::eOk || range.minRow < 0 || range.minColumn < 0 ||
          range.minRow > range.maxRow || range.minColumn > range.maxColumn ||
          static_cast<std::size_t>(range.maxRow) >= rows || static_cast<std::size_t>(range.maxColumn) >= columns)
        return Unreadable(*filer);
      for (const Range& other : data.merges)
        if (range.minRow <= other.maxRow && other.minRow <= range.maxRow && range.minColumn <= other.maxColumn &&
            other.minColumn <= range.maxColumn)
          return Unreadable(*filer);
      data.merges.push_back(range);
    }
    std::size_t hidden = 0;
    if (ReadCount(*filer, hidden) != Acad::eOk) return Unreadable(*filer);
    for (std::size_t i = 0; i < hidden; ++i) {
      Adesk::Int32 column = 0;
      filer->readInt32(&column);
      if (filer->filerStatus() != Acad::eOk || column < 0 || static_cast<std::size_t>(column) >= columns)
        return Unreadable(*filer);
      data.hiddenColumns.insert(column);
    }
    Adesk::Int16 alignment = 0, flow = 0;
    filer->readInt16(&alignment);
    if (filer->filerStatus() != Acad::eOk || !ValidAlignment(alignment) || !ReadColor(*filer, data.defaults.color))
      return Unreadable(*filer);
    data.defaults.alignment = static_cast<AcDb::CellAlignment>(alignment);
    filer->readDouble(&data.defaults.textHeight);
    filer->readHardPointerId(&data.defaults.textStyle);
    filer->readDouble(&data.horizontalMargin);
    filer->readInt16(&flow);
    filer->readHardPointerId(&data.style);
    filer->readVector3d(&data.direction);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    const double length = data.direction.length();
    if (!Finite(data.defaults.textHeight) || data.defaults.textHeight <= 0.0 || !Finite(data.horizontalMargin) ||
        data.horizontalMargin < 0.0 || (flow != AcDb::kTtoB && flow != AcDb::kBtoT) || !Finite(length) ||
        std::fabs(length - 1.0) > 1e-9)
      return Unreadable(*filer);
    data.flow = static_cast<AcDb::FlowDirection>(flow);
    m_table = std::move(data);
    return Acad::eOk;
  });
}
