// The lightweight polyline: vertices, widths, identifiers, settings, filing and typed open.
#include <Host/AcDbPolyline.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <Host/AcDbFiler.h>

using kvs::standin::host::OpenTyped;
using kvs::standin::host::PlaneToWorld;
using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::ReadCount;
using kvs::standin::host::Unreadable;
using kvs::standin::host::UsableNormal;
using kvs::standin::host::WriteCount;

KVS_HOST_DEFINE_CLASS(AcDbPolyline, AcDbCurve, u"LWPOLYLINE")

const AcDbPolyline::Vertex* AcDbPolyline::VertexAt(unsigned int index) const {
  return index < m_data.vertices.size() ? &m_data.vertices[index] : nullptr;
}

AcDbPolyline::Vertex* AcDbPolyline::WritableVertexAt(unsigned int index) {
  if (index >= m_data.vertices.size()) return nullptr;
  assertWriteEnabled();
  return &m_data.vertices[index];
}

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge,
                                            double startWidth, double endWidth, Adesk::Int32 vertexIdentifier) {
  if (index > m_data.vertices.size()) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.vertices.insert(m_data.vertices.begin() + index, Vertex{point, bulge, startWidth, endWidth, vertexIdentifier});
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
  if (index >= m_data.vertices.size()) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.vertices.erase(m_data.vertices.begin() + index);
  return Acad::eOk;
}

unsigned int AcDbPolyline::numVerts() const { return static_cast<unsigned int>(m_data.vertices.size()); }

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& point) const {
  const Vertex* vertex = VertexAt(index);
  if (!vertex) return Acad::eInvalidInput;
  point = vertex->point;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& point) const {
  const Vertex* vertex = VertexAt(index);
  if (!vertex) return Acad::eInvalidInput;
  point = PlaneToWorld(vertex->point.x, vertex->point.y, m_data.elevation, m_data.normal);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& point) {
  Vertex* vertex = WritableVertexAt(index);
  if (!vertex) return Acad::eInvalidInput;
  vertex->point = point;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
  const Vertex* vertex = VertexAt(index);
  if (!vertex) return Acad::eInvalidInput;
  bulge = vertex->bulge;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
  Vertex* vertex = WritableVertexAt(index);
  if (!vertex) return Acad::eInvalidInput;
  vertex->bulge = bulge;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const {
  const Vertex* vertex = VertexAt(index);
  if (!vertex) return Acad::eInvalidInput;
  startWidth = vertex->startWidth < 0.0 ? m_data.constantWidth : vertex->startWidth;
  endWidth = vertex->endWidth < 0.0 ? m_data.constantWidth : vertex->endWidth;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth) {
  Vertex* vertex = WritableVertexAt(index);
  if (!vertex) return Acad::eInvalidInput;
  vertex->startWidth = startWidth;
  vertex->endWidth = endWidth;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getVertexIdentifierAt(unsigned int index, Adesk::Int32& vertexIdentifier) const {
  const Vertex* vertex = VertexAt(index);
  if (!vertex) return Acad::eInvalidInput;
  vertexIdentifier = vertex->identifier;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setVertexIdentifierAt(unsigned int index, Adesk::Int32 vertexIdentifier) {
  Vertex* vertex = WritableVertexAt(index);
  if (!vertex) return Acad::eInvalidInput;
  vertex->identifier = vertexIdentifier;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
  width = m_data.constantWidth;
  for (unsigned int i = 0; i < numVerts(); ++i) {
    double start = 0.0, end = 0.0;
    getWidthsAt(i, start, end);
    if (start != width || end != width) return Acad::eNotApplicable;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
  if (!(width >= 0.0)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.constantWidth = width;
  for (Vertex& vertex : m_data.vertices) vertex.startWidth = vertex.endWidth = -1.0;
  return Acad::eOk;
}

bool AcDbPolyline::isClosed() const { return m_data.closed; }

void AcDbPolyline::setClosed(bool closed) {
  assertWriteEnabled();
  m_data.closed = closed;
}

bool AcDbPolyline::isOnlyLines() const {
  for (const Vertex& vertex : m_data.vertices)
    if (vertex.bulge != 0.0) return false;
  return true;
}

AcGeVector3d AcDbPolyline::normal() const { return m_data.normal; }

Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& normal) {
  if (!UsableNormal(normal)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.normal = normal.normal();
  return Acad::eOk;
}

double AcDbPolyline::elevation() const { return m_data.elevation; }

Acad::ErrorStatus AcDbPolyline::setElevation(double elevation) {
  if (!std::isfinite(elevation)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.elevation = elevation;
  return Acad::eOk;
}

void AcDbPolyline::setPlinegen(bool on) {
  assertWriteEnabled();
  m_data.plinegen = on;
}

double AcDbPolyline::thickness() const { return m_data.thickness; }

Acad::ErrorStatus AcDbPolyline::setThickness(double thickness) {
  assertWriteEnabled();
  m_data.thickness = thickness;
  return Acad::eOk;
}

// ---- Filing ----

Acad::ErrorStatus AcDbPolyline::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeVector3d(m_data.normal);
  for (double value : {m_data.elevation, m_data.thickness, m_data.constantWidth}) filer->writeDouble(value);
  filer->writeBool(m_data.closed);
  WriteCount(*filer, m_data.vertices.size());
  for (const Vertex& vertex : m_data.vertices) {
    filer->writePoint2d(vertex.point);
    for (double value : {vertex.bulge, vertex.startWidth, vertex.endWidth}) filer->writeDouble(value);
    filer->writeInt32(vertex.identifier);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::dwgInFields(AcDbDwgFiler* filer) {
  constexpr int kItemsPerVertex = 5;
  auto parent = [&] { return AcDbEntity::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    Data data;
    filer->readVector3d(&data.normal);
    for (double* value : {&data.elevation, &data.thickness, &data.constantWidth}) filer->readDouble(value);
    filer->readBool(&data.closed);
    std::size_t count = 0;
    if (Acad::ErrorStatus status = ReadCount(*filer, count, kItemsPerVertex); status != Acad::eOk) return status;
    data.vertices.resize(count);
    for (Vertex& vertex : data.vertices) {
      filer->readPoint2d(&vertex.point);
      for (double* value : {&vertex.bulge, &vertex.startWidth, &vertex.endWidth}) filer->readDouble(value);
      filer->readInt32(&vertex.identifier);
    }
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!UsableNormal(data.normal) || !(data.constantWidth >= 0.0)) return Unreadable(*filer);
    m_data = std::move(data);
    return Acad::eOk;
  });
}

std::function<void()> AcDbPolyline::kvsEntitySnapshot() {
  return [this, data = m_data]() {
    m_data = data;
  };
}

Acad::ErrorStatus acdbOpenObject(AcDbPolyline*& polyline, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(polyline, id, mode, openErased);
}
