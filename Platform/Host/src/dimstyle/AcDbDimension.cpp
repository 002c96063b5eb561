// The dimension's style and its own values of the dimension variables.
#include <Host/AcDbDimensions.h>

#include "dimstyle/DimValues.h"
#include "dimensions/DimensionJournal.h"
#include "entities/EntitySupport.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

using namespace kvs::standin::host;

namespace {

// What a dimension's getter answers for a value.
template <DimKind K>
typename DimCopyResult<K>::Type DimCopy(const typename DimTraits<K>::Stored& field) {
  // A text is handed out as a new string that the caller frees with acutDelString. Values of other
  // kinds are returned as plain copies.
  if constexpr (K == DimKind::Text)
    return acutNewString(field.c_str());
  else
    return field;
}

}  // namespace

// The bit in m_data.own decides where a getter looks: when set, the dimension's own field is
// answered without opening the style; otherwise the value comes from EffectiveValues. The setter
// must therefore store the value and set the bit together, since a stored value without its bit is
// ignored. With a style scale of 2.0, dimscale() gives 2.0 until setDimscale(1.0), and 1.0 from
// then on, even if the style changes.
#define KVS_HOST_DIM_DIMENSION_DEFINE(NAME, stem, KIND, DEFAULT)                                    \
  KVS_HOST_DIM_COPY_RESULT(KIND) AcDbDimension::dim##stem() const {                                 \
    if (m_data.own.test(static_cast<std::size_t>(DimVar::NAME)))                                    \
      return DimCopy<DimKind::KIND>(m_data.values.stem);                                            \
    return DimCopy<DimKind::KIND>(EffectiveValues().stem);                                          \
  }                                                                                                 \
  Acad::ErrorStatus AcDbDimension::setDim##stem(DimTraits<DimKind::KIND>::Param value) {            \
    if (!DimAccepts<DimKind::KIND>(value)) return Acad::eInvalidInput;                              \
    assertWriteEnabled();                                                                           \
    DimStore<DimKind::KIND>(m_data.values.stem, value);                                             \
    m_data.own.set(static_cast<std::size_t>(DimVar::NAME));                                         \
    JournalDimSet(*this, #NAME);                                                                    \
    return Acad::eOk;                                                                               \
  }                                                                                                 \
  KVS_HOST_DIM_NAME_SETTER_##KIND(AcDbDimension, stem)

KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_DIMENSION_DEFINE)

AcDbObjectId AcDbDimension::dimensionStyle() const { return m_data.style; }

Acad::ErrorStatus AcDbDimension::setDimensionStyle(AcDbObjectId styleId) {
  // A null id is accepted and leaves the dimension without a style. The dimension's own values are
  // kept and still win over the new style.
  if (!NullOrRecordOf(*this, styleId, AcDbDimStyleTableRecord::desc())) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.style = styleId;
  JournalDimSet(*this, "dimensionStyle");
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDimension::setDimstyleData(const AcDbDimStyleTableRecord* record) {
  if (!record) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.values = record->kvsDimValues();
  // Every variable becomes the dimension's own, so later changes to the style no longer show until
  // kvsRemoveDimOverrides clears the bits.
  m_data.own.set();
  JournalDimSet(*this, "dimstyleData");
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDimension::setDimstyleData(AcDbObjectId styleId) {
  AcDbDimStyleTableRecord* record = nullptr;
  if (Acad::ErrorStatus status = OpenTyped(record, styleId, AcDb::kForRead, false); status != Acad::eOk)
    return status;
  // The status is held in a local so that the record is closed whether or not the copy succeeded.
  const Acad::ErrorStatus status = setDimstyleData(record);
  record->close();
  return status;
}

Acad::ErrorStatus AcDbDimension::getDimstyleData(AcDbDimStyleTableRecord*& record) const {
  // A record that lives in a database must already be open for write, because its values are about
  // to be replaced. One outside a database needs no such check.
  if (record && record->database() && !record->isWriteEnabled()) return Acad::eNotOpenForWrite;
  // A null pointer gets a new record that belongs to no database, so the caller has to delete it
  // or add it to one.
  if (!record) record = new AcDbDimStyleTableRecord;
  record->kvsSetDimValues(EffectiveValues());
  return Acad::eOk;
}

void AcDbDimension::kvsRemoveDimOverrides() {
  assertWriteEnabled();
  // Only the bits are cleared. The old values stay in m_data.values, but the getters no longer
  // look at them.
  m_data.own.reset();
  JournalDimSet(*this, "removeDimOverrides");
}

bool AcDbDimension::kvsHasDimOverride(DimVar variable) const {
  const auto index = static_cast<std::size_t>(variable);
  // The size is compared first, so a variable outside the list answers false instead of reaching
  // test with a bad index.
  return index < m_data.own.size() && m_data.own.test(index);
}

DimValues AcDbDimension::EffectiveValues() const {
  DimValues values;
  AcDbDimStyleTableRecord* record = nullptr;
  // With a null style, or one that cannot be opened, values keeps what its default construction
  // gave it.
  if (!m_data.style.isNull() && OpenTyped(record, m_data.style, AcDb::kForRead, false) == Acad::eOk) {
    values = record->kvsDimValues();
    record->close();
  }
  // Own values are laid over the style's last, which is what makes them win. If only DIMTXT is
  // own, that one field is replaced and the rest stay the style's.
  for (int i = 0; i < kDimVariableCount; ++i)
    if (m_data.own.test(static_cast<std::size_t>(i))) CopyDimValue(values, m_data.values, static_cast<DimVar>(i));
  return values;
}

std::function<void()> AcDbDimension::kvsEntitySnapshot() {
  // Both members are copied now and restored together. AcDbArcDimension wraps this function and
  // adds its own field.
  return [this, data = m_data, common = m_common] {
    m_data = data;
    m_common = common;
  };
}
