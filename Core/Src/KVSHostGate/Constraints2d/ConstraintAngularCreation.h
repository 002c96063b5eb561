// The host objects of a new angular constraint: the two-line and three-point angular dimensions,
// appended to the group's space, and the angle constraints between two lines or three points.
#pragma once

#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDbAssoc.h>

#include <cstdint>

// A two-line angular dimension between start1-end1 and start2-end2 (world coordinates), its arc of the
// radius placed by the arc sector. The sector is the angle constraint's; the placement takes the arc
// sector the platform gave for the position.
HRESULT _s_util_create2LinesAngularDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, int sector,
                                       std::int32_t arcSector, const AcGePoint3d& start1, const AcGePoint3d& end1,
                                       const AcGePoint3d& start2, const AcGePoint3d& end2, double radius,
                                       const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                                       AcDbObjectId& dimId);
// A three-point angular dimension at the vertex between the legs to point A and point B.
HRESULT _s_util_create3PointAngularDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, int sector,
                                       std::int32_t arcSector, const AcGePoint3d& vertex, const AcGePoint3d& legPointA,
                                       const AcGePoint3d& legPointB, double radius, const AcDbObjectId& dimStyleId,
                                       AcDbDatabase* pDb, const AcDbObjectId& spaceId, AcDbObjectId& dimId);

// An angle constraint of the sector between two line nodes (E_INVALIDARG for another kind of node).
HRESULT _s_util_create2LineAngleConstraint(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d,
                                           const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId,
                                           AcConstrainedGeometry* pConsGeom1, AcConstrainedGeometry* pConsGeom2,
                                           int sector, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                                           OpenedObjPtr<AcGeomConstraint>& pConstr);
// An angle constraint of the sector between the point nodes of three paths (vertex first); E_FAIL when
// a node is missing or no point.
HRESULT _s_util_create3PointAngleConstraint(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d,
                                            const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId,
                                            const AcDbFullSubentPath& path1, const AcDbFullSubentPath& path2,
                                            const AcDbFullSubentPath& path3, int sector, AcDbDatabase* pDb,
                                            const AcDbObjectId& spaceId, OpenedObjPtr<AcGeomConstraint>& pConstr);
