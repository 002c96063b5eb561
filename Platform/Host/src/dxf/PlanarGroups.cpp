// DXF groups of the lightweight polyline, the point and the 2D solid. A read starts from a new
// entity's values, so a group left out keeps its default; a value the setter would refuse makes the
// groups unreadable.
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSolid.h>

#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"
#include "entities/EntitySupport.h"

namespace dxf = kvs::standin::host::dxf;
using kvs::standin::host::Finite;
using kvs::standin::host::UsableDirection;
using kvs::standin::host::UsableNormal;

KVS_HOST_DXF_FORM(AcDbPolyline)
KVS_HOST_DXF_FORM(AcDbPoint)
KVS_HOST_DXF_FORM(AcDbSolid)

// ---- Lightweight polyline ----

// 90 the vertex count, 70 the flags (1 closed), 43 the constant width, 38 elevation, 39 thickness,
// then per vertex 10 (x, y in the plane) and, where they differ from the defaults, 40 and 41 its
// widths (a vertex that takes the constant width has none), 42 its bulge and 91 its identifier; 210
// the normal last.
Acad::ErrorStatus AcDbPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbPolyline");
    filer->writeInt32(90, static_cast<Adesk::Int32>(m_data.vertices.size()));
    filer->writeInt16(70, m_data.closed ? 1 : 0);
    filer->writeDouble(43, m_data.constantWidth);
    filer->writeDouble(AcDb::kDxfElevation, m_data.elevation);
    filer->writeDouble(AcDb::kDxfThickness, m_data.thickness);
    for (const Vertex& vertex : m_data.vertices) {
      filer->writePoint2d(10, vertex.point);
      if (vertex.startWidth >= 0.0) filer->writeDouble(40, vertex.startWidth);
      if (vertex.endWidth >= 0.0) filer->writeDouble(41, vertex.endWidth);
      if (vertex.bulge != 0.0) filer->writeDouble(42, vertex.bulge);
      if (vertex.identifier != 0) filer->writeInt32(91, vertex.identifier);
    }
    filer->writeVector3d(AcDb::kDxfNormalX, m_data.normal);
  });
}

Acad::ErrorStatus AcDbPolyline::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbPolyline", groups); status != Acad::eOk)
      return status;
    Data data;
    Adesk::Int64 count = -1;
    bool finite = true;
    for (const dxf::Group& g : groups) {
      Vertex* last = data.vertices.empty() ? nullptr : &data.vertices.back();
      switch (g.code) {
        case 90: count = g.integer; break;
        case 70: data.closed = (g.integer & 1) != 0; break;
        case 43: data.constantWidth = g.real; break;
        case 38: data.elevation = g.real; break;
        case 39: data.thickness = g.real; break;
        case 210: data.normal = g.point.asVector(); break;
        case 10:
          data.vertices.emplace_back();
          data.vertices.back().point.set(g.point.x, g.point.y);
          finite = finite && Finite(g.point.x) && Finite(g.point.y);
          break;
        // A vertex's own groups before its first point belong to no vertex.
        case 40: if (last) last->startWidth = g.real; else finite = false; break;
        case 41: if (last) last->endWidth = g.real; else finite = false; break;
        case 42: if (last) last->bulge = g.real; else finite = false; break;
        case 91: if (last) last->identifier = static_cast<Adesk::Int32>(g.integer); else finite = false; break;
      }
    }
    for (const Vertex& v : data.vertices)
      finite = finite && Finite(v.bulge) && Finite(v.startWidth) && Finite(v.endWidth);
    // The count must name the vertices the groups hold.
    if (!finite || count != static_cast<Adesk::Int64>(data.vertices.size()) || !UsableNormal(data.normal) ||
        !(data.constantWidth >= 0.0) || !Finite(data.elevation) || !Finite(data.thickness))
      return dxf::Unreadable(*filer);
    data.normal = kvs::standin::host::UnitAsFiled(data.normal);
    m_data = std::move(data);
    return Acad::eOk;
  });
}

// ---- Point ----

// 10 the position (world), 39 thickness, 210 the normal, 50 the symbol's rotation in degrees.
Acad::ErrorStatus AcDbPoint::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbPoint");
    filer->writePoint3d(10, m_data.position);
    filer->writeDouble(AcDb::kDxfThickness, m_data.thickness);
    filer->writeVector3d(AcDb::kDxfNormalX, m_data.normal);
    filer->writeDouble(50, dxf::Degrees(m_data.ecsRotation));
  });
}

Acad::ErrorStatus AcDbPoint::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbPoint", groups); status != Acad::eOk)
      return status;
    Data data;
    for (const dxf::Group& g : groups) {
      switch (g.code) {
        case 10: data.position = g.point; break;
        case 39: data.thickness = g.real; break;
        case 210: data.normal = g.point.asVector(); break;
        case 50: data.ecsRotation = dxf::Radians(g.real); break;
      }
    }
    if (!Finite(data.position) || !UsableDirection(data.normal) || !Finite(data.ecsRotation) ||
        !Finite(data.thickness))
      return dxf::Unreadable(*filer);
    data.normal = kvs::standin::host::UnitAsFiled(data.normal);
    m_data = data;
    return Acad::eOk;
  });
}

// ---- 2D solid ----

// The format's subclass is "AcDbTrace": 10 to 13 the corners in the object coordinate system of the
// normal, 39 thickness, 210 the normal.
Acad::ErrorStatus AcDbSolid::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbTrace");
    for (int i = 0; i < 4; ++i) filer->writePoint3d(10 + i, dxf::WorldToOcs(m_data.corners[i], m_data.normal));
    filer->writeDouble(AcDb::kDxfThickness, m_data.thickness);
    filer->writeVector3d(AcDb::kDxfNormalX, m_data.normal);
  });
}

Acad::ErrorStatus AcDbSolid::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbTrace", groups); status != Acad::eOk)
      return status;
    Data data;
    AcGePoint3d corners[4];
    for (const dxf::Group& g : groups) {
      if (g.code >= 10 && g.code <= 13) corners[g.code - 10] = g.point;
      else if (g.code == 39) data.thickness = g.real;
      else if (g.code == 210) data.normal = g.point.asVector();
    }
    bool finite = Finite(data.thickness);
    for (const AcGePoint3d& corner : corners) finite = finite && Finite(corner);
    if (!finite || !UsableNormal(data.normal)) return dxf::Unreadable(*filer);
    data.normal = kvs::standin::host::UnitAsFiled(data.normal);
    for (int i = 0; i < 4; ++i) data.corners[i] = dxf::OcsToWorld(corners[i], data.normal);
    m_data = data;
    return Acad::eOk;
  });
}
