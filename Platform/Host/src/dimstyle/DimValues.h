// The dimension variables' shared pieces: the setters' checks, a visit of one variable by index, the
// arrow blocks made on demand, and the filed form of a set of values.
#pragma once

#include <Host/AcDbDimVariables.h>
#include <Host/AcDbFiler.h>

#include <type_traits>

namespace kvs::standin::host {

template <DimKind K>
using DimKindTag = std::integral_constant<DimKind, K>;

// Calls f(DimKindTag<kind>, member) for the variable's member of the values.
template <class Values, class F>
void VisitDim(Values& values, DimVar variable, F&& f) {
  switch (variable) {
#define KVS_HOST_DIM_VISIT(NAME, stem, KIND, DEFAULT) \
  case DimVar::NAME:                                   \
    f(DimKindTag<DimKind::KIND>{}, values.stem);       \
    return;
    KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_VISIT)
#undef KVS_HOST_DIM_VISIT
  }
}

// Copies one variable's value.
inline void CopyDimValue(DimValues& to, const DimValues& from, DimVar variable) {
  switch (variable) {
#define KVS_HOST_DIM_COPY(NAME, stem, KIND, DEFAULT) \
  case DimVar::NAME:                                  \
    to.stem = from.stem;                              \
    return;
    KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_COPY)
#undef KVS_HOST_DIM_COPY
  }
}

bool ValidDimLineWeight(int weight);
// A null id, or a live object of the class.
bool NullOrObjectOf(const AcDbObjectId& id, AcRxClass* objectClass);

// Whether a setter takes the value (see Host/AcDbDimVariables.h).
template <DimKind K>
bool DimAccepts(typename DimTraits<K>::Param value);
template <> bool DimAccepts<DimKind::Int>(int value);
template <> bool DimAccepts<DimKind::Real>(double value);
template <> bool DimAccepts<DimKind::Bool>(bool value);
template <> bool DimAccepts<DimKind::Char>(ACHAR value);
template <> bool DimAccepts<DimKind::Text>(const ACHAR* value);
template <> bool DimAccepts<DimKind::Arrow>(AcDbObjectId id);  // a block record
template <> bool DimAccepts<DimKind::TextStyle>(AcDbObjectId id);
template <> bool DimAccepts<DimKind::Linetype>(AcDbObjectId id);
template <> bool DimAccepts<DimKind::Color>(const AcCmColor& color);
template <> bool DimAccepts<DimKind::LineWeight>(AcDb::LineWeight weight);

// Stores a taken value.
template <DimKind K>
void DimStore(typename DimTraits<K>::Stored& field, typename DimTraits<K>::Param value) {
  if constexpr (K == DimKind::Text)
    field = value ? value : u"";
  else
    field = value;
}

// What a record's getter answers for the stored value.
template <DimKind K>
typename DimTraits<K>::Result DimResult(const typename DimTraits<K>::Stored& field) {
  if constexpr (K == DimKind::Text)
    return field.c_str();
  else
    return field;
}

// The block record of an arrow name in the database (the working database for null): found without
// regard to case, or made empty. The empty or null name gives the null id. eNoDatabase without a
// database, eInvalidInput for a name that is not a valid symbol name, else the block table's status.
Acad::ErrorStatus ArrowBlockId(AcDbDatabase* database, const ACHAR* name, AcDbObjectId& id);

// Every value in the table's order; a read value the setters refuse (ids aside) answers
// eRecordNotReadable through Unreadable, and values is then unchanged.
void WriteDimValues(AcDbDwgFiler& filer, const DimValues& values);
Acad::ErrorStatus ReadDimValues(AcDbDwgFiler& filer, DimValues& values);

}  // namespace kvs::standin::host

// The name setters of a class with per-variable setters: only arrows have one, which sets the id of the
// arrow's block record (made on demand) through the id setter.
#define KVS_HOST_DIM_NAME_SETTER_Int(Class, stem)
#define KVS_HOST_DIM_NAME_SETTER_Real(Class, stem)
#define KVS_HOST_DIM_NAME_SETTER_Bool(Class, stem)
#define KVS_HOST_DIM_NAME_SETTER_Char(Class, stem)
#define KVS_HOST_DIM_NAME_SETTER_Text(Class, stem)
#define KVS_HOST_DIM_NAME_SETTER_TextStyle(Class, stem)
#define KVS_HOST_DIM_NAME_SETTER_Linetype(Class, stem)
#define KVS_HOST_DIM_NAME_SETTER_Color(Class, stem)
#define KVS_HOST_DIM_NAME_SETTER_LineWeight(Class, stem)
#define KVS_HOST_DIM_NAME_SETTER_Arrow(Class, stem)                                                     \
  Acad::ErrorStatus Class::setDim##stem(const ACHAR* arrowName) {                                      \
    AcDbObjectId id;                                                                                 \
    if (Acad::ErrorStatus status = kvs::standin::host::ArrowBlockId(database(), arrowName, id);       \
        status != Acad::eOk)                                                                         \
      return status;                                                                                 \
    return setDim##stem(id);                                                                         \
  }
