// The table style, its filing, and the drawing's table-style dictionary.
#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbTable.h>

#include "db/ObjectFiling.h"
#include "rx/HostClass.h"

#include <cmath>

KVS_HOST_DEFINE_CLASS(AcDbTableStyle, AcDbObject, u"TABLESTYLE")

namespace {

constexpr const ACHAR* kTableStyleDictionaryKey = u"ACAD_TABLESTYLE";

int MarginSlot(AcDb::CellMargin which) {
  switch (which) {
    case AcDb::kCellMarginTop: return 0;
    case AcDb::kCellMarginLeft: return 1;
    case AcDb::kCellMarginBottom: return 2;
    case AcDb::kCellMarginRight: return 3;
  }
  return -1;
}

int EdgeSlot(int edge) {
  for (int slot = 0; slot < 4; ++slot)
    if (edge & (1 << slot)) return slot;
  return -1;
}

}  // namespace

Acad::ErrorStatus AcDbTableStyle::Writable() {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTableStyle::setName(const ACHAR* name) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  m_style.name = name ? name : u"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTableStyle::createCellStyle(const ACHAR* cellStyle) {
  if (!cellStyle || !*cellStyle) return Acad::eInvalidInput;
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  m_style.cellStyle = cellStyle;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTableStyle::setAlignment(AcDb::CellAlignment alignment) {
  if (alignment < AcDb::kTopLeft || alignment > AcDb::kBottomRight) return Acad::eInvalidInput;
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  m_style.alignment = alignment;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTableStyle::setColor(const AcCmColor& color) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  m_style.color = color;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTableStyle::setTextHeight(double height) {
  if (!std::isfinite(height) || height <= 0.0) return Acad::eInvalidInput;
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  m_style.textHeight = height;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTableStyle::setTextStyle(const AcDbObjectId& styleId) {
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  m_style.textStyle = styleId;
  return Acad::eOk;
}

double AcDbTableStyle::margin(AcDb::CellMargin which) const {
  const int slot = MarginSlot(which);
  return slot < 0 ? 0.0 : m_style.margins[slot];
}

Acad::ErrorStatus AcDbTableStyle::setMargin(AcDb::CellMargin which, double value) {
  const int slot = MarginSlot(which);
  if (slot < 0 || !std::isfinite(value) || value < 0.0) return Acad::eInvalidInput;
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  m_style.margins[slot] = value;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTableStyle::setFlowDirection(AcDb::FlowDirection flow) {
  if (flow != AcDb::kTtoB && flow != AcDb::kBtoT) return Acad::eInvalidInput;
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;
  m_style.flow = flow;
  return Acad::eOk;
}

AcCmColor AcDbTableStyle::gridColor(AcDb::CellEdgeMask edge) const {
  const int slot = EdgeSlot(edge);
  return slot < 0 ? AcCmColor() : m_style.edges[slot].color;
}

AcDb::LineWeight AcDbTableStyle::gridLineWeight(AcDb::CellEdgeMask edge) const {
  const int slot = EdgeSlot(edge);
  return slot < 0 ? AcDb::kLnWtByBlock : m_style.edges[slot].lineWeight;
}

AcDb::Visibility AcDbTableStyle::gridVisibility(AcDb::CellEdgeMask edge) const {
  const int slot = EdgeSlot(edge);
  return slot < 0 ? AcDb::kVisible : m_style.edges[slot].visibility;
}

#define KVS_STYLE_SET_EDGES(FIELD, VALUE)                                          \
  if ((edges & AcDb::kAllEdgeMask) == 0) return Acad::eInvalidInput;              \
  if (Acad::ErrorStatus status = Writable(); status != Acad::eOk) return status;  \
  for (int slot = 0; slot < 4; ++slot)                                            \
    if (edges & (1 << slot)) m_style.edges[slot].FIELD = VALUE;                   \
  return Acad::eOk;

Acad::ErrorStatus AcDbTableStyle::setGridColor(const AcCmColor& color, int edges) { KVS_STYLE_SET_EDGES(color, color) }

Acad::ErrorStatus AcDbTableStyle::setGridLineWeight(AcDb::LineWeight weight, int edges) {
  KVS_STYLE_SET_EDGES(lineWeight, weight)
}

Acad::ErrorStatus AcDbTableStyle::setGridVisibility(AcDb::Visibility visibility, int edges) {
  KVS_STYLE_SET_EDGES(visibility, visibility)
}

#undef KVS_STYLE_SET_EDGES

AcDbObjectId AcDbTableStyle::dictionaryId(AcDbDatabase* database) {
  if (!database) return AcDbObjectId();
  AcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
  AcDbObjectId id;
  if (named->getAt(kTableStyleDictionaryKey, id) != Acad::eOk) id.setNull();
  named->close();
  return id;
}

Acad::ErrorStatus AcDbTableStyle::postTableStyleToDb(AcDbDatabase* database, const ACHAR* name,
                                                     AcDbObjectId& styleId) {
  styleId.setNull();
  if (!database || !name || !*name || !objectId().isNull()) return Acad::eInvalidInput;
  AcDbObjectId dictionaryId = AcDbTableStyle::dictionaryId(database);
  if (dictionaryId.isNull()) {
    AcDbDictionary* named = nullptr;
    if (Acad::ErrorStatus status = database->getNamedObjectsDictionary(named, AcDb::kForWrite); status != Acad::eOk)
      return status;
    auto* made = new AcDbDictionary;
    const Acad::ErrorStatus status = named->setAt(kTableStyleDictionaryKey, made, dictionaryId);
    if (status == Acad::eOk)
      made->close();
    else
      delete made;
    named->close();
    if (status != Acad::eOk) return status;
  }
  AcDbDictionary* dictionary = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite); status != Acad::eOk)
    return status;
  Acad::ErrorStatus status = Acad::eOk;
  if (dictionary->has(name)) {
    status = Acad::eDuplicateRecordName;
  } else {
    m_style.name = name;
    status = dictionary->setAt(name, this, styleId);
    if (status != Acad::eOk) styleId.setNull();
  }
  dictionary->close();
  return status;
}

std::function<void()> AcDbTableStyle::kvsSnapshot() {
  std::function<void()> parent = AcDbObject::kvsSnapshot();
  return [this, saved = m_style, parent]() {
    m_style = saved;
    if (parent) parent();
  };
}

Acad::ErrorStatus AcDbTableStyle::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(m_style.name.c_str());
  filer->writeString(m_style.cellStyle.c_str());
  filer->writeInt16(static_cast<Adesk::Int16>(m_style.alignment));
  filer->writeUInt32(m_style.color.color());
  filer->writeDouble(m_style.textHeight);
  filer->writeHardPointerId(m_style.textStyle);
  for (double margin : m_style.margins) filer->writeDouble(margin);
  filer->writeInt16(static_cast<Adesk::Int16>(m_style.flow));
  for (const AcDbTableCellEdge& edge : m_style.edges) {
    filer->writeUInt32(edge.color.color());
    filer->writeInt16(static_cast<Adesk::Int16>(edge.lineWeight));
    filer->writeInt16(static_cast<Adesk::Int16>(edge.visibility));
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbTableStyle::dwgInFields(AcDbDwgFiler* filer) {
  using namespace kvs::standin::host;
  return ReadAfterParent(*this, *filer, [&] { return AcDbObject::dwgInFields(filer); }, [&] {
    Data data;
    Adesk::Int16 alignment = 0, flow = 0;
    Adesk::UInt32 color = 0;
    filer->readString(data.name);
    filer->readString(data.cellStyle);
    filer->readInt16(&alignment);
    filer->readUInt32(&color);
    filer->readDouble(&data.textHeight);
    filer->readHardPointerId(&data.textStyle);
    for (double& margin : data.margins) filer->readDouble(&margin);
    filer->readInt16(&flow);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    bool valid = alignment >= AcDb::kTopLeft && alignment <= AcDb::kBottomRight &&
                 data.color.setColor(color) == Acad::eOk && std::isfinite(data.textHeight) && data.textHeight > 0.0 &&
                 (flow == AcDb::kTtoB || flow == AcDb::kBtoT);
    for (double margin : data.margins) valid = valid && std::isfinite(margin) && margin >= 0.0;
    for (AcDbTableCellEdge& edge : data.edges) {
      Adesk::Int16 weight = 0, visibility = 0;
      filer->readUInt32(&color);
      filer->readInt16(&weight);
      filer->readInt16(&visibility);
      if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
      valid = valid && edge.color.setColor(color) == Acad::eOk && (visibility == 0 || visibility == 1) &&
              (weight >= -3 && weight <= 211);
      edge.lineWeight = static_cast<AcDb::LineWeight>(weight);
      edge.visibility = static_cast<AcDb::Visibility>(visibility);
    }
    if (!valid) return Unreadable(*filer);
    data.alignment = static_cast<AcDb::CellAlignment>(alignment);
    data.flow = static_cast<AcDb::FlowDirection>(flow);
    m_style = std::move(data);
    return Acad::eOk;
  });
}
