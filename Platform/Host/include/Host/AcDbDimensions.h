// The host's dimension classes: each can be made and knows its class; the base keeps the dimension
// style and the dimension's own values of the dimension variables. No measurement or block yet.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbDimVariables.h>

#include <bitset>

class AcDbDimStyleTableRecord;

// The base of every dimension. Registered as "AcDbDimension"; not creatable.
//
// A dimension names its style (null at first) and keeps its own copy of the variables it overrides:
// a getter (dimasz(), ...) answers the dimension's own value when it has one, else the style record's
// (opened for read), else the table's default (no style, or a style that cannot be opened). A setter
// makes an override of that variable (needs write access; refusals as the record's setters). A text
// getter answers a copy on the host heap (free it with acutDelString).
class KVS_HOST_API AcDbDimension : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDimension)

  AcDbObjectId dimensionStyle() const;
  // Needs write access; eInvalidInput for an id that is neither null nor a dimension style record (of
  // the dimension's database once it is resident). The overrides are kept.
  Acad::ErrorStatus setDimensionStyle(AcDbObjectId styleId);
  // Every value of the record becomes the dimension's own (an override of each variable); the style id
  // is unchanged. Needs write access. The id form opens the record for read and answers the open's
  // status; eInvalidInput for a null record.
  Acad::ErrorStatus setDimstyleData(AcDbObjectId styleId);
  Acad::ErrorStatus setDimstyleData(const AcDbDimStyleTableRecord* record);
  // Fills the record with the values the getters answer, as the database's getDimstyleData does (null:
  // a new record that is not resident, the caller deletes it).
  Acad::ErrorStatus getDimstyleData(AcDbDimStyleTableRecord*& record) const;
  // Drops the dimension's own values (needs write access).
  void kvsRemoveDimOverrides();
  // Whether the dimension has its own value of the variable.
  bool kvsHasDimOverride(kvs::standin::host::DimVar variable) const;

#define KVS_HOST_DIM_DIMENSION_ACCESSORS(NAME, stem, KIND, DEFAULT) \
  KVS_HOST_DIM_DECLARE_ACCESSORS(KVS_HOST_DIM_COPY_RESULT, NAME, stem, KIND, DEFAULT)
  KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_DIMENSION_ACCESSORS)
#undef KVS_HOST_DIM_DIMENSION_ACCESSORS

  // After the entity's fields: the style id, the override flags and the dimension's own values.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  // The values the getters answer (own values over the style's over the defaults).
  kvs::standin::host::DimValues EffectiveValues() const;

  struct Data {
    AcDbObjectId style;
    std::bitset<kvs::standin::host::kDimVariableCount> own;  // variables with the dimension's own value
    kvs::standin::host::DimValues values;                   // meaningful where own is set
  } m_data;
};

// Declares a creatable dimension class without data of its own.
#define KVS_HOST_DIMENSION_ROW(CLASS)     \
  class KVS_HOST_API CLASS : public AcDbDimension { \
   public:                                \
    ACRX_DECLARE_MEMBERS(CLASS)           \
  };

// The rotated dimension: the dimension's data, with its own DXF groups (src/dxf/). DXF "DIMENSION".
class KVS_HOST_API AcDbRotatedDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRotatedDimension)
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
};

// DXF "DIMENSION" unless noted.
KVS_HOST_DIMENSION_ROW(AcDbAlignedDimension)
KVS_HOST_DIMENSION_ROW(AcDbRadialDimension)
KVS_HOST_DIMENSION_ROW(AcDbDiametricDimension)
KVS_HOST_DIMENSION_ROW(AcDb2LineAngularDimension)
KVS_HOST_DIMENSION_ROW(AcDb3PointAngularDimension)
KVS_HOST_DIMENSION_ROW(AcDbOrdinateDimension)
// The jogged radial dimension, DXF "LARGE_RADIAL_DIMENSION": a dimension, not a radial one.
KVS_HOST_DIMENSION_ROW(AcDbRadialDimensionLarge)

#undef KVS_HOST_DIMENSION_ROW

// The arc length dimension, DXF "ARC_DIMENSION". Besides the dimension's data it keeps the arc symbol
// type: 0 the symbol before the text, 1 above it, 2 none (0 for a new dimension; other values are
// refused with eInvalidInput). Filed after the dimension's fields; the undo snapshot keeps it.
class KVS_HOST_API AcDbArcDimension : public AcDbDimension {
 public:
  ACRX_DECLARE_MEMBERS(AcDbArcDimension)

  int arcSymbolType() const { return m_arcSymbolType; }
  // Needs write access.
  Acad::ErrorStatus setArcSymbolType(int type);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  int m_arcSymbolType = 0;
};
