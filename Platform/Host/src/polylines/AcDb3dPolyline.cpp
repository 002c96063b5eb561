// The 3D polyline: its type and closed flag, its vertices, filing and typed open.
#include <Host/AcDbPolylines.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <Host/AcDbFiler.h>

using kvs::standin::host::OpenTyped;
using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::Unreadable;

KVS_HOST_DEFINE_CLASS(AcDb3dPolyline, AcDbEntity, u"POLYLINE")

AcDb3dPolyline::AcDb3dPolyline(AcDb::Poly3dType type, const std::vector<AcGePoint3d>& vertices, bool closed) {
  m_data.type = type;
  m_data.closed = closed;
  for (const AcGePoint3d& point : vertices)
    if (auto* vertex = new AcDb3dPolylineVertex(point)) appendVertex(vertex);
}

AcDb3dPolyline::~AcDb3dPolyline() = default;

AcDb::Poly3dType AcDb3dPolyline::polyType() const { return m_data.type; }

Acad::ErrorStatus AcDb3dPolyline::setPolyType(AcDb::Poly3dType type) {
  if (type < AcDb::k3dSimplePoly || type > AcDb::k3dCubicSplinePoly) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.type = type;
  return Acad::eOk;
}

bool AcDb3dPolyline::isClosed() const { return m_data.closed; }

Acad::ErrorStatus AcDb3dPolyline::makeClosed() {
  assertWriteEnabled();
  m_data.closed = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::makeOpen() {
  assertWriteEnabled();
  m_data.closed = false;
  return Acad::eOk;
}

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
  filer->writeInt16(static_cast<Adesk::Int16>(m_data.type));
  filer->writeBool(m_data.closed);
  m_vertices.Write(*filer);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dPolyline::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbEntity::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    Data data;
    Adesk::Int16 type = 0;
    kvs::standin::host::VertexList::Filed vertices;
    filer->readInt16(&type);
    filer->readBool(&data.closed);
    auto make = []() -> AcDbVertex* { return new AcDb3dPolylineVertex; };
    if (Acad::ErrorStatus status = m_vertices.Read(*filer, make, vertices); status != Acad::eOk) return status;
    if (type < AcDb::k3dSimplePoly || type > AcDb::k3dCubicSplinePoly) return Unreadable(*filer);
    data.type = static_cast<AcDb::Poly3dType>(type);
    m_data = data;
    m_vertices.Replace(vertices);
    return Acad::eOk;
  });
}

std::function<void()> AcDb3dPolyline::kvsEntitySnapshot() {
  return [this, data = m_data, ids = m_vertices.Ids()]() {
    m_data = data;
    m_vertices.RestoreIds(ids);
  };
}

Acad::ErrorStatus acdbOpenObject(AcDb3dPolyline*& polyline, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(polyline, id, mode, openErased);
}
