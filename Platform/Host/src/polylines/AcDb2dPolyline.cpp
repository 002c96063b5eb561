// The 2D polyline: its settings, its vertices, filing and typed open.
#include <Host/AcDbPolylines.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "polylines/PolylineFields.h"
#include "rx/HostClass.h"

#include <Host/AcDbFiler.h>

#include <cmath>

namespace polyline = kvs::standin::host::polyline;
using kvs::standin::host::OpenTyped;
using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::UsableNormal;

KVS_HOST_DEFINE_CLASS(AcDb2dPolyline, AcDbCurve, u"POLYLINE")

AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const std::vector<AcGePoint3d>& vertices, double elevation,
                               bool closed, double defaultStartWidth, double defaultEndWidth,
                               const std::vector<double>* bulges) {
  m_data.type = type;
  m_data.elevation = elevation;
  m_data.closed = closed;
  m_data.defaultStartWidth = defaultStartWidth;
  m_data.defaultEndWidth = defaultEndWidth;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const double bulge = bulges && i < bulges->size() ? (*bulges)[i] : 0.0;
    if (auto* vertex = new AcDb2dVertex(vertices[i], bulge, defaultStartWidth, defaultEndWidth))
      appendVertex(vertex);
  }
}

AcDb2dPolyline::~AcDb2dPolyline() = default;

AcDb::Poly2dType AcDb2dPolyline::polyType() const { return m_data.type; }

Acad::ErrorStatus AcDb2dPolyline::setPolyType(AcDb::Poly2dType type) {
  return polyline::SetType(*this, m_data, type, AcDb::k2dSimplePoly, AcDb::k2dCubicSplinePoly);
}

bool AcDb2dPolyline::isClosed() const { return m_data.closed; }

Acad::ErrorStatus AcDb2dPolyline::makeClosed() { return polyline::SetClosed(*this, m_data, true); }

Acad::ErrorStatus AcDb2dPolyline::makeOpen() { return polyline::SetClosed(*this, m_data, false); }

Acad::ErrorStatus AcDb2dPolyline::constantWidth(double& width) const {
  width = m_data.defaultStartWidth;
  if (m_data.defaultEndWidth != width) return Acad::eNotApplicable;
  for (AcDbVertex* object : m_vertices.Live()) {
    const auto* vertex = AcDb2dVertex::cast(object);
    if (vertex && (vertex->startWidth() != width || vertex->endWidth() != width)) return Acad::eNotApplicable;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::setConstantWidth(double width) {
  if (!(width >= 0.0)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.defaultStartWidth = m_data.defaultEndWidth = width;
  m_vertices.Adopt(*this);
  for (const AcDbObjectId& id : m_vertices.Ids()) {
    AcDb2dVertex* vertex = nullptr;
    if (acdbOpenObject(vertex, id, AcDb::kForWrite) != Acad::eOk) continue;
    vertex->setStartWidth(width);
    vertex->setEndWidth(width);
    vertex->close();
  }
  for (AcDbVertex* object : m_vertices.Live()) {  // vertices of a polyline that is not resident yet
    auto* vertex = AcDb2dVertex::cast(object);
    if (vertex && vertex->objectId().isNull()) {
      vertex->setStartWidth(width);
      vertex->setEndWidth(width);
    }
  }
  return Acad::eOk;
}

double AcDb2dPolyline::defaultStartWidth() const { return m_data.defaultStartWidth; }

double AcDb2dPolyline::defaultEndWidth() const { return m_data.defaultEndWidth; }

Acad::ErrorStatus AcDb2dPolyline::setDefaultStartWidth(double width) {
  if (!std::isfinite(width)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.defaultStartWidth = width;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::setDefaultEndWidth(double width) {
  if (!std::isfinite(width)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.defaultEndWidth = width;
  return Acad::eOk;
}

AcGeVector3d AcDb2dPolyline::normal() const { return m_data.normal; }

Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& normal) {
  if (!UsableNormal(normal)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.normal = normal.normal();
  return Acad::eOk;
}

double AcDb2dPolyline::elevation() const { return m_data.elevation; }

Acad::ErrorStatus AcDb2dPolyline::setElevation(double elevation) {
  if (!std::isfinite(elevation)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.elevation = elevation;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::setLinetypeGenerationOn() {
  assertWriteEnabled();
  m_data.linetypeGeneration = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::setLinetypeGenerationOff() {
  assertWriteEnabled();
  m_data.linetypeGeneration = false;
  return Acad::eOk;
}

double AcDb2dPolyline::thickness() const { return m_data.thickness; }

Acad::ErrorStatus AcDb2dPolyline::setThickness(double thickness) {
  if (!std::isfinite(thickness)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.thickness = thickness;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex) {
  AcDbObjectId id;
  return appendVertex(id, vertex);
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex) {
  return m_vertices.Append(*this, id, vertex);
}

AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const { return m_vertices.NewIterator(*this); }

Acad::ErrorStatus AcDb2dPolyline::subErase(bool erasing) {
  m_vertices.EraseAll(erasing);
  return AcDbEntity::subErase(erasing);
}

Acad::ErrorStatus AcDb2dPolyline::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  polyline::Write(*filer, m_data, m_vertices, [&] {
    filer->writeVector3d(m_data.normal);
    for (double value : {m_data.elevation, m_data.thickness, m_data.defaultStartWidth, m_data.defaultEndWidth})
      filer->writeDouble(value);
  });
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dPolyline::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbEntity::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    auto readOwn = [&](Data& data) {
      filer->readVector3d(&data.normal);
      for (double* value : {&data.elevation, &data.thickness, &data.defaultStartWidth, &data.defaultEndWidth})
        filer->readDouble(value);
    };
    auto make = []() -> AcDbVertex* { return new AcDb2dVertex; };
    return polyline::Read(*filer, m_data, m_vertices, make, AcDb::k2dSimplePoly, AcDb::k2dCubicSplinePoly, readOwn,
                          [](const Data& data) { return UsableNormal(data.normal); });
  });
}

std::function<void()> AcDb2dPolyline::kvsEntitySnapshot() { return polyline::Snapshot(m_data, m_vertices); }

Acad::ErrorStatus acdbOpenObject(AcDb2dPolyline*& polyline, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(polyline, id, mode, openErased);
}
