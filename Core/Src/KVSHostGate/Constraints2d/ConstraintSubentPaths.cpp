// Sub-entity paths of constraint operands: enumeration, the nearest edge, the nearest vertex, and the
// edges and vertex under a point.
#include "Constraints2d/ConstraintSubentPaths.h"

#include "Constraints2d/ConstraintGeomLog.h"
#include "Constraints2d/ConstraintHelpers.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbPolyline.h>
#include <KvTyp/KvTypServices.h>
#include <KvsHostBridge.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Finds which edge or vertex of an operand a reference point means. The searches open the entity
// together with its transform and sub-entity protocol, list the candidate sub-entities, measure
// them in world coordinates and build the resulting path from the compound id. Without a point
// they accept only an unambiguous candidate, or a polyline segment given by its index. The
// combined search prefers a vertex within the pick distance and otherwise falls back to the
// nearest-edge search, once its own hold on the entity is released.
constexpr double kNothingMeasured = std::numeric_limits<double>::max();
constexpr Acad::ErrorStatus eOk = Acad::eOk;

void SetIf(double* out, double value) {
  if (out) *out = value;
}

// The platform's current tolerance in the host's terms.
AcGeTol CurrentTolerance() {
  AcGeTol tol;
  // Without the platform's geometry site the host's default tolerance stays in force.
  if (gp3dSite) {
    const KvGeTol current = gp3dSite->GetTolerance();
    tol.setEqualPoint(current.equalPoint());
    tol.setEqualVector(current.equalVector());
  }
  return tol;
}

// An exact lightweight polyline (a derived class is not one).
bool IsExactPolyline(const AcDbEntity* entity) { return entity && entity->isA() == AcDbPolyline::desc(); }

// The vertex ids of an edge: its other vertices, with its start first and its end last when they are
// vertices. False when the host cannot list them.
bool EdgeVertexSet(const AcDbAssocPersSubentIdPE& pe, const AcDbEntity* entity, const AcDbSubentId& edge,
                   AcArray<AcDbSubentId>& vertices) {
  AcDbSubentId start, end;
  AcArray<AcDbSubentId> others;
  // A failure returns before the list is emptied, so the caller's list is then unchanged.
  if (pe.getEdgeVertexSubentities(entity, edge, start, end, others) != eOk) return false;
  vertices.removeAll();
  if (start.type() == AcDb::kVertexSubentType) vertices.append(start);
  for (int i = 0; i < others.length(); ++i) vertices.append(others[i]);
  if (end.type() == AcDb::kVertexSubentType) vertices.append(end);
  return true;
}

bool Contains(const AcArray<AcDbSubentId>& ids, const AcDbSubentId& id) {
  for (int i = 0; i < ids.length(); ++i)
    if (ids[i] == id) return true;
  return false;
}

// Opens the operand's entity for read with its transform and finds its sub-entity protocol.
HRESULT OpenOperand(const kvsComplexWorkID& entId, OpenedObjPtr<AcDbEntity>& pEnt, KvGeMatrix3d& transform,
                    const AcDbAssocPersSubentIdPE*& pAssocPersSubentIdPE) {
  // The holder belongs to the caller, which keeps the entity open for as long as it queries the
  // protocol.
  openEntityOfComplexIdWithTransform(pEnt, entId, transform);
  RETERRIF(pEnt.isNull(), E_FAIL);
  pAssocPersSubentIdPE = subentProtocolOf(pEnt.get());
  RETERRIF(!pAssocPersSubentIdPE, E_FAIL);
  return S_OK;
}

}  // namespace

bool pathListContains(const AcDbFullSubentPathList& paths, const AcDbFullSubentPath& path) {
  for (int i = 0; i < paths.length(); ++i)
    if (paths[i] == path) return true;
  return false;
}

const AcDbAssocPersSubentIdPE* subentProtocolOf(const AcDbEntity* entity) {
  // The protocol object is only borrowed from the host, so callers never delete it. Null means
  // there is no entity or its class offers no such protocol.
  return entity ? AcDbAssocPersSubentIdPE::cast(entity->queryX(AcDbAssocPersSubentIdPE::desc())) : nullptr;
}

AcDbFullSubentPath operandSubentPath(const kvsComplexWorkID& entId, const AcDbSubentId& subentId) {
  AcDbFullSubentPath path;
  // The conversion supplies the object ids of the compound id, and only the sub-entity id is
  // replaced. The paths from _s_util_getAllSubentPaths name just the entity itself, which is why
  // the searches take the sub-entity id from them and build the result here.
  gIdsManager.convertKvsToAcad(entId, path);
  path.subentId() = subentId;
  return path;
}

