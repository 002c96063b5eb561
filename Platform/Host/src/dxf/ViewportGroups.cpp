// DXF groups of the paper-space viewport: its place and size on the sheet (10, 40, 41), its view (12
// centre, 16 direction, 17 target, 42 lens, 45 height, 51 twist in degrees), the on state (68: 1 or
// 0), its id (69), the clip boundary (340) and the status flags (90: perspective 0x1, locked 0x4000,
// clip boundary on 0x10000). The snap, grid and UCS groups are written as a new viewport has them and
// not read.
#include <Host/AcDbViewport.h>

#include <algorithm>

#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"
#include "entities/EntitySupport.h"

namespace dxf = kvs::standin::host::dxf;
using namespace kvs::standin::host;

KVS_HOST_DXF_FORM(AcDbViewport)

namespace {

constexpr Adesk::Int32 kPerspective = 0x1, kLocked = 0x4000, kClipOn = 0x10000;

}  // namespace

Acad::ErrorStatus AcDbViewport::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(
      filer, [&] { return AcDbEntity::dxfOutFields(filer); },
      [&] {
        filer->writeString(AcDb::kDxfSubclass, u"AcDbViewport");
        filer->writePoint3d(10, m_data.center);
        filer->writeDouble(40, m_data.width);
        filer->writeDouble(41, m_data.height);
        filer->writeInt16(68, static_cast<Adesk::Int16>(m_data.on ? 1 : 0));
        filer->writeInt16(69, static_cast<Adesk::Int16>(std::clamp(m_number, 2, 0x7FFF)));
        filer->writePoint2d(12, m_data.viewCenter);
        filer->writePoint2d(13, AcGePoint2d(0, 0));
        filer->writePoint2d(14, AcGePoint2d(10, 10));
        filer->writePoint2d(15, AcGePoint2d(10, 10));
        filer->writeVector3d(16, m_data.viewDirection);
        filer->writePoint3d(17, m_data.viewTarget);
        filer->writeDouble(42, m_data.lensLength);
        filer->writeDouble(43, 0.0);
        filer->writeDouble(44, 0.0);
        filer->writeDouble(45, m_data.viewHeight);
        filer->writeDouble(50, 0.0);
        filer->writeDouble(51, dxf::Degrees(m_data.twistAngle));
        filer->writeInt16(72, 1000);
        if (!m_data.clipEntity.isNull()) filer->writeObjectId(AcDb::kDxfHardPointerId, m_data.clipEntity);
        Adesk::Int32 status = 0;
        if (m_data.perspective) status |= kPerspective;
        if (m_data.locked) status |= kLocked;
        if (m_data.clipOn) status |= kClipOn;
        filer->writeInt32(90, status);
        filer->writeString(1, u"");
        filer->writeInt16(281, 0);
        filer->writeInt16(71, 1);
        filer->writeInt16(74, 0);
        filer->writePoint3d(110, AcGePoint3d::kOrigin);
        filer->writeVector3d(111, AcGeVector3d::kXAxis);
        filer->writeVector3d(112, AcGeVector3d::kYAxis);
        filer->writeInt16(79, 0);
        filer->writeDouble(146, 0.0);
        filer->writeInt16(170, 0);
      });
}

// Takes the groups listed above in any order; a value the setters would refuse makes the viewport
// unreadable and leaves it as it was.
Acad::ErrorStatus AcDbViewport::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(
      *this, filer, [&] { return AcDbEntity::dxfInFields(filer); },
      [&] {
        std::vector<dxf::Group> groups;
        if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbViewport", groups);
            status != Acad::eOk)
          return status;
        Data data = m_data;
        data.clipEntity = AcDbObjectId();
        Adesk::Int64 status = 0, on = 0;
        for (const dxf::Group& g : groups) {
          switch (g.code) {
            case 10:
              data.center = g.point;
              break;
            case 40:
              data.width = g.real;
              break;
            case 41:
              data.height = g.real;
              break;
            case 68:
              on = g.integer;
              break;
            case 12:
              data.viewCenter = AcGePoint2d(g.point.x, g.point.y);
              break;
            case 16:
              data.viewDirection = g.point.asVector();
              break;
            case 17:
              data.viewTarget = g.point;
              break;
            case 42:
              data.lensLength = g.real;
              break;
            case 45:
              data.viewHeight = g.real;
              break;
            case 51:
              data.twistAngle = dxf::Radians(g.real);
              break;
            case 340:
              data.clipEntity = g.id;
              break;
            case 90:
              status = g.integer;
              break;
          }
        }
        if (!PositiveLength(data.width) || !PositiveLength(data.height) || !Finite(data.center) ||
            !Finite(data.viewCenter.x) || !Finite(data.viewCenter.y) || !PositiveLength(data.viewHeight) ||
            !Finite(data.viewTarget) || !UsableDirection(data.viewDirection) || !Finite(data.twistAngle) ||
            !PositiveLength(data.lensLength))
          return dxf::Unreadable(*filer);
        data.viewDirection = kvs::standin::host::UnitAsFiled(data.viewDirection);
        data.perspective = (status & kPerspective) != 0;
        data.locked = (status & kLocked) != 0;
        data.clipOn = (status & kClipOn) != 0;
        data.on = on != 0;
        m_data = data;
        return Acad::eOk;
      });
}
