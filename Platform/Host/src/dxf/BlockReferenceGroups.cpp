// DXF groups of the block reference: 2 the block's name and 10 the position (the reference keeps no
// scale, rotation or normal yet, so the format's defaults stand for them). A name the drawing does not
// hold reads back as no block. The attributes the reference owns are records of their own, not groups
// of the reference; a read keeps them, and the dynamic mark, as they are.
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
    filer->writePoint3d(10, m_data.position);
  });
}

Acad::ErrorStatus AcDbBlockReference::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbBlockReference", groups); status != Acad::eOk)
      return status;
    AcDbObjectId block;
    AcGePoint3d position;
    for (const dxf::Group& g : groups) {
      if (g.code == 2) block = dxf::RecordByName(*filer, *this, &AcDbDatabase::blockTableId, g.text);
      else if (g.code == 10) position = g.point;
    }
    if (!Finite(position)) return dxf::Unreadable(*filer);
    m_data.block = block;
    m_data.position = position;
    return Acad::eOk;
  });
}
