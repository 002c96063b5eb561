// The heavy polylines' vertices: their data, filing and typed opens.
#include <Host/AcDbPolylines.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <Host/AcDbFiler.h>

#include <cmath>

using kvs::standin::host::OpenTyped;
using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::Unreadable;

KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbVertex, AcDbEntity)
KVS_HOST_DEFINE_CLASS(AcDb2dVertex, AcDbVertex, u"VERTEX")
KVS_HOST_DEFINE_CLASS(AcDb3dPolylineVertex, AcDbVertex, u"VERTEX")

// ---- 2D vertices ----

AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth, double endWidth,
                           double tangent, Adesk::Int32 vertexIdentifier) {
  m_data.position = position;
  m_data.bulge = bulge;
  m_data.startWidth = startWidth;
  m_data.endWidth = endWidth;
  m_data.tangent = tangent;
  m_data.identifier = vertexIdentifier;
}

AcDb::Vertex2dType AcDb2dVertex::vertexType() const { return m_data.type; }

Acad::ErrorStatus AcDb2dVertex::setVertexType(AcDb::Vertex2dType type) {
  if (type < AcDb::k2dVertex || type > AcDb::k2dSplineFitVertex) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.type = type;
  return Acad::eOk;
}

AcGePoint3d AcDb2dVertex::position() const { return m_data.position; }

Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& position) {
  if (!kvs::standin::host::Finite(position)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.position = position;
  return Acad::eOk;
}

double AcDb2dVertex::bulge() const { return m_data.bulge; }

Acad::ErrorStatus AcDb2dVertex::setBulge(double bulge) {
  if (!std::isfinite(bulge)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.bulge = bulge;
  return Acad::eOk;
}

double AcDb2dVertex::startWidth() const { return m_data.startWidth; }

Acad::ErrorStatus AcDb2dVertex::setStartWidth(double width) {
  if (!std::isfinite(width)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.startWidth = width;
  return Acad::eOk;
}

double AcDb2dVertex::endWidth() const { return m_data.endWidth; }

Acad::ErrorStatus AcDb2dVertex::setEndWidth(double width) {
  if (!std::isfinite(width)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.endWidth = width;
  return Acad::eOk;
}

double AcDb2dVertex::tangent() const { return m_data.tangent; }

Acad::ErrorStatus AcDb2dVertex::setTangent(double tangent) {
  if (!std::isfinite(tangent)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.tangent = tangent;
  return Acad::eOk;
}

Adesk::Int32 AcDb2dVertex::vertexIdentifier() const { return m_data.identifier; }

Acad::ErrorStatus AcDb2dVertex::setVertexIdentifier(Adesk::Int32 identifier) {
  assertWriteEnabled();
  m_data.identifier = identifier;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dVertex::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbVertex::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writePoint3d(m_data.position);
  for (double value : {m_data.bulge, m_data.startWidth, m_data.endWidth, m_data.tangent}) filer->writeDouble(value);
  filer->writeInt32(m_data.identifier);
  filer->writeInt16(static_cast<Adesk::Int16>(m_data.type));
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dVertex::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbVertex::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    Data data;
    Adesk::Int16 type = 0;
    filer->readPoint3d(&data.position);
    for (double* value : {&data.bulge, &data.startWidth, &data.endWidth, &data.tangent}) filer->readDouble(value);
    filer->readInt32(&data.identifier);
    filer->readInt16(&type);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (type < AcDb::k2dVertex || type > AcDb::k2dSplineFitVertex) return Unreadable(*filer);
    data.type = static_cast<AcDb::Vertex2dType>(type);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDb2dVertex::kvsEntitySnapshot() {
  return [this, data = m_data]() {
    m_data = data;
  };
}

// ---- 3D polyline vertices ----

AcDb3dPolylineVertex::AcDb3dPolylineVertex(const AcGePoint3d& position) { m_data.position = position; }

AcDb::Vertex3dType AcDb3dPolylineVertex::vertexType() const { return m_data.type; }

Acad::ErrorStatus AcDb3dPolylineVertex::setVertexType(AcDb::Vertex3dType type) {
  if (type < AcDb::k3dSimpleVertex || type > AcDb::k3dFitVertex) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.type = type;
  return Acad::eOk;
}

AcGePoint3d AcDb3dPolylineVertex::position() const { return m_data.position; }

Acad::ErrorStatus AcDb3dPolylineVertex::setPosition(const AcGePoint3d& position) {
  if (!kvs::standin::host::Finite(position)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.position = position;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolylineVertex::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbVertex::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writePoint3d(m_data.position);
  filer->writeInt16(static_cast<Adesk::Int16>(m_data.type));
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dPolylineVertex::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbVertex::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    Data data;
    Adesk::Int16 type = 0;
    filer->readPoint3d(&data.position);
    filer->readInt16(&type);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (type < AcDb::k3dSimpleVertex || type > AcDb::k3dFitVertex) return Unreadable(*filer);
    data.type = static_cast<AcDb::Vertex3dType>(type);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDb3dPolylineVertex::kvsEntitySnapshot() {
  return [this, data = m_data]() {
    m_data = data;
  };
}

Acad::ErrorStatus acdbOpenObject(AcDb2dVertex*& vertex, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(vertex, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenObject(AcDb3dPolylineVertex*& vertex, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased) {
  return OpenTyped(vertex, id, mode, openErased);
}