HRESULT _s_util_getAllSubentPaths(const OpenedObjPtr<AcDbEntity>& pEnt, AcDb::SubentType subentType,
                                  AcDbFullSubentPathList& paths) {
  // Emptying the list first lets a caller reuse one list for several types, and leaves it empty on
  // failure.
  paths.removeAll();
  const AcDbAssocPersSubentIdPE* pAssocPersSubentIdPE = subentProtocolOf(pEnt.get());
  RETERRIF(!pAssocPersSubentIdPE, E_FAIL);
  AcArray<AcDbSubentId> subentIds;
  KVS_RETWARNIF_AS(eOk != pAssocPersSubentIdPE->getAllSubentities(pEnt.get(), subentType, subentIds), E_FAIL,
                   "eOk != pAssocPersSubentIdPE->getAllSubentities(pEnt, subentType, subentIds)");
  for (int i = 0; i < subentIds.length(); ++i) paths.append(AcDbFullSubentPath(pEnt->objectId(), subentIds[i]));
  return S_OK;
}

HRESULT _s_util_getClosestEdgeSubEntPath(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                         std::int32_t idxPolylineSeg, AcDbFullSubentPath& edgePath, double* pDist,
                                         KvGePoint3d* pStartPos, KvGePoint3d* pEndPos) {
  // The path and distance are reset before the first exit, so a failure leaves an empty path and
  // the largest double. The optional end positions are not reset.
  edgePath = AcDbFullSubentPath();
  SetIf(pDist, kNothingMeasured);

  OpenedObjPtr<AcDbEntity> pEnt;
  KvGeMatrix3d transform;
  const AcDbAssocPersSubentIdPE* pAssocPersSubentIdPE = nullptr;
  if (const HRESULT hr = OpenOperand(entId, pEnt, transform, pAssocPersSubentIdPE); FAILED(hr)) return hr;
  AcDbFullSubentPathList entEdgePaths;
  ERRRET2(_s_util_getAllSubentPaths(pEnt, AcDb::kEdgeSubentType, entEdgePaths));
  const int ne = entEdgePaths.length();
  // An entity without edges gets its own code, which tells it apart from the E_FAIL of a failed
  // query.
  if (ne == 0) return E_INVALIDARG;

  const AcGeMatrix3d toWorld = kv2ac(transform);
  int idxMin = -1;
  // This value is what the caller receives when the edge is chosen without measuring.
  double distance = kDistanceWithoutPoint;
  if (!isPointUnknown(ptRef)) {
    // The nearest edge in world coordinates; the later of equals wins.
    const AcGeTol tol = CurrentTolerance();
    const AcGePoint3d reference = kv2ac(ptRef);
    double distMin = kNothingMeasured;
    for (int i = 0; i < ne; ++i) {
      AcGeCurve3d* edgeCurve = nullptr;
      Acad::ErrorStatus es = eOk;
      // A failure is logged and the loop goes on, so one unreadable edge does not spoil the search
      // among the others.
      KVS_LOGERRIF_AS((es = pAssocPersSubentIdPE->getEdgeSubentityGeometry(pEnt.get(), entEdgePaths[i].subentId(),
                                                                           edgeCurve),
                       es != eOk),
                      E_FAIL,
                      "(es = pAssocPersSubentIdPE->getEdgeSubentityGeometry( pEnt, entEdgePaths[i].subentId(), "
                      "edgeCurve), es!= eOk)");
      // Ownership is taken before the status is looked at, so the curve is freed on each continue
      // below.
      const std::unique_ptr<AcGeCurve3d> curve(edgeCurve);
      if (es != eOk || !curve) continue;
      AcGe::EntityId degenerateType = AcGe::kEntity3d;
      // An edge shrunk to a point within the tolerance is no candidate. The test runs before the
      // transform, so it judges the size in the entity's own coordinates.
      if (curve->isDegenerate(degenerateType, tol)) continue;
      // The reference point is in world coordinates, so the curve must be carried there before
      // measuring. Under a uniform scale of 3, a gap of 2 in the entity's coordinates counts as 6.
      curve->transformBy(toWorld);
      const double d = curve->distanceTo(reference, AcGeContext::gTol);
      if (std::isnan(d)) continue;
      // With distances 5, 2, 2 the index ends at 2, because an equal distance replaces the earlier
      // one. Starting from the largest double, the first finite distance is accepted.
      if (d <= distMin) {
        distMin = d;
        idxMin = i;
      }
    }
    KVS_RETERRIF_AS(idxMin < 0, E_FAIL, "idxMin<0");
    distance = distMin;
  } else if (ne == 1) {
    // A sole edge needs neither point nor segment index; the index is not even looked at.
    idxMin = 0;
  } else {
    // With several edges and no point, only the segment index can decide, and it is trusted to
    // match the edge order for exact lightweight polylines alone.
    KVS_RETERRIF_AS(!IsExactPolyline(pEnt.get()) || idxPolylineSeg < 0, E_FAIL, "ne != 1");
    // The index counts from zero: with 4 edges, 0 to 3 pass and 4 fails.
    KVS_RETERRIF_AS(idxPolylineSeg >= ne, E_FAIL, "idxPolylineSeg >= ne");
    idxMin = idxPolylineSeg;
  }

  const AcDbFullSubentPath closestPath = operandSubentPath(entId, entEdgePaths[idxMin].subentId());
  if (pStartPos || pEndPos) {
    AcDbSubentId sid, eid;
    AcArray<AcDbSubentId> others;
    Acad::ErrorStatus es = eOk;
    KVS_RETERRIF_AS((es = pAssocPersSubentIdPE->getEdgeVertexSubentities(pEnt.get(), closestPath.subentId(), sid,
                                                                         eid, others),
                     es != eOk),
                    E_FAIL,
                    "(es = pAssocPersSubentIdPE->getEdgeVertexSubentities(pEnt, closestPath.subentId(), sid, eid, "
                    "AcDbSubentIdArray()), es != eOk)");
    // Writes a vertex's world position to an optional output; a null output succeeds without
    // asking the host.
    const auto position = [&](const AcDbSubentId& vertex, KvGePoint3d* out) {
      if (!out) return S_OK;
      AcGePoint3d point;
      RETERRIF(eOk != pAssocPersSubentIdPE->getVertexSubentityGeometry(pEnt.get(), vertex, point), E_FAIL);
      *out = ac2kv(point.transformBy(toWorld));
      return S_OK;
    };
    // If the second position fails, the first has already been written, but edgePath and the
    // distance still hold their reset values. Callers should therefore rely on the positions only
    // on success.
    ERRRET2(position(sid, pStartPos));
    ERRRET2(position(eid, pEndPos));
  }
  edgePath = closestPath;
  SetIf(pDist, distance);
  return S_OK;
}

