// The host objects of a new dimensional constraint: the constraint dimension (aligned, rotated, fixed
// rotated, radial, diametric) appended to the group's space, the distance or radius-diameter constraint
// on the group's geometry, the group's plane matrices, and the erasure of what a failed creation made.
//
// Implementation notes:
// - Every dimension is marked as a dynamic constraint dimension and gets the given style, or the
//   database's first dimension style for the null id.
// - A new dimension is held without an open count: it is closed on return once it reached the space, or
//   deleted when it never did.
#pragma once

#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>

class AcDbDimension;

// The plane-to-world matrix of the group's work plane (origin, its two axes and their cross product),
// and its inverse.
AcGeMatrix3d _s_util_getGroupPlaneMatrix(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d);
AcGeMatrix3d _s_util_getGroupPlaneInverse(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d);

// The placed dimension (not yet in a database) gets its style (the database's first for the null id),
// goes into the space and is marked dynamic; its id on success.
HRESULT AppendPlacedDim(const OpenedObjPtr<AcDbDimension>& pDim, const AcDbObjectId& dimStyleId, AcDbDatabase* pDb,
                        const AcDbObjectId& spaceId, AcDbObjectId& dimId);

// A new dimension of the class, placed by `place` (the dimension and the group's plane-to-world matrix,
// answering eOk), then styled and appended as above.
template <class Dimension, class Place>
HRESULT CreatePlacedDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, Place&& place,
                        const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                        AcDbObjectId& dimId) {
  dimId.setNull();
  const AcGeMatrix3d matrix = _s_util_getGroupPlaneMatrix(pCG2d);
  OpenedObjPtr<Dimension> pDim;
  pDim.attach(new Dimension);
  RETERRIF(pDim.isNull(), E_FAIL);
  RETERRIF(place(pDim.get(), matrix) != Acad::eOk, E_FAIL);
  ERRRET2(AppendPlacedDim(pDim, dimStyleId, pDb, spaceId, dimId));
  return S_OK;
}

// An aligned dimension between two vertices.
HRESULT _s_util_createAlignedDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const AcGePoint3d& vertex1,
                                 const AcGePoint3d& vertex2, const AcDbObjectId& dimStyleId, AcDbDatabase* pDb,
                                 const AcDbObjectId& spaceId, AcDbObjectId& dimId);
// A rotated dimension between two items, each a segment or a point given twice.
HRESULT _s_util_createRotatedDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const AcGePoint3d& start1,
                                 const AcGePoint3d& end1, const AcGePoint3d& start2, const AcGePoint3d& end2,
                                 const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                                 AcDbObjectId& dimId);
// A rotated dimension between two vertices along a direction of the plane (plane coordinates).
HRESULT _s_util_createFixedRotDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const AcGePoint3d& vertex1,
                                  const AcGePoint3d& vertex2, const AcGeVector3d& direction,
                                  const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                                  AcDbObjectId& dimId);
// A radial or diametric dimension on the arc (world coordinates).
HRESULT _s_util_createRadialDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const kvsComplexWorkID& entId,
                                const AcGeCircArc3d& arc, const AcDbObjectId& dimStyleId, AcDbDatabase* pDb,
                                const AcDbObjectId& spaceId, AcDbObjectId& dimId);
HRESULT _s_util_createDiametricDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const AcGeCircArc3d& arc,
                                   const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                                   AcDbObjectId& dimId);

// A distance constraint between the geometry of the two paths (added to the group when missing), not
// directed without a direction, else along it (plane coordinates).
HRESULT _s_util_createDistanceConstraint(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d,
                                         const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId,
                                         const AcDbFullSubentPath& path1, const AcDbFullSubentPath& path2,
                                         const AcGeVector3d* direction, AcDbDatabase* pDb,
                                         const AcDbObjectId& spaceId, OpenedObjPtr<AcGeomConstraint>& pConstr);
// A radius (type 0) or diameter (type 1) constraint on a circle or arc node; E_INVALIDARG for another.
HRESULT _s_util_createRadiusDiameterConstraint(int type, const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d,
                                               const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId,
                                               AcConstrainedGeometry* pConsGeom, AcDbDatabase* pDb,
                                               const AcDbObjectId& spaceId, OpenedObjPtr<AcGeomConstraint>& pConstr);

// Erases the objects of the list from the last to the first, each once; an open that throws is logged
// and the walk goes on.
void _s_util_eraseObjects(const AcDbObjectIdArray& cleanupObjectIds);
