// From the edges and vertex of one to three operands to the two lists every constraint creation needs:
// geoms4Add, the sub-entities that go into the group as constrained geometry, and geoms4Ctr, the ones
// the constraint applies to, one per operand in operand order. Both are cleared by whatever fills them.
#pragma once

#include "Constraints2d/ConstraintSubentPaths.h"

// Every path of a that stands in b, in a's order; nothing when either is empty.
void _s_util_intersectPaths(const AcDbFullSubentPathList& a, const AcDbFullSubentPathList& b,
                            AcDbFullSubentPathList& out);
// Appends to a every path of b that a lacks.
void _s_util_appendMissingPaths(AcDbFullSubentPathList& a, const AcDbFullSubentPathList& b);

// One operand: a vertex gives itself as constrained path and its first edge (or itself) as geometry;
// otherwise the first edge is both. E_INVALIDARG (not logged) without vertex and edges.
HRESULT _s_util_selectGeom1(const AcDbFullSubentPath& vertexPath, const AcDbFullSubentPathList& edgePaths,
                            AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr);
// Two operands: two vertices on common edges add only those edges; the same vertex twice is refused
// (E_INVALIDARG).
HRESULT _s_util_selectGeom2(const AcDbFullSubentPath& vertexPath1, const AcDbFullSubentPathList& edgePaths1,
                            const AcDbFullSubentPath& vertexPath2, const AcDbFullSubentPathList& edgePaths2,
                            AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr);
// Three operands, geoms4Ctr kept in operand order; E_UNEXPECTED for lengths that cannot arise.
HRESULT _s_util_selectGeom3(const AcDbFullSubentPath& vertexPath1, const AcDbFullSubentPathList& edgePaths1,
                            const AcDbFullSubentPath& vertexPath2, const AcDbFullSubentPathList& edgePaths2,
                            const AcDbFullSubentPath& vertexPath3, const AcDbFullSubentPathList& edgePaths3,
                            AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr);

// Operands to both lists, with each operand's nearest vertex position (unknown when none was measured).
// geoms4Add must come out non-empty and geoms4Ctr with one path per operand (else E_UNEXPECTED).
HRESULT _s_util_prepareGeom1(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef, std::int32_t idxPolylineSeg,
                             AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr);
HRESULT _s_util_prepareGeom2(const kvsComplexWorkID& entId1, const KvGePoint3d& ptRef1, std::int32_t idxPolylineSeg1,
                             const kvsComplexWorkID& entId2, const KvGePoint3d& ptRef2, std::int32_t idxPolylineSeg2,
                             AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr,
                             KvGePoint3d* pVertex1 = nullptr, KvGePoint3d* pVertex2 = nullptr);
HRESULT _s_util_prepareGeom3(const kvsComplexWorkID& entId1, const KvGePoint3d& ptRef1, std::int32_t idxPolylineSeg1,
                             const kvsComplexWorkID& entId2, const KvGePoint3d& ptRef2, std::int32_t idxPolylineSeg2,
                             const kvsComplexWorkID& entId3, const KvGePoint3d& ptRef3, std::int32_t idxPolylineSeg3,
                             AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr,
                             KvGePoint3d* pVertex1 = nullptr, KvGePoint3d* pVertex2 = nullptr,
                             KvGePoint3d* pVertex3 = nullptr);