HRESULT _s_util_getClosestVertexSubEntPath(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                           AcDbFullSubentPath& vtxPath, double* pDist) {
  // As in the edge search, these are reset first and written again only on success.
  vtxPath = AcDbFullSubentPath();
  SetIf(pDist, kNothingMeasured);

  OpenedObjPtr<AcDbEntity> pEnt;
  KvGeMatrix3d transform;
  const AcDbAssocPersSubentIdPE* pAssocPersSubentIdPE = nullptr;
  if (const HRESULT hr = OpenOperand(entId, pEnt, transform, pAssocPersSubentIdPE); FAILED(hr)) return hr;
  AcDbFullSubentPathList entVtxPaths;
  ERRRET2(_s_util_getAllSubentPaths(pEnt, AcDb::kVertexSubentType, entVtxPaths));
  RETERRIF(entVtxPaths.length() == 0, E_INVALIDARG);
  const int nv = entVtxPaths.length();

  int idxMin = -1;
  double distance = kDistanceWithoutPoint;
  if (!isPointUnknown(ptRef)) {
    // The nearest vertex; the later of equals wins. A position the host cannot give is measured at the
    // origin carried into world coordinates.
    const AcGeMatrix3d toWorld = kv2ac(transform);
    const AcGePoint3d reference = kv2ac(ptRef);
    double distMin = kNothingMeasured;
    for (int i = 0; i < nv; ++i) {
      AcGePoint3d vtxPos = AcGePoint3d::kOrigin;
      Acad::ErrorStatus es = eOk;
      KVS_LOGERRIF_AS(
          (es = pAssocPersSubentIdPE->getVertexSubentityGeometry(pEnt.get(), entVtxPaths[i].subentId(), vtxPos),
           es != eOk),
          E_FAIL, "(es = pAssocPersSubentIdPE->getVertexSubentityGeometry(pEnt, entVtxPaths[i].subentId(), vtxPos), es != eOk)");
      // Whatever a failed call left in the position is discarded. With a transform that only
      // shifts by (10,0,0), such a vertex is measured at (10,0,0), so a reference at (10,0,1)
      // gives it distance 1 and it can still be chosen.
      if (es != eOk) vtxPos = AcGePoint3d::kOrigin;
      // transformBy changes the local position in place, which does no harm as it is set anew on
      // each pass.
      const double d = vtxPos.transformBy(toWorld).distanceTo(reference);
      if (d <= distMin) {
        distMin = d;
        idxMin = i;
      }
    }
    if (idxMin < 0) return E_FAIL;  // every distance was not a number
    distance = distMin;
  } else {
    // Without a point only a single vertex is unambiguous; there is no index to choose among
    // several.
    RETERRIF(nv != 1, E_FAIL);
    idxMin = 0;
  }
  vtxPath = operandSubentPath(entId, entVtxPaths[idxMin].subentId());
  SetIf(pDist, distance);
  return S_OK;
}

