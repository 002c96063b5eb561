// World-coordinate geometry of sub-entity paths, linear edge data, and the validity of operands for
// the geometric constraint kinds.
#include "Constraints2d/ConstraintSubentGeometry.h"

#include "Constraints2d/ConstraintHelpers.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypSketch.h>
#include <KvsHostBridge.h>
#include <Windows/Com.h>

#include <memory>

namespace {

// Turns the sub-entity path of an operand into world-coordinate geometry and tests its kind
// against a constraint kind. OwnGeometry opens the entity and hands back new geometry in the
// entity's own coordinates, with the matrix to the world beside it; the public getters apply that
// matrix and pass ownership to their caller. The linear-edge and validity functions first search
// for the path nearest a reference point, then hold the geometry in a unique_ptr, so each of their
// exits frees it.
constexpr Acad::ErrorStatus eOk = Acad::eOk;

// The host's own sub-entity geometry of the path, in the entity's coordinates: the edge curve, or else
// (when vertexToo) a position at the vertex. Null when neither is given.
AcGeEntity3d* OwnGeometry(const kvsComplexWorkID& entId, const AcDbFullSubentPath& path, bool vertexToo,
                          AcGeMatrix3d& toWorld) {
  OpenedObjPtr<AcDbEntity> pEnt;
  KvGeMatrix3d transform;
  openEntityOfComplexIdWithTransform(pEnt, entId, transform);
  if (pEnt.isNull()) return nullptr;
  toWorld = kv2ac(transform);
  const AcDbAssocPersSubentIdPE* pPE = subentProtocolOf(pEnt.get());
  RETERRIF3(!pPE, E_FAIL, nullptr);
  AcGeCurve3d* curve = nullptr;
  if (pPE->getEdgeSubentityGeometry(pEnt.get(), path.subentId(), curve) == eOk && curve) return curve;
  // A failed call may still have handed out a curve; deleting null does nothing.
  delete curve;
  if (!vertexToo) return nullptr;
  AcGePoint3d position;
  if (pPE->getVertexSubentityGeometry(pEnt.get(), path.subentId(), position) != eOk) return nullptr;
  // The bare point is wrapped in a geometry object so that callers can ask type() of a vertex just
  // as of a curve.
  return new AcGePosition3d(position);
}

void ToWorld(AcGeEntity3d& geometry, const AcGeMatrix3d& toWorld) {
  if (auto* position = dynamic_cast<AcGePosition3d*>(&geometry)) {
    position->transformBy(toWorld);
  } else if (auto* curve = dynamic_cast<AcGeCurve3d*>(&geometry)) {
    curve->transformBy(toWorld);
  }
}

// Whether the platform object of the id answers the projection-sketch marker.
bool IsProjectionSketchEntity(const kvsWorkID& id) {
  IKvObject* object = nullptr;
  // An id with no platform object counts as no projection sketch, so the validity test goes on to
  // the geometry.
  if (!gpKvObjManager || gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) return false;
  MComQIPtr<IKvProjSkEnt, &IID_IKvProjSkEnt> marker(object);
  // The marker holds its own reference, so the one from GetObjectByID is given back here.
  object->Release();
  return !!marker;
}

}  // namespace

AcGeCurve3d* _s_util_getEdgeCurve(const kvsComplexWorkID& entId, const AcDbFullSubentPath& path) {
  AcGeMatrix3d toWorld;
  // The downcast holds only because vertexToo is false: OwnGeometry then returns a curve or null,
  // never a position.
  AcGeCurve3d* curve = static_cast<AcGeCurve3d*>(OwnGeometry(entId, path, false, toWorld));
  if (curve) curve->transformBy(toWorld);
  return curve;
}

AcGeEntity3d* _s_util_getSubentGeometry(const kvsComplexWorkID& entId, const AcDbFullSubentPath& path) {
  AcGeMatrix3d toWorld;
  AcGeEntity3d* geometry = OwnGeometry(entId, path, true, toWorld);
  if (geometry) ToWorld(*geometry, toWorld);
  return geometry;
}

