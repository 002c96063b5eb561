// DXF groups of plot settings and layouts. The host keeps nothing of a page's plotting, so the plot
// settings are written as a plain page (no device, no margins, scale 1:1, the layout plotted) and
// skipped on reading; a layout writes its name, tab order and block record with limits and a UCS of
// its own defaults, and reads back the first three.
#include <Host/AcDbLayout.h>

#include "db/ObjectAccess.h"
#include "dxf/DxfForm.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>

#include <algorithm>

KVS_HOST_DXF_FORM(AcDbPlotSettings)
KVS_HOST_DXF_FORM(AcDbLayout)

namespace {

// Skips the groups of the current subclass: up to the next subclass marker (left for the reader) or
// the end of the object's groups.
Acad::ErrorStatus SkipSubclass(AcDbDxfFiler& filer) {
  resbuf item{};
  while (true) {
    const Acad::ErrorStatus status = filer.readItem(&item);
    if (status == Acad::eEndOfFile) return Acad::eOk;
    if (status != Acad::eOk) return status;
    if (item.restype == AcDb::kDxfSubclass) return filer.pushBackItem();
  }
}

}  // namespace

Acad::ErrorStatus AcDbPlotSettings::dxfOutFields(AcDbDxfFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dxfOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(AcDb::kDxfSubclass, u"AcDbPlotSettings");
  filer->writeString(1, u"");             // page setup name
  filer->writeString(2, u"none_device");  // plotting device
  filer->writeString(4, u"");             // paper size
  filer->writeString(6, u"");             // plot view
  for (int code = 40; code <= 49; ++code) filer->writeDouble(code, 0.0);  // margins, paper, origin
  filer->writeDouble(140, 0.0);
  filer->writeDouble(141, 0.0);
  filer->writeDouble(142, 1.0);  // scale 1:1
  filer->writeDouble(143, 1.0);
  filer->writeInt16(70, 0);
  filer->writeInt16(72, 0);
  filer->writeInt16(73, 0);
  filer->writeInt16(74, 5);  // the layout is plotted
  filer->writeString(7, u"");
  filer->writeInt16(75, 16);  // 1:1
  filer->writeInt16(76, 0);
  filer->writeInt16(77, 2);
  filer->writeInt16(78, 300);
  filer->writeDouble(147, 1.0);
  filer->writeDouble(148, 0.0);
  filer->writeDouble(149, 0.0);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPlotSettings::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus status = AcDbObject::dxfInFields(filer); status != Acad::eOk) return status;
  if (!filer->atSubclassData(u"AcDbPlotSettings")) return Acad::eMissingSubclass;
  return SkipSubclass(*filer);
}

Acad::ErrorStatus AcDbLayout::dxfOutFields(AcDbDxfFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbPlotSettings::dxfOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(AcDb::kDxfSubclass, u"AcDbLayout");
  filer->writeString(1, m_data.name);
  filer->writeInt16(70, 1);
  filer->writeInt16(71, static_cast<Adesk::Int16>(std::min(m_data.tabOrder, 0x7FFF)));
  filer->writePoint2d(10, AcGePoint2d(0, 0));   // limits
  filer->writePoint2d(11, AcGePoint2d(12, 9));
  filer->writePoint3d(12, AcGePoint3d::kOrigin);  // insertion base
  filer->writePoint3d(14, AcGePoint3d(1e20, 1e20, 1e20));  // extents: none
  filer->writePoint3d(15, AcGePoint3d(-1e20, -1e20, -1e20));
  filer->writeDouble(146, 0.0);
  filer->writePoint3d(13, AcGePoint3d::kOrigin);  // the world UCS
  filer->writeVector3d(16, AcGeVector3d::kXAxis);
  filer->writeVector3d(17, AcGeVector3d::kYAxis);
  filer->writeInt16(76, 0);
  filer->writeObjectId(AcDb::kDxfSoftPointerId, m_data.block);
  return filer->filerStatus();
}

// Takes the name (1), the tab order (71) and the block record (330) in any order; the other groups
// are skipped. A layout without a name, or whose 330 names no block record, is refused and left as it was.
Acad::ErrorStatus AcDbLayout::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus status = AcDbPlotSettings::dxfInFields(filer); status != Acad::eOk) return status;
  if (!filer->atSubclassData(u"AcDbLayout")) return Acad::eMissingSubclass;
  Data data;
  resbuf item{};
  while (true) {
    Acad::ErrorStatus status = filer->readItem(&item);
    if (status == Acad::eEndOfFile) break;
    if (status != Acad::eOk) return status;
    if (item.restype == 1) {
      data.name = item.resval.rstring ? item.resval.rstring : u"";
    } else if (item.restype == 71) {
      data.tabOrder = item.resval.rint < 0 ? 0 : item.resval.rint;
    } else if (item.restype == AcDb::kDxfSoftPointerId) {
      if ((status = filer->pushBackItem()) != Acad::eOk || (status = filer->readObjectId(&data.block)) != Acad::eOk)
        return status;
    } else if (item.restype == AcDb::kDxfSubclass) {
      if ((status = filer->pushBackItem()) != Acad::eOk) return status;
      break;
    }
  }
  using kvs::standin::host::ObjectAccess;
  const bool blockRecord = data.block.isNull() || (ObjectAccess::CheckExists(data.block, true) == Acad::eOk &&
                                                   AcDbBlockTableRecord::cast(ObjectAccess::Stub(data.block)->object));
  if (data.name.empty() || !blockRecord) return Acad::eRecordNotReadable;
  m_data = std::move(data);
  return filer->filerStatus();
}
