// The dimension variables' names, the setters' checks, arrow blocks on demand and the filed values.
#include "dimstyle/DimValues.h"

#include "db/ObjectAccess.h"
#include "db/ObjectFiling.h"

#include <Host/AcDbSymbolTables.h>
#include <Windows/Strings.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kvs::standin::host {

namespace {

// Holds one name and kind row per dimension variable, built from the same macro list that drives
// VisitDim, and answers lookups by index or name from it. The DimAccepts specializations decide
// per kind whether a value may be stored, and ArrowBlockId turns an arrow name into a block record
// id. WriteDimValues and ReadDimValues walk the variables by index and must mirror each other in
// order and width, because the values are filed without names or tags.
struct Row {
  const ACHAR* name;
  DimKind kind;
};

const Row kRows[] = {
#define KVS_HOST_DIM_ROW(NAME, stem, KIND, DEFAULT) {u"" #NAME, DimKind::KIND},
    KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_ROW)
#undef KVS_HOST_DIM_ROW
};
// Lookups index the rows by the DimVar value and loops run to kDimVariableCount, so a differing
// row count would read past the table or miss variables.
static_assert(std::size(kRows) == kDimVariableCount);

}  // namespace

const ACHAR* DimVariableName(DimVar variable) { return kRows[static_cast<int>(variable)].name; }

DimKind DimVariableKind(DimVar variable) { return kRows[static_cast<int>(variable)].kind; }

// Scans the rows without regard to case; the index found is the DimVar value, and -1 stands for a
// null or unknown name.
int FindDimVariable(const ACHAR* name) {
  if (!name) return -1;
  for (int i = 0; i < kDimVariableCount; ++i)
    if (CompareNoCase(kRows[i].name, name) == 0) return i;
  return -1;
}

bool ValidDimLineWeight(int weight) {
  // Membership is exact, not a range: 9 and 13 pass, 10 does not, and of the negatives only -1, -2
  // and -3 do.
  static constexpr int kWeights[] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,  53,
                                     60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
  return std::find(std::begin(kWeights), std::end(kWeights), weight) != std::end(kWeights);
}

bool NullOrObjectOf(const AcDbObjectId& id, AcRxClass* objectClass) {
  if (id.isNull()) return true;
  // Must come before Stub, whose result is dereferenced unchecked on the next line.
  if (ObjectAccess::CheckExists(id, false) != Acad::eOk) return false;
  const AcDbObject* object = ObjectAccess::Stub(id)->object;
  return object && object->isKindOf(objectClass);
}

template <>
bool DimAccepts<DimKind::Int>(int) { return true; }
template <>
bool DimAccepts<DimKind::Real>(double value) { return std::isfinite(value); }
template <>
bool DimAccepts<DimKind::Bool>(bool) { return true; }
template <>
bool DimAccepts<DimKind::Char>(ACHAR value) { return value != 0; }
template <>
bool DimAccepts<DimKind::Text>(const ACHAR*) { return true; }
template <>
bool DimAccepts<DimKind::Arrow>(AcDbObjectId id) { return NullOrObjectOf(id, AcDbBlockTableRecord::desc()); }
template <>
bool DimAccepts<DimKind::TextStyle>(AcDbObjectId id) {
  return NullOrObjectOf(id, AcDbTextStyleTableRecord::desc());
}
template <>
bool DimAccepts<DimKind::Linetype>(AcDbObjectId id) { return NullOrObjectOf(id, AcDbLinetypeTableRecord::desc()); }
template <>
bool DimAccepts<DimKind::Color>(const AcCmColor&) { return true; }
template <>
bool DimAccepts<DimKind::LineWeight>(AcDb::LineWeight weight) { return ValidDimLineWeight(weight); }

