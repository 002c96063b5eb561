// DXF groups of the raster image part that the wipeout has, and of the wipeout. Only the wipeout has a
// DXF form: a raster image without one would need its image definition, which the stand-in keeps none
// of.
//
// The image is one pixel: 10 its corner, 11 and 12 the pixel vectors (the whole u and v), 13 the size
// (1 by 1). Clip boundary vertices (14) are in the format's pixel coordinates, which run from the
// image's upper-left pixel centre with y downwards: (s - 0.5, 0.5 - t) for the image frame point (s, t).
// An image without clipping writes its four corners with the clipping state (280) off.
#include <Host/AcDbWipeout.h>

#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"

namespace dxf = kvs::standin::host::dxf;

KVS_HOST_DXF_FORM(AcDbWipeout)

namespace {

constexpr int kShowImage = 1, kShowUnaligned = 2, kUseClipping = 4;

AcGePoint2d ToPixels(const AcGePoint2d& p) { return AcGePoint2d(p.x - 0.5, 0.5 - p.y); }
AcGePoint2d FromPixels(const AcGePoint2d& p) { return AcGePoint2d(p.x + 0.5, 0.5 - p.y); }

}  // namespace

Acad::ErrorStatus AcDbRasterImage::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    const bool clipped = m_data.clipType != kInvalid;
    std::vector<AcGePoint2d> boundary = m_data.boundary;
    if (!clipped) boundary = {AcGePoint2d(0, 0), AcGePoint2d(1, 1)};
    filer->writeString(AcDb::kDxfSubclass, u"AcDbRasterImage");
    filer->writeInt32(90, 0);
    filer->writePoint3d(10, m_data.origin);
    filer->writePoint3d(11, AcGePoint3d::kOrigin + m_data.u);
    filer->writePoint3d(12, AcGePoint3d::kOrigin + m_data.v);
    filer->writePoint2d(13, AcGePoint2d(1, 1));
    filer->writeInt16(70, kShowImage | kShowUnaligned | kUseClipping);
    filer->writeInt16(280, clipped ? 1 : 0);
    filer->writeInt16(281, 50);
    filer->writeInt16(282, 50);
    filer->writeInt16(283, 0);
    filer->writeInt16(71, static_cast<Adesk::Int16>(clipped ? m_data.clipType : kRect));
    filer->writeInt32(91, static_cast<Adesk::Int32>(boundary.size()));
    for (const AcGePoint2d& p : boundary) filer->writePoint2d(14, ToPixels(p));
  });
}

Acad::ErrorStatus AcDbRasterImage::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbRasterImage", groups); status != Acad::eOk)
      return status;
    AcGePoint3d origin;
    AcGeVector3d u(1, 0, 0), v(0, 1, 0);
    Adesk::Int64 clipping = 0, type = kRect, count = -1;
    AcGePoint2dArray boundary;
    for (const dxf::Group& g : groups) {
      switch (g.code) {
        case 10: origin = g.point; break;
        case 11: u = g.point.asVector(); break;
        case 12: v = g.point.asVector(); break;
        case 13:
          // A one-pixel image is the only one written.
          if (g.point.x != 1.0 || g.point.y != 1.0) return dxf::Unreadable(*filer);
          break;
        case 280: clipping = g.integer; break;
        case 71: type = g.integer; break;
        case 91: count = g.integer; break;
        case 14: boundary.append(FromPixels(AcGePoint2d(g.point.x, g.point.y))); break;
      }
    }
    // The setters check the orientation and the boundary as they check a caller's.
    AcDbRasterImage check;
    if (count != boundary.length() || !check.setOrientation(origin, u, v)) return dxf::Unreadable(*filer);
    if (clipping != 0 && (type < kRect || type > kPoly ||
                          check.setClipBoundary(static_cast<ClipBoundaryType>(type), boundary) != Acad::eOk))
      return dxf::Unreadable(*filer);
    m_data = check.m_data;
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbWipeout::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbRasterImage::dxfOutFields(filer); },
                               [&] { filer->writeString(AcDb::kDxfSubclass, u"AcDbWipeout"); });
}

Acad::ErrorStatus AcDbWipeout::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbRasterImage::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    return dxf::ReadSubclass(*filer, u"AcDbWipeout", groups);
  });
}
