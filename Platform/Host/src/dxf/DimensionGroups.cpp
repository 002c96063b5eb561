// DXF groups of the dimension base and the rotated dimension. The stand-in's dimensions keep no
// defining points, text or geometry block yet: the points are written at the origin, and the block's
// name (2) is left empty for the file writer, which gives each dimension an empty block of its own and
// writes its name there. The style is written by its record's name (3), left out without a style; a
// name the drawing does not hold reads back as no style. The dimension's own values of the dimension
// variables have no groups here and are not written; a read drops them, as it starts from a new
// dimension's values.
#include <Host/AcDbDimensions.h>

#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"

namespace dxf = kvs::standin::host::dxf;

KVS_HOST_DXF_FORM(AcDbRotatedDimension)

namespace {

// The format's dimension type: the kind in the low bits, 32 for a block that is this dimension's alone.
constexpr Adesk::Int16 kOwnBlock = 32;

Adesk::Int16 DimensionKind(const AcDbDimension& dimension) {
  if (dimension.isKindOf(AcDbAlignedDimension::desc())) return 1;
  if (dimension.isKindOf(AcDb2LineAngularDimension::desc())) return 2;
  if (dimension.isKindOf(AcDbDiametricDimension::desc())) return 3;
  if (dimension.isKindOf(AcDbRadialDimension::desc())) return 4;
  if (dimension.isKindOf(AcDb3PointAngularDimension::desc())) return 5;
  if (dimension.isKindOf(AcDbOrdinateDimension::desc())) return 6;
  return 0;  // rotated, horizontal or vertical
}

}  // namespace

// 280 the record's version (0), 2 the block's name, 10 the definition point, 11 the text's middle
// point, 70 the type, 71 the text attachment (middle centre), 3 the style, 210 the normal.
Acad::ErrorStatus AcDbDimension::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbDimension");
    filer->writeInt16(280, 0);
    filer->writeString(2, u"");
    filer->writePoint3d(10, AcGePoint3d::kOrigin);
    filer->writePoint3d(11, AcGePoint3d::kOrigin);
    filer->writeInt16(70, static_cast<Adesk::Int16>(kOwnBlock | DimensionKind(*this)));
    filer->writeInt16(71, 5);
    if (const std::u16string style = dxf::RecordName(m_data.style); !style.empty())
      filer->writeString(3, style);
    filer->writeVector3d(AcDb::kDxfNormalX, AcGeVector3d::kZAxis);
  });
}

Acad::ErrorStatus AcDbDimension::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbDimension", groups); status != Acad::eOk)
      return status;
    Data data;
    for (const dxf::Group& g : groups)
      if (g.code == 3) data.style = dxf::RecordByName(*filer, *this, &AcDbDatabase::dimStyleTableId, g.text);
    m_data = std::move(data);
    return Acad::eOk;
  });
}

// The aligned part (13 and 14 the extension lines' origins, 50 the rotation), then the rotated
// dimension's own marker.
Acad::ErrorStatus AcDbRotatedDimension::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbDimension::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbAlignedDimension");
    filer->writePoint3d(13, AcGePoint3d::kOrigin);
    filer->writePoint3d(14, AcGePoint3d::kOrigin);
    filer->writeDouble(50, 0.0);
    filer->writeString(AcDb::kDxfSubclass, u"AcDbRotatedDimension");
  });
}

Acad::ErrorStatus AcDbRotatedDimension::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbDimension::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbAlignedDimension", groups); status != Acad::eOk)
      return status;
    return dxf::ReadSubclass(*filer, u"AcDbRotatedDimension", groups);
  });
}