Acad::ErrorStatus ArrowBlockId(AcDbDatabase* database, const ACHAR* name, AcDbObjectId& id) {
  // Cleared first so that an empty name and the early failures all leave a null id.
  id.setNull();
  if (!name || !*name) return Acad::eOk;
  if (!database) database = acdbHostApplicationServices()->workingDatabase();
  if (!database) return Acad::eNoDatabase;
  if (acdbSNValid(name, 0) != RTNORM) return Acad::eInvalidInput;
  AcDbBlockTable* table = nullptr;
  if (Acad::ErrorStatus status = database->getBlockTable(table, AcDb::kForRead); status != Acad::eOk) return status;
  const Acad::ErrorStatus found = table->getAt(name, id);
  // The read open ends here because the table may have to be opened again for write below.
  table->close();
  // Success and real errors both leave here; only a missing name goes on to create a block.
  if (found != Acad::eKeyNotFound) return found;
  // Not there: an empty block of that name.
  if (Acad::ErrorStatus status = database->getBlockTable(table, AcDb::kForWrite); status != Acad::eOk) return status;
  auto* block = new AcDbBlockTableRecord;
  block->setName(name);
  const Acad::ErrorStatus added = table->add(id, block);
  // Once added, the record belongs to the database and is only closed; a refused one is still ours
  // to delete.
  if (added == Acad::eOk)
    block->close();
  else
    delete block;
  table->close();
  if (added != Acad::eOk) id.setNull();
  return added;
}

void WriteDimValues(AcDbDwgFiler& filer, const DimValues& values) {
  for (int i = 0; i < kDimVariableCount; ++i) {
    VisitDim(values, static_cast<DimVar>(i), [&](auto kind, const auto& field) {
      constexpr DimKind k = decltype(kind)::value;
      // The kind arrives as a tag type, so each field compiles only its own branch; the last else
      // files the arrow, text style and linetype ids.
      if constexpr (k == DimKind::Int)
        filer.writeInt32(field);
      else if constexpr (k == DimKind::Real)
        filer.writeDouble(field);
      else if constexpr (k == DimKind::Bool)
        filer.writeBool(field);
      else if constexpr (k == DimKind::Char)
        filer.writeUInt32(field);
      else if constexpr (k == DimKind::Text)
        filer.writeString(field.c_str());
      else if constexpr (k == DimKind::Color)
        filer.writeUInt32(field.color());
      else if constexpr (k == DimKind::LineWeight)
        filer.writeInt16(static_cast<Adesk::Int16>(field));
      else
        filer.writeHardPointerId(field);
    });
  }
}

Acad::ErrorStatus ReadDimValues(AcDbDwgFiler& filer, DimValues& values) {
  // Filled in place of the caller's values, which are replaced only after every check has passed.
  DimValues read;
  bool valid = true;
  for (int i = 0; i < kDimVariableCount; ++i) {
    VisitDim(read, static_cast<DimVar>(i), [&](auto kind, auto& field) {
      constexpr DimKind k = decltype(kind)::value;
      if constexpr (k == DimKind::Int) {
        Adesk::Int32 v = 0;
        filer.readInt32(&v);
        field = v;
      } else if constexpr (k == DimKind::Real) {
        filer.readDouble(&field);
        valid = valid && std::isfinite(field);
      } else if constexpr (k == DimKind::Bool) {
        filer.readBool(&field);
      } else if constexpr (k == DimKind::Char) {
        Adesk::UInt32 v = 0;
        filer.readUInt32(&v);
        field = static_cast<ACHAR>(v);
        // Tests the full 32-bit word, since the cast drops the high bits: 0x10041 would otherwise
        // pass as 0x0041.
        valid = valid && v != 0 && v <= 0xFFFF;
      } else if constexpr (k == DimKind::Text) {
        filer.readString(field);
      } else if constexpr (k == DimKind::Color) {
        Adesk::UInt32 word = 0;
        filer.readUInt32(&word);
        valid = valid && field.setColor(word) == Acad::eOk;
      } else if constexpr (k == DimKind::LineWeight) {
        Adesk::Int16 v = 0;
        filer.readInt16(&v);
        valid = valid && ValidDimLineWeight(v);
        field = static_cast<AcDb::LineWeight>(v);
      } else {
        // Ids are taken as filed, without the class check that DimAccepts makes.
        filer.readHardPointerId(&field);
      }
    });
  }
  // Checked before the valid flag, because a failed read can leave a zero that looks like a bad
  // value, and the filer's own error should win.
  if (filer.filerStatus() != Acad::eOk) return filer.filerStatus();
  if (!valid) return Unreadable(filer);
  values = std::move(read);
  return Acad::eOk;
}

}  // namespace kvs::standin::host
