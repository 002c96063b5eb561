// The world-coordinate geometry of an operand's sub-entity path, the two ends of a linear edge, and
// whether an operand suits a geometric constraint kind.
#pragma once

#include "Constraints2d/ConstraintSubentPaths.h"

#include <Host/AcDbAssoc.h>

// The edge's curve in world coordinates (new; the caller deletes it), or null.
AcGeCurve3d* _s_util_getEdgeCurve(const kvsComplexWorkID& entId, const AcDbFullSubentPath& path);
// The edge curve, or an AcGePosition3d at the vertex, in world coordinates (new; the caller deletes it),
// or null when the host gives neither.
AcGeEntity3d* _s_util_getSubentGeometry(const kvsComplexWorkID& entId, const AcDbFullSubentPath& path);
// The nearest edge and its ends when it is a line segment: S_OK, or E_INVALIDARG for another curve.
// Throws (as KvsThrowCode) the nearest-edge search's failure, or E_FAIL when the edge gives no curve.
HRESULT _s_util_getLinearEdgeData(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                  std::int32_t idxPolylineSeg, AcDbFullSubentPath& edgePath, KvGePoint3d& startPt,
                                  KvGePoint3d& endPt);

// Whether the operand's nearest edge (or else nearest vertex) has a geometry kind the constraint kind
// takes; a projection-sketch object is never valid for a fix. *pGeomType: -1, then the kind found.
bool _s_util_isValidConstraintGeom(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef,
                                   std::int32_t idxPolylineSeg, AcGeomConstraint::GeomConstraintType constraintType,
                                   int* pGeomType = nullptr);
// The table behind it: whether the geometry kind suits the constraint kind.
bool isGeomKindValidForConstraint(AcGeomConstraint::GeomConstraintType constraintType, int geomType);
