// Conversions between the host's polylines and the platform polyline.
#include "GateUtils/PolylineConversions.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>

#include <memory>

#include "EntCvt/EntCvtPlane.h"
#include "GateUtils/HostAnswers.h"

namespace {

const KvGeVector3d kZAxis(0.0, 0.0, 1.0);

// The iterator's vertex when its polyline is in no database: such a vertex has no id to open and is
// read in place.
template <class Vertex>
Vertex* VertexInPlace(const AcDbObjectIterator* pOI) {
  return pOI->objectId().isNull() ? Vertex::cast(pOI->entity()) : nullptr;
}

// A vertex of a spline-fit 2D polyline: only spline control vertices count.
void AddControlVertex(kvsPline3d& out, const AcDb2dVertex& vertex) {
  if (vertex.vertexType() != AcDb::k2dSplineCtlVertex) return;
  const int index = out.addVertex(ac2kv(vertex.position()), vertex.bulge(), kZAxis, DEF_TOL);
  out.setWidthsAt(index, vertex.startWidth(), vertex.endWidth());
}

// Erases every vertex of a heavy polyline; one that cannot be opened for write is logged and left. The
// vertices of a polyline in no database are erased in place; one the host does not let go fails.
template <class Vertex, class Polyline>
HRESULT EraseVertices(Polyline* pPoly) {
  std::unique_ptr<AcDbObjectIterator> pOI(pPoly->vertexIterator());
  RETERRIF(!pOI, E_FAIL);
  for (pOI->start(); !pOI->done(); pOI->step()) {
    if (Vertex* inPlace = VertexInPlace<Vertex>(pOI.get())) {
      RETERRIF(inPlace->erase() != Acad::eOk, E_FAIL);
      continue;
    }
    Vertex* pPV = nullptr;
    CONTINUEERRIF(Acad::eOk != acdbOpenObject(pPV, pOI->objectId(), AcDb::kForWrite), E_FAIL);
    pPV->erase();
    pPV->close();
  }
  return S_OK;
}

// Appends a new vertex; one that joined the database is left open by the append and closed here. A
// refused append deletes the vertex and fails.
template <class Vertex, class Polyline>
HRESULT AppendVertex(Polyline* pPoly, Vertex* pPV) {
  AcDbObjectId id;
  const Acad::ErrorStatus es = pPoly->appendVertex(id, pPV);
  if (es != Acad::eOk) delete pPV;
  RETERRIF(es != Acad::eOk, E_FAIL);
  if (!id.isNull()) pPV->close();
  return S_OK;
}

}  // namespace

AcGePoint2d PolylinePlane::inPlane(const KvGePoint3d& point) const {
  const AcGeVector3d p = kv2ac(point).asVector();
  if (xAxis.isEqualTo(AcGeVector3d::kXAxis) && yAxis.isEqualTo(AcGeVector3d::kYAxis))
    return AcGePoint2d(p.x, p.y);
  return AcGePoint2d(p.dotProduct(xAxis), p.dotProduct(yAxis));
}

bool GetPolylinePlane(const kvsPline3d& pline, PolylinePlane& plane) {
  plane = PolylinePlane();
  KvGePoint3d origin;
  KvGeVector3d normal(0.0, 0.0, 1.0);
  if (!pline.isPlanar(origin, normal)) return false;
  plane.normal = kv2ac(normal).normal();
  if (plane.normal.dotProduct(AcGeVector3d::kZAxis) < 0.0) plane.normal.negate();
  plane.elevation = kv2ac(origin).asVector().dotProduct(plane.normal);
  kvs::gate::PlaneAxes(plane.normal, plane.xAxis, plane.yAxis);
  return true;
}

HRESULT PolylineToPline3d(kvsPline3d& out, const AcDbPolyline* pPolyline) {
  RETERRIF(!pPolyline, E_INVALIDARG);
  const unsigned int nv = pPolyline->numVerts();
  KvsArray<KvGePoint3d> points;
  KvsArray<double> bulges;
  KvsArray<std::int32_t> identifiers;
  for (unsigned int i = 0; i < nv; ++i) {
    AcGePoint3d point;
    double bulge = 0.0;
    Adesk::Int32 identifier = 0;
    pPolyline->getPointAt(i, point);
    pPolyline->getBulgeAt(i, bulge);
    pPolyline->getVertexIdentifierAt(i, identifier);
    points.Add(ac2kv(point));
    bulges.Add(bulge);
    identifiers.Add(identifier);
  }
  out.clear();
  out.set(points, bulges, ac2kv(pPolyline->normal()));
  for (int i = 0; i < identifiers.GetSize(); ++i) out.setVertexPersistentData(i, identifiers[i]);
  if (pPolyline->isClosed() && nv > 1) out.setClosed(true);
  // Varying widths have no constant width to copy.
  double width = 0.0;
  if (pPolyline->getConstantWidth(width) == Acad::eOk) out.setConstantWidth(width);
  return S_OK;
}

