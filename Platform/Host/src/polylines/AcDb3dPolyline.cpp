// The 3D polyline: its type and closed flag, its vertices, filing and typed open.
#include <Host/AcDbPolylines.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "polylines/PolylineFields.h"
#include "rx/HostClass.h"

#include <Host/AcDbFiler.h>

namespace polyline = kvs::standin::host::polyline;
using kvs::standin::host::OpenTyped;
using kvs::standin::host::ReadAfterParent;

KVS_HOST_DEFINE_CLASS(AcDb3dPolyline, AcDbCurve, u"POLYLINE")

AcDb3dPolyline::AcDb3dPolyline(AcDb::Poly3dType type, const std::vector<AcGePoint3d>& vertices, bool closed) {
  m_data.type = type;
  m_data.closed = closed;
  for (const AcGePoint3d& point : vertices)
    if (auto* vertex = new AcDb3dPolylineVertex(point)) appendVertex(vertex);
}

AcDb3dPolyline::~AcDb3dPolyline() = default;

AcDb::Poly3dType AcDb3dPolyline::polyType() const { return m_data.type; }

Acad::ErrorStatus AcDb3dPolyline::setPolyType(AcDb::Poly3dType type) {
  return polyline::SetType(*this, m_data, type, AcDb::k3dSimplePoly, AcDb::k3dCubicSplinePoly);
}

bool AcDb3dPolyline::isClosed() const { return m_data.closed; }

Acad::ErrorStatus AcDb3dPolyline::makeClosed() { return polyline::SetClosed(*this, m_data, true); }

Acad::ErrorStatus AcDb3dPolyline::makeOpen() { return polyline::SetClosed(*this, m_data, false); }

Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDb3dPolylineVertex* vertex) {
  AcDbObjectId id;
  return appendVertex(id, vertex);
}

Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDbObjectId& id, AcDb3dPolylineVertex* vertex) {
  return m_vertices.Append(*this, id, vertex);
}

AcDbObjectIterator* AcDb3dPolyline::vertexIterator() const { return m_vertices.NewIterator(*this); }

Acad::ErrorStatus AcDb3dPolyline::subErase(bool erasing) {
  m_vertices.EraseAll(erasing);
  return AcDbEntity::subErase(erasing);
}

Acad::ErrorStatus AcDb3dPolyline::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  polyline::Write(*filer, m_data, m_vertices, [] {});
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dPolyline::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbEntity::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    auto make = []() -> AcDbVertex* { return new AcDb3dPolylineVertex; };
    return polyline::Read(*filer, m_data, m_vertices, make, AcDb::k3dSimplePoly, AcDb::k3dCubicSplinePoly, [](Data&) {},
                          [](const Data&) { return true; });
  });
}

std::function<void()> AcDb3dPolyline::kvsEntitySnapshot() { return polyline::Snapshot(m_data, m_vertices); }

Acad::ErrorStatus acdbOpenObject(AcDb3dPolyline*& polyline, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(polyline, id, mode, openErased);
}
