// transformBy of the heavy polylines: the polyline's own data and the vertices it owns, moved together
// or not at all.
#include <Host/AcDbPolylines.h>

#include "db/ObjectAccess.h"
#include "entities/TransformSupport.h"

#include <vector>

using namespace kvs::standin::host;

namespace {

// The polyline's vertices, erased ones left out, each writable: a resident vertex through the top
// transaction of its database when one is active (the transaction keeps it), else by a plain open
// that the destructor closes; a vertex kept in memory as it is.
class WritableVertices {
 public:
  WritableVertices() = default;
  WritableVertices(const WritableVertices&) = delete;
  WritableVertices& operator=(const WritableVertices&) = delete;
  ~WritableVertices() {
    for (AcDbObject* vertex : m_opened) vertex->close();
  }

  // Fails with the first open's status; the vertices opened so far stay unchanged.
  Acad::ErrorStatus Open(const AcDbEntity& owner, const VertexList& list) {
    AcDbTransactionManager* transactions = owner.database() ? owner.database()->transactionManager() : nullptr;
    const bool inTransaction = transactions && transactions->numActiveTransactions() > 0;
    for (const AcDbObjectId& id : list.Ids()) {
      const AcDbStub* stub = ObjectAccess::Stub(id);
      if (!stub || stub->erased || stub->permanentlyErased) continue;
      AcDbObject* object = nullptr;
      const Acad::ErrorStatus status = inTransaction ? transactions->getObject(object, id, AcDb::kForWrite)
                                                     : acdbOpenObject(object, id, AcDb::kForWrite);
      if (status != Acad::eOk) return status;
      if (!inTransaction) m_opened.push_back(object);
      if (auto* vertex = AcDbVertex::cast(object)) m_vertices.push_back(vertex);
    }
    for (AcDbVertex* vertex : list.Live())
      if (vertex->objectId().isNull()) m_vertices.push_back(vertex);
    return Acad::eOk;
  }

  const std::vector<AcDbVertex*>& Vertices() const { return m_vertices; }

 private:
  std::vector<AcDbObject*> m_opened;
  std::vector<AcDbVertex*> m_vertices;
};

}  // namespace

// Any matrix for straight polylines without widths; bulges and widths need a uniformly scaled
// orthogonal one. A vertex's position is in the polyline's plane, z along its normal; bulges keep
// their value as the normal follows the plane (a mirror flips it).
Acad::ErrorStatus AcDb2dPolyline::subTransformBy(const AcGeMatrix3d& xform) {
  bool curvedOrWide = m_data.defaultStartWidth != 0.0 || m_data.defaultEndWidth != 0.0;
  for (AcDbVertex* object : m_vertices.Live())
    if (const auto* v = AcDb2dVertex::cast(object))
      curvedOrWide = curvedOrWide || v->bulge() != 0.0 || v->startWidth() != 0.0 || v->endWidth() != 0.0;
  const bool similar = xform.isUniScaledOrtho();
  if (curvedOrWide && !similar) return Acad::eCannotScaleNonUniformly;
  WritableVertices vertices;
  if (Acad::ErrorStatus status = vertices.Open(*this, m_vertices); status != Acad::eOk) return status;
  assertWriteEnabled();
  const AcGeVector3d normal = MovedNormal(xform, m_data.normal);
  const double scale = similar ? ScaleOf(xform) : 1.0;
  for (AcDbVertex* object : vertices.Vertices()) {
    auto* v = AcDb2dVertex::cast(object);
    if (!v) continue;
    v->setPosition(ToPlane(normal, xform * FromPlane(m_data.normal, v->position())));
    v->setStartWidth(v->startWidth() * scale);
    v->setEndWidth(v->endWidth() * scale);
    if (v->tangent() != 0.0) v->setTangent(MovedAngle(xform, m_data.normal, normal, v->tangent()));
  }
  const AcGePoint3d movedOrigin = xform * (AcGePoint3d::kOrigin + m_data.normal * m_data.elevation);
  m_data.defaultStartWidth *= scale;
  m_data.defaultEndWidth *= scale;
  m_data.thickness *= (xform * m_data.normal).length();
  m_data.elevation = (movedOrigin - AcGePoint3d::kOrigin).dotProduct(normal);
  m_data.normal = normal;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::subTransformBy(const AcGeMatrix3d& xform) {
  WritableVertices vertices;
  if (Acad::ErrorStatus status = vertices.Open(*this, m_vertices); status != Acad::eOk) return status;
  assertWriteEnabled();
  for (AcDbVertex* object : vertices.Vertices())
    if (auto* v = AcDb3dPolylineVertex::cast(object)) v->setPosition(xform * v->position());
  return Acad::eOk;
}