HRESULT Polyline2dToPline3d(kvsPline3d& out, const AcDb2dPolyline* pPolyline) {
  RETERRIF(!pPolyline, E_INVALIDARG);
  const AcDb::Poly2dType type = pPolyline->polyType();
  if (type == AcDb::k2dSimplePoly || type == AcDb::k2dFitCurvePoly) {
    // The lightweight copy reads the vertices without changing the 2D polyline.
    auto temp = std::make_unique<AcDbPolyline>();
    AcDbEntity* source = const_cast<AcDb2dPolyline*>(pPolyline);
    RETERRIF(Acad::eOk != temp->convertFrom(source, Adesk::kFalse), E_FAIL);
    return PolylineToPline3d(out, temp.get());
  }
  std::unique_ptr<AcDbObjectIterator> pOI(pPolyline->vertexIterator());
  RETERRIF(!pOI, E_FAIL);
  out.clear();
  for (pOI->start(); !pOI->done(); pOI->step()) {
    if (const AcDb2dVertex* inPlace = VertexInPlace<AcDb2dVertex>(pOI.get())) {
      AddControlVertex(out, *inPlace);
      continue;
    }
    AcDb2dVertex* pPV = nullptr;
    CONTINUEERRIF(Acad::eOk != acdbOpenObject(pPV, pOI->objectId(), AcDb::kForRead), E_FAIL);
    AddControlVertex(out, *pPV);
    pPV->close();
  }
  RETERRIF(out.numVerts() < 2, E_FAIL);
  if (pPolyline->isClosed()) out.setClosed(true);
  return S_OK;
}

HRESULT Polyline3dToPline3d(kvsPline3d& out, const AcDb3dPolyline* pPolyline) {
  RETERRIF(!pPolyline, E_FAIL);
  RETERRIF(pPolyline->polyType() != AcDb::k3dSimplePoly, E_NOTIMPL);
  std::unique_ptr<AcDbObjectIterator> pOI(pPolyline->vertexIterator());
  RETERRIF(!pOI, E_FAIL);
  out.clear();
  for (pOI->start(); !pOI->done(); pOI->step()) {
    if (const AcDb3dPolylineVertex* inPlace = VertexInPlace<AcDb3dPolylineVertex>(pOI.get())) {
      out.addVertex(ac2kv(inPlace->position()), 0.0);
      continue;
    }
    AcDb3dPolylineVertex* pPV = nullptr;
    CONTINUEERRIF(Acad::eOk != acdbOpenObject(pPV, pOI->objectId(), AcDb::kForRead), E_FAIL);
    out.addVertex(ac2kv(pPV->position()), 0.0);
    pPV->close();
  }
  out.setClosed(pPolyline->isClosed());
  return S_OK;
}

HRESULT Pline3dToPolyline2d(AcDb2dPolyline* pPoly, const kvsPline3d& pline) {
  RETERRIF(!pPoly, E_INVALIDARG);
  const int nv = pline.numVerts();
  RETERRIF(nv == 0, E_INVALIDARG);
  PolylinePlane plane;
  RETERRIF(!GetPolylinePlane(pline, plane), E_INVALIDARG);
  const double constantWidth = pline.constantWidth();
  // The plane and the width come from the platform: set before the vertices go, so a refusal leaves
  // the polyline's vertices.
  RETERRIF(!AllTaken({pPoly->setNormal(plane.normal), pPoly->setElevation(plane.elevation),
                      pPoly->setDefaultStartWidth(constantWidth), pPoly->setDefaultEndWidth(constantWidth)}),
           E_INVALIDARG);
  (void)pPoly->setPolyType(AcDb::k2dSimplePoly);  // a constant
  if (const HRESULT hr = EraseVertices<AcDb2dVertex>(pPoly); FAILED(hr)) return hr;
  const KvGeVector3d axis = ac2kv(plane.normal);
  const bool hasConstantWidth = constantWidth > 0.0;
  for (int i = 0; i < nv; ++i) {
    double startWidth = constantWidth;
    double endWidth = constantWidth;
    if (!hasConstantWidth) pline.getWidthsAt(i, startWidth, endWidth);
    // Persistent data -1 means "none"; the host's vertices default to identifier 0.
    const std::int32_t data = pline.vertexPersistentData(i);
    const AcGePoint2d at = plane.inPlane(pline.vertexAt(i));
    auto* pPV = new AcDb2dVertex(AcGePoint3d(at.x, at.y, plane.elevation), pline.bulgeAt(i, axis), startWidth,
                                 endWidth, 0.0, data == -1 ? 0 : data);
    if (const HRESULT hr = AppendVertex(pPoly, pPV); FAILED(hr)) return hr;
  }
  if (pline.isClosedLogically())
    pPoly->makeClosed();
  else
    pPoly->makeOpen();
  return S_OK;
}

HRESULT Pline3dToPolyline3d(AcDb3dPolyline* pPoly, const kvsPline3d& pline) {
  RETERRIF(!pPoly, E_INVALIDARG);
  const int nv = pline.numVerts();
  RETERRIF(nv == 0, E_INVALIDARG);
  (void)pPoly->setPolyType(AcDb::k3dSimplePoly);  // a constant
  if (const HRESULT hr = EraseVertices<AcDb3dPolylineVertex>(pPoly); FAILED(hr)) return hr;
  for (int i = 0; i < nv; ++i) {
    if (const HRESULT hr = AppendVertex(pPoly, new AcDb3dPolylineVertex(kv2ac(pline.vertexAt(i)))); FAILED(hr))
      return hr;
  }
  if (pline.isClosedLogically())
    pPoly->makeClosed();
  else
    pPoly->makeOpen();
  return S_OK;
}