HRESULT _s_util_getLinearEdgeData(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                  std::int32_t idxPolylineSeg, AcDbFullSubentPath& edgePath, KvGePoint3d& startPt,
                                  KvGePoint3d& endPt) {
  ERRTHROW2(_s_util_getClosestEdgeSubEntPath(entId, ptRef, idxPolylineSeg, edgePath));
  const std::unique_ptr<AcGeCurve3d> pCrv(_s_util_getEdgeCurve(entId, edgePath));
  THROWERRIF(!pCrv, E_FAIL);
  // Only a bounded segment passes. By now edgePath is already filled, while startPt and endPt stay
  // untouched until both ends are known.
  if (pCrv->type() != AcGe::kLineSeg3d) {
    RETERR(E_INVALIDARG);
  }
  AcGePoint3d start, end;
  if (!pCrv->hasStartPoint(start) || !pCrv->hasEndPoint(end)) {
    RETERR(E_INVALIDARG);
  }
  startPt = ac2kv(start);
  endPt = ac2kv(end);
  return S_OK;
}

bool isGeomKindValidForConstraint(AcGeomConstraint::GeomConstraintType constraintType, int geomType) {
  // The numbers are values of the host geometry's type(), so they must follow that enumeration.
  // Kind 21, for example, is taken for kParallel but refused for kHorizontal, and kind 5 the other
  // way round.
  const auto in = [geomType](std::initializer_list<int> kinds) {
    for (int kind : kinds)
      if (kind == geomType) return true;
    return false;
  };
  switch (constraintType) {
    case AcGeomConstraint::kHorizontal:
    case AcGeomConstraint::kVertical:
      return in({5, 11, 17, 19, 23, 27, 42});
    case AcGeomConstraint::kParallel:
    case AcGeomConstraint::kPerpendicular:
    case AcGeomConstraint::kColinear:
      return in({19, 21, 23, 27});
    case AcGeomConstraint::kCoincident:
    case AcGeomConstraint::kSymmetric:
    case AcGeomConstraint::kFix:
      return in({5, 11, 17, 19, 21, 23, 27, 42});
    case AcGeomConstraint::kConcentric:
      return in({11, 17});
    case AcGeomConstraint::kTangent:
      return in({11, 17, 19, 21, 23, 27});
    case AcGeomConstraint::kEqualRadius:
    case AcGeomConstraint::kEqualLength:
      return in({11, 19, 21, 23});
    case AcGeomConstraint::kG2Smooth:
      return in({11, 23, 27, 39, 42});
    default:
      return false;
  }
}

bool _s_util_isValidConstraintGeom(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                   std::int32_t idxPolylineSeg, AcGeomConstraint::GeomConstraintType constraintType,
                                   int* pGeomType) {
  if (pGeomType) *pGeomType = -1;
  // This test comes before the searches, so a refused fix leaves *pGeomType at -1.
  if (constraintType == AcGeomConstraint::kFix && IsProjectionSketchEntity(entId.topId())) return false;
  AcDbFullSubentPath path;
  // The vertex search runs only when the edge search fails, so an operand with a usable edge is
  // judged by that edge even if the point lies on a vertex.
  if (FAILED(_s_util_getClosestEdgeSubEntPath(entId, ptRef, idxPolylineSeg, path)) &&
      FAILED(_s_util_getClosestVertexSubEntPath(entId, ptRef, path)))
    return false;
  const std::unique_ptr<AcGeEntity3d> geometry(_s_util_getSubentGeometry(entId, path));
  if (!geometry) return false;
  const int geomType = geometry->type();
  // The kind is reported even when the table then refuses it.
  if (pGeomType) *pGeomType = geomType;
  return isGeomKindValidForConstraint(constraintType, geomType);
}
