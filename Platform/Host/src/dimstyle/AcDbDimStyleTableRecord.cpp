// The dimension style record: its variables' accessors, the arrow name setters, copying and filing.
#include <Host/AcDbSymbolTables.h>

#include "db/ObjectFiling.h"
#include "dimstyle/DimValues.h"

#include <Host/AcDbFiler.h>

using namespace kvs::standin::host;

// One expansion gives a variable its getter, its setter and whatever the name setter macro yields
// for its kind. The stem is both the accessor's suffix and the field's name in m_values, so the
// two must match. The getter answers the record's own field with no fallback, and the setter
// checks the value before it asserts write access, so a refused value leaves the record unchanged.
#define KVS_HOST_DIM_RECORD_DEFINE(NAME, stem, KIND, DEFAULT)                                         \
  KVS_HOST_DIM_RECORD_RESULT(KIND) AcDbDimStyleTableRecord::dim##stem() const {                       \
    return DimResult<DimKind::KIND>(m_values.stem);                                                   \
  }                                                                                                   \
  Acad::ErrorStatus AcDbDimStyleTableRecord::setDim##stem(DimTraits<DimKind::KIND>::Param value) {     \
    if (!DimAccepts<DimKind::KIND>(value)) return Acad::eInvalidInput;                                \
    assertWriteEnabled();                                                                             \
    DimStore<DimKind::KIND>(m_values.stem, value);                                                    \
    return Acad::eOk;                                                                                 \
  }                                                                                                   \
  KVS_HOST_DIM_NAME_SETTER_##KIND(AcDbDimStyleTableRecord, stem)

KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_RECORD_DEFINE)

Acad::ErrorStatus AcDbDimStyleTableRecord::copyFrom(const AcRxObject* other) {
  // A null pointer and an object of another class both end here as a null cast, before anything is
  // changed.
  const auto* record = AcDbDimStyleTableRecord::cast(other);
  if (!record) return Acad::eNotApplicable;
  const ACHAR* name = nullptr;
  record->getName(name);
  // Without a name in the source, this record keeps the one it has while the values are still
  // copied.
  if (name && *name) setName(name);
  kvsSetDimValues(record->m_values);
  return Acad::eOk;
}

// The whole set is replaced at once with no check of single values. The getDimstyleData methods of
// the dimension and the database fill their record through this.
void AcDbDimStyleTableRecord::kvsSetDimValues(const DimValues& values) {
  assertWriteEnabled();
  m_values = values;
}

// The values are copied into the function now, so later setters do not alter what it puts back.
// The name is not part of it.
std::function<void()> AcDbDimStyleTableRecord::kvsRecordSnapshot() {
  return [this, saved = m_values] { m_values = saved; };
}

Acad::ErrorStatus AcDbDimStyleTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgOutFields(filer); status != Acad::eOk) return status;
  WriteDimValues(*filer, m_values);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbDimStyleTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbSymbolTableRecord::dwgInFields(filer); };
  // ReadDimValues must take the values in the order WriteDimValues wrote them, after the parent's
  // fields.
  return ReadAfterParent(*this, *filer, parent, [&] { return ReadDimValues(*filer, m_values); });
}
