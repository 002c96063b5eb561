// The database's current dimension values: the record copies (getDimstyleData/setDimstyleData) and
// the DIM system variables.
#include "dimstyle/CurrentDimValues.h"

#include "db/HeaderVariables.h"
#include "dimstyle/DimValues.h"

#include <Host/AcDbSymbolTables.h>

using namespace kvs::standin::host;

Acad::ErrorStatus AcDbDatabase::getDimstyleData(AcDbDimStyleTableRecord*& record) {
  // A resident record is refused unless it is open for write, since its values are overwritten
  // below.
  if (record && record->database() && !record->isWriteEnabled()) return Acad::eNotOpenForWrite;
  // The new record belongs to no database, and the caller takes it over.
  if (!record) record = new AcDbDimStyleTableRecord;
  record->kvsSetDimValues(HeaderVariables::Of(this).Dim());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setDimstyleData(const AcDbDimStyleTableRecord* record) {
  // A record of another database is refused, since the ids among its values would point into that
  // database. A record in no database is accepted.
  if (!record || (record->database() && record->database() != this)) return Acad::eInvalidInput;
  // Dim() gives access to the stored set itself, so this assignment replaces all current values at
  // once.
  HeaderVariables::Of(this).Dim() = record->kvsDimValues();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setDimstyleData(AcDbObjectId id) {
  if (id.isNull() || id.database() != this) return Acad::eInvalidInput;
  AcDbObject* object = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForRead); status != Acad::eOk) return status;
  // The object is opened without regard to its class and cast afterwards, so an id of another kind
  // gets its own status, and the close below covers both outcomes.
  const auto* record = AcDbDimStyleTableRecord::cast(object);
  const Acad::ErrorStatus status = record ? setDimstyleData(record) : Acad::eNotThatKindOfClass;
  object->close();
  return status;
}

namespace kvs::standin::host {

namespace {

// The name of a record, "" for the null id or one that cannot be read.
std::u16string RecordName(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (id.isNull() || acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return u"";
  const ACHAR* name = nullptr;
  auto* record = AcDbSymbolTableRecord::cast(object);
  // The name is copied into text before the object is closed, so the result does not depend on the
  // record staying open.
  std::u16string text = record && record->getName(name) == Acad::eOk && name ? name : u"";
  object->close();
  return text;
}

// The record of that name in the table ("" gives the null id); false when the table does not hold it.
bool RecordId(const AcDbObjectId& tableId, const std::u16string& name, AcDbObjectId& id) {
  // The id is cleared first, so an empty name succeeds with the null id. A name the table lacks
  // returns false, which lets the caller tell "none" from "unknown".
  id.setNull();
  if (name.empty()) return true;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, tableId, AcDb::kForRead) != Acad::eOk) return false;
  auto* table = AcDbSymbolTable::cast(object);
  const bool found = table && table->getAt(name.c_str(), id) == Acad::eOk;
  object->close();
  return found;
}

}  // namespace

// Arrow, text style and linetype are ids inside but travel as names, hence strings. The default
// takes the integer, switch, line weight and colour kinds. The result must agree with the member
// of VariableValue that ReadCurrentDim fills.
Adesk::Int16 DimKindType(DimKind kind) {
  switch (kind) {
    case DimKind::Real:
      return RTREAL;
    case DimKind::Char:
    case DimKind::Text:
    case DimKind::Arrow:
    case DimKind::TextStyle:
    case DimKind::Linetype:
      return RTSTR;
    default:
      return RTSHORT;
  }
}

VariableValue ReadCurrentDim(const AcDbDatabase& database, DimVar variable) {
  VariableValue value;
  VisitDim(HeaderVariables::Of(&database).Dim(), variable, [&](auto kind, const auto& field) {
    // The kind arrives as a type, so k is known at compile time and only the branch that fits the
    // field's type is compiled for it.
    constexpr DimKind k = decltype(kind)::value;
    if constexpr (k == DimKind::Int || k == DimKind::Bool || k == DimKind::LineWeight)
      value.number = static_cast<Adesk::Int16>(field);
    else if constexpr (k == DimKind::Real)
      value.real = field;
    else if constexpr (k == DimKind::Char)
      value.text = std::u16string(1, field);
    else if constexpr (k == DimKind::Text)
      value.text = field;
    else if constexpr (k == DimKind::Color)
      value.number = field.colorIndex();
    else
      value.text = RecordName(field);
  });
  return value;
}

bool WriteCurrentDim(AcDbDatabase& database, DimVar variable, const VariableValue& value) {
  // This stays false when the visitor returns early, which is how a refused value is reported.
  bool taken = false;
  VisitDim(HeaderVariables::Of(&database).Dim(), variable, [&](auto kind, auto& field) {
    constexpr DimKind k = decltype(kind)::value;
    using Stored = typename DimTraits<k>::Stored;
    // The work is done on a copy, because setColorIndex, ArrowBlockId and RecordId write into
    // their target directly. A refused value then leaves the current one as it was.
    Stored next = field;
    if constexpr (k == DimKind::Int) {
      next = value.number;
    } else if constexpr (k == DimKind::Bool) {
      // Only 0 and 1 are switches here; 2 is refused rather than taken as true.
      if (value.number != 0 && value.number != 1) return;
      next = value.number != 0;
    } else if constexpr (k == DimKind::LineWeight) {
      // The number is checked before the cast, so no unlisted line weight gets into the field.
      if (!ValidDimLineWeight(value.number)) return;
      next = static_cast<AcDb::LineWeight>(value.number);
    } else if constexpr (k == DimKind::Real) {
      if (!DimAccepts<k>(value.real)) return;
      next = value.real;
    } else if constexpr (k == DimKind::Char) {
      // The text must be exactly one character, so both "" and ".," are refused before text[0] is
      // used.
      if (value.text.size() != 1 || !DimAccepts<k>(value.text[0])) return;
      next = value.text[0];
    } else if constexpr (k == DimKind::Text) {
      next = value.text;
    } else if constexpr (k == DimKind::Color) {
      if (next.setColorIndex(value.number) != Acad::eOk) return;
    } else if constexpr (k == DimKind::Arrow) {
      if (ArrowBlockId(&database, value.text.c_str(), next) != Acad::eOk) return;
    } else if constexpr (k == DimKind::TextStyle) {
      // An empty name is accepted and sets the null id, while a name missing from the table
      // refuses the write.
      if (!RecordId(database.textStyleTableId(), value.text, next)) return;
    } else {
      if (!RecordId(database.linetypeTableId(), value.text, next)) return;
    }
    // Reached only when the branch for the kind accepted the value, so the field and taken change
    // together.
    field = std::move(next);
    taken = true;
  });
  return taken;
}

}  // namespace kvs::standin::host
