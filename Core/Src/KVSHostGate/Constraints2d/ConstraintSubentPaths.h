// The host sub-entity paths of a constraint operand (a platform id, a reference point in world
// coordinates that may be unknown, a polyline segment index that is negative when none is given): all
// edges or vertices of an entity, the nearest edge, the nearest vertex, and the edges meeting at the
// vertex under the point.
//
// Implementation notes:
// - Operands open for read through openEntityOfComplexIdWithTransform; the entity's sub-entity
//   geometry goes to world coordinates through the chain's overall transform before it is measured.
// - Distances are the largest double when nothing was measured, kDistanceWithoutPoint when a path was
//   chosen without a reference point.
// - Each function opens its entity once and lets it go before it calls another that opens it again.
#pragma once

#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDbAssoc.h>
#include <KvGeL/KvGePointUnknown.h>
#include <KvTyp/KvTypGeometry.h>

#include <cstdint>

using AcDbFullSubentPathList = AcArray<AcDbFullSubentPath>;

// The distance a path chosen without a reference point reports.
inline constexpr double kDistanceWithoutPoint = 1.1e50;
// A reference point closer than this to a vertex picks the vertex.
inline constexpr double kVertexPickDistance = 1e-6;

// Every sub-entity of the type, each as a path of the entity's own object id: S_OK; E_FAIL when the
// entity has no sub-entity protocol extension or the host call fails (a warning).
HRESULT _s_util_getAllSubentPaths(const OpenedObjPtr<AcDbEntity>& pEnt, AcDb::SubentType subentType,
                                  AcDbFullSubentPathList& paths);

// The operand's edge nearest the reference point (ties: the later edge), or without a point its only
// edge or the polyline segment of the index. E_INVALIDARG (not logged) for an entity without edges.
// The optional outputs: the distance and the edge's end positions in world coordinates.
HRESULT _s_util_getClosestEdgeSubEntPath(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                         std::int32_t idxPolylineSeg, AcDbFullSubentPath& edgePath,
                                         double* pDist = nullptr, KvGePoint3d* pStartPos = nullptr,
                                         KvGePoint3d* pEndPos = nullptr);

// The operand's vertex nearest the reference point (ties: the later vertex), or without a point its
// only vertex. E_INVALIDARG (logged) for an entity without vertices.
HRESULT _s_util_getClosestVertexSubEntPath(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                           AcDbFullSubentPath& vtxPath, double* pDist = nullptr);

// The vertex under the reference point (within kVertexPickDistance; ties: the first) with the edges
// that meet there, or else the nearest edge alone. For an exact lightweight polyline picked with a
// segment index at operand position 0 to 2 only that segment and its vertices are candidates. Without
// a point the single edge, or the single vertex with its position (E_FAIL when the host gives none).
HRESULT _s_util_getEdgesAndVertexSubEntPaths(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                             std::int32_t idxPolylineSeg, int operandPos,
                                             AcDbFullSubentPathList& edgePaths, AcDbFullSubentPath& vtxPath,
                                             double* pEdgeDist = nullptr, double* pVtxDist = nullptr,
                                             KvGePoint3d* pVtxPos = nullptr);

// The operand's full path (its chain of host ids) with the sub-entity id given.
AcDbFullSubentPath operandSubentPath(const kvsComplexWorkID& entId, const AcDbSubentId& subentId);
// The sub-entity protocol extension of the entity; null when it has none.
const AcDbAssocPersSubentIdPE* subentProtocolOf(const AcDbEntity* entity);
// Whether the list holds the path (the host's path equality).
bool pathListContains(const AcDbFullSubentPathList& paths, const AcDbFullSubentPath& path);