HRESULT _s_util_getEdgesAndVertexSubEntPaths(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                             std::int32_t idxPolylineSeg, int operandPos,
                                             AcDbFullSubentPathList& edgePaths, AcDbFullSubentPath& vtxPath,
                                             double* pEdgeDist, double* pVtxDist, KvGePoint3d* pVtxPos) {
  edgePaths.removeAll();
  vtxPath = AcDbFullSubentPath();
  SetIf(pEdgeDist, kNothingMeasured);
  SetIf(pVtxDist, kNothingMeasured);
  // The position is marked unknown rather than zeroed, so a caller can tell a missing position
  // from a vertex at the origin.
  if (pVtxPos) setPointToUnknown(*pVtxPos);

  const bool known = !isPointUnknown(ptRef);
  AcArray<AcDbSubentId> edgeSeIds, vtxSeIds;
  // The nearest vertex is kept outside the block below because it is still reported after the
  // entity has been closed.
  int nearest = -1;
  double nearestDist = kNothingMeasured;
  AcGePoint3d nearestPos;
  {
    OpenedObjPtr<AcDbEntity> pEnt;
    KvGeMatrix3d transform;
    const AcDbAssocPersSubentIdPE* pPE = nullptr;
    if (const HRESULT hr = OpenOperand(entId, pEnt, transform, pPE); FAILED(hr)) return hr;

    // Candidates: one polyline segment and its vertices, or every edge and vertex. When the segment's
    // vertices cannot be listed the full lists replace the segment.
    bool listed = false;
    // A larger operandPos, a negative index or a class derived from the polyline leads to the full
    // lists.
    if (IsExactPolyline(pEnt.get()) && operandPos <= 2 && idxPolylineSeg >= 0) {
      // Sub-entity indices count from one and segments from zero, so segment 0 becomes edge 1.
      edgeSeIds.append(AcDbSubentId(AcDb::kEdgeSubentType, static_cast<Adesk::IntPtr>(idxPolylineSeg) + 1));
      AcDbSubentId seStartVtx, seEndVtx;
      AcArray<AcDbSubentId> seOtherVtxes;
      Acad::ErrorStatus es = eOk;
      KVS_LOGERRIF_AS((es = pPE->getEdgeVertexSubentities(pEnt.get(), edgeSeIds.last(), seStartVtx, seEndVtx,
                                                          seOtherVtxes),
                       es != eOk),
                      E_FAIL,
                      "(es = pPE->getEdgeVertexSubentities(pEnt, edgeSeIds.last(), seStartVtx, seEndVtx, "
                      "seOtherVtxes), es != eOk)");
      if (es == eOk) {
        // The ends count only when they really are vertices; the other vertices are added as the
        // host lists them.
        for (const AcDbSubentId& id : {seStartVtx, seEndVtx})
          if (id.type() == AcDb::kVertexSubentType) vtxSeIds.append(id);
        for (int i = 0; i < seOtherVtxes.length(); ++i) vtxSeIds.append(seOtherVtxes[i]);
        listed = true;
      }
    }
    if (!listed) {
      AcDbFullSubentPathList all;
      // The segment put in above is dropped, or it would appear twice beside the full list. The
      // vertex list is still empty here.
      edgeSeIds.removeAll();
      ERRRET2(_s_util_getAllSubentPaths(pEnt, AcDb::kEdgeSubentType, all));
      for (int i = 0; i < all.length(); ++i) edgeSeIds.append(all[i].subentId());
      ERRRET2(_s_util_getAllSubentPaths(pEnt, AcDb::kVertexSubentType, all));
      for (int i = 0; i < all.length(); ++i) vtxSeIds.append(all[i].subentId());
    }

    if (!known) {
      if (!edgeSeIds.isEmpty()) {
        const int nE = edgeSeIds.length();
        // A single edge is accepted without measuring, so both distances stay at the largest
        // double and vtxPath stays empty. A polyline narrowed to one segment passes here however
        // many segments it has.
        RETERRIF(nE != 1, E_FAIL);
        edgePaths.append(operandSubentPath(entId, edgeSeIds[0]));
      } else {
        const int nE = vtxSeIds.length();
        // With no edges, a lone vertex is the only unambiguous answer.
        RETERRIF(nE != 1, E_FAIL);
        // The single vertex's position, in world coordinates: the dimension steps place and measure
        // between these positions.
        AcGePoint3d position;
        Acad::ErrorStatus es = eOk;
        KVS_RETERRIF_AS((es = pPE->getVertexSubentityGeometry(pEnt.get(), vtxSeIds[0], position), es != eOk),
                        E_FAIL,
                        "(es = pPE->getVertexSubentityGeometry(pEnt, vtxSeIds[0], position), es != eOk)");
        vtxPath = operandSubentPath(entId, vtxSeIds[0]);
        if (pVtxPos) *pVtxPos = ac2kv(position.transformBy(kv2ac(transform)));
      }
      return S_OK;
    }

    // The nearest candidate vertex in world coordinates; the first of equals wins.
    const AcGeMatrix3d toWorld = kv2ac(transform);
    const AcGePoint3d reference = kv2ac(ptRef);
    for (int i = 0; i < vtxSeIds.length(); ++i) {
      AcGePoint3d position;
      // A vertex without a position is skipped here, whereas the nearest-vertex search measures it
      // at the transformed origin.
      if (pPE->getVertexSubentityGeometry(pEnt.get(), vtxSeIds[i], position) != eOk) continue;
      position.transformBy(toWorld);
      // The strict comparison keeps the earlier of equals: distances 5, 2, 2 give index 1. A
      // distance that is not a number fails the test and is passed over.
      if (const double d = position.distanceTo(reference); d < nearestDist) {
        nearestDist = d;
        nearest = i;
        nearestPos = position;
      }
    }
    // A vertex within the pick distance, limit included, wins even when some edge lies closer to
    // the point.
    if (nearest >= 0 && nearestDist <= kVertexPickDistance) {
      const AcDbSubentId& vertex = vtxSeIds[nearest];
      vtxPath = operandSubentPath(entId, vertex);
      // Collects the candidate edges that meet at the vertex: where two listed edges share it,
      // both are returned. If the candidates were narrowed to one segment, only that segment can
      // appear.
      for (int i = 0; i < edgeSeIds.length(); ++i) {
        AcArray<AcDbSubentId> vertices;
        if (!EdgeVertexSet(*pPE, pEnt.get(), edgeSeIds[i], vertices) || !Contains(vertices, vertex)) continue;
        const AcDbFullSubentPath edgePath = operandSubentPath(entId, edgeSeIds[i]);
        if (!pathListContains(edgePaths, edgePath)) edgePaths.append(edgePath);
      }
      // No edge is measured on this branch, so the vertex's distance stands for both.
      SetIf(pEdgeDist, nearestDist);
      SetIf(pVtxDist, nearestDist);
      if (pVtxPos) *pVtxPos = ac2kv(nearestPos);
      return S_OK;
    }
  }

  // No vertex under the point: the nearest edge (the entity is let go first, as that search opens it).
  AcDbFullSubentPath edgePath;
  double edgeDist = kNothingMeasured;
  // The point is known here, so this search measures all edges of the entity and ignores the
  // segment index; the edge found may be another than the segment asked for. On failure the
  // outputs keep their reset values.
  ERRRET2(_s_util_getClosestEdgeSubEntPath(entId, ptRef, idxPolylineSeg, edgePath, &edgeDist));
  edgePaths.append(edgePath);
  SetIf(pEdgeDist, edgeDist);
  // The nearest vertex was too far to be picked, so vtxPath stays empty, yet its distance and
  // position are still reported. If no vertex could be measured, the distance is the largest
  // double and the position stays unknown.
  SetIf(pVtxDist, nearestDist);
  if (pVtxPos && nearest >= 0) *pVtxPos = ac2kv(nearestPos);
  return S_OK;
}
