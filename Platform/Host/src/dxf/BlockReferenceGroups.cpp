// DXF groups of the block reference: 2 the block's name, 10 the position (in the object coordinate system
// of the normal), 41/42/43 the scale factors, 50 the rotation in degrees and 210 the normal, each of the
// last three written only when it is not the format's default. A name the drawing does not hold reads
// back as no block. The attributes the reference owns are records of their own, not groups of the
// reference; a read keeps them, and the dynamic mark, as they are.
#include <Host/AcDbBlockReference.h>

#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"
#include "entities/EntitySupport.h"

namespace dxf = kvs::standin::host::dxf;
using kvs::standin::host::Finite;

KVS_HOST_DXF_FORM(AcDbBlockReference)

Acad::ErrorStatus AcDbBlockReference::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbBlockReference");
    filer->writeString(2, dxf::RecordName(m_data.block));
    filer->writePoint3d(10, dxf::WorldToOcs(m_data.position, m_data.normal));
    if (m_data.scale.sx != 1.0) filer->writeDouble(41, m_data.scale.sx);
    if (m_data.scale.sy != 1.0) filer->writeDouble(42, m_data.scale.sy);
    if (m_data.scale.sz != 1.0) filer->writeDouble(43, m_data.scale.sz);
    if (m_data.rotation != 0.0) filer->writeDouble(50, dxf::Degrees(m_data.rotation));
    if (m_data.normal != AcGeVector3d::kZAxis) filer->writeVector3d(210, m_data.normal);
  });
}

Acad::ErrorStatus AcDbBlockReference::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbBlockReference", groups); status != Acad::eOk)
      return status;
    AcDbObjectId block;
    AcGePoint3d position;
    AcGeScale3d scale;
    double rotation = 0.0;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    for (const dxf::Group& g : groups) {
      if (g.code == 2) block = dxf::RecordByName(*filer, *this, &AcDbDatabase::blockTableId, g.text);
      else if (g.code == 10) position = g.point;
      else if (g.code == 41) scale.sx = g.real;
      else if (g.code == 42) scale.sy = g.real;
      else if (g.code == 43) scale.sz = g.real;
      else if (g.code == 50) rotation = dxf::Radians(g.real);
      else if (g.code == 210) normal = g.point - AcGePoint3d::kOrigin;
    }
    const auto usable = [](double factor) { return Finite(factor) && factor != 0.0; };
    if (!Finite(position) || !usable(scale.sx) || !usable(scale.sy) || !usable(scale.sz) || !Finite(rotation) ||
        !Finite(normal) || normal.isZeroLength())
      return dxf::Unreadable(*filer);
    m_data.block = block;
    m_data.normal = kvs::standin::host::UnitAsFiled(normal);
    m_data.position = dxf::OcsToWorld(position, m_data.normal);
    m_data.scale = scale;
    m_data.rotation = rotation;
    return Acad::eOk;
  });
}
