// The host objects of a new dimensional constraint: dimensions, distance and radius-diameter
// constraints, plane matrices and the clean-up list's erasure.
#include "Constraints2d/ConstraintDimCreation.h"

#include "Constraints2d/ConstraintDimPlacement.h"
#include "Constraints2d/ConstraintGeomLog.h"
#include "EntCvt/CEntCvt.h"

#include <Host/AcDbDimensions.h>
#include <KvsDebug.h>

namespace {

// Creates the dimensions and constraints of a dimensional constraint and erases objects a creation
// leaves to be cleaned up. Two routes lead a dimension into the space. Aligned and rotated ones
// are placed and styled first and appended last, through CreatePlacedDim and AppendPlacedDim.
// Radial and diametric ones are appended first and then placed, through AppendCircularDim, so a
// later refusal has to erase them again. Both routes take the work plane from
// _s_util_getGroupPlaneMatrix and report the new dimension through dimId.
constexpr Acad::ErrorStatus eOk = Acad::eOk;

// The given style, or the database's first one for the null id.
AcDbObjectId StyleOrFirst(const AcDbObjectId& dimStyleId, AcDbDatabase* pDb) {
  return dimStyleId.isNull() ? firstDimStyleId(pDb) : dimStyleId;
}

// Radial and diametric dimensions go into the space first, then are marked, placed and styled; one
// whose placement or style the host refuses is erased again (E_FAIL).
HRESULT AppendCircularDim(const OpenedObjPtr<AcDbDimension>& pDim,
                          const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const AcGeCircArc3d& arc,
                          const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                          AcDbObjectId& dimId) {
  const AcGeMatrix3d matrix = _s_util_getGroupPlaneMatrix(pCG2d);
  AcDbObjectId sdimId;
  // From here on the dimension belongs to the database. A failure before this point needs no
  // erasing, a failure after it does.
  KVS_RETERRIF_AS(!AddToSpace(pDim.get(), sdimId, spaceId), E_FAIL, "!AddToSpace(pDim, sdimId, spaceId)");
  dimId = sdimId;
  pDim->setConstraintDynamic(true);
  // The && stops at the first refusal, so the style is looked up and set only for a dimension
  // whose placement was taken.
  const bool placed = placeRadialOrDiametricDim(pDim.get(), matrix, arc) == eOk &&
                      pDim->setDimensionStyle(StyleOrFirst(dimStyleId, pDb)) == eOk;
  if (!placed) {
    // A dimension the host would not take is erased again rather than left half placed in the drawing.
    LOGERRIF(pDim->erase() != eOk, E_FAIL);
    // The id is cleared with the erasure, so the caller does not go on with the id of an erased
    // dimension.
    dimId.setNull();
    RETERR(E_FAIL);
  }
  return S_OK;
}

}  // namespace

HRESULT AppendPlacedDim(const OpenedObjPtr<AcDbDimension>& pDim, const AcDbObjectId& dimStyleId, AcDbDatabase* pDb,
                        const AcDbObjectId& spaceId, AcDbObjectId& dimId) {
  // The style is set while the dimension is still outside the database, so a refusal here leaves
  // nothing in the drawing to undo.
  RETERRIF(pDim->setDimensionStyle(StyleOrFirst(dimStyleId, pDb)) != eOk, E_FAIL);  // not appended: dropped
  AcDbObjectId sdimId;
  KVS_RETERRIF_AS(!AddToSpace(pDim.get(), sdimId, spaceId), E_FAIL, "!AddToSpace(pDim, sdimId, spaceId)");
  // dimId is written only after the append succeeded; on the earlier returns it keeps the value
  // the caller gave it, which CreatePlacedDim has set to null.
  dimId = sdimId;
  pDim->setConstraintDynamic(true);
  return S_OK;
}

AcGeMatrix3d _s_util_getGroupPlaneMatrix(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d) {
  // Without a group the plane is the world XY plane, since a default matrix is the identity.
  if (pCG2d.isNull()) return AcGeMatrix3d();
  AcGePoint3d origin;
  AcGeVector3d xAxis, yAxis;
  pCG2d->getWorkPlane().getCoordSystem(origin, xAxis, yAxis);
  // The third axis is X cross Y, the plane's normal. For X (1,0,0) and Y (0,1,0) it is (0,0,1), so
  // plane point (2,3,0) maps to the origin plus (2,3,0).
  return AcGeMatrix3d().setCoordSystem(origin, xAxis, yAxis, xAxis.crossProduct(yAxis));
}

AcGeMatrix3d _s_util_getGroupPlaneInverse(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d) {
  // Maps world points into the plane. For a null group the inverse of the identity is the identity
  // again.
  return _s_util_getGroupPlaneMatrix(pCG2d).inverse();
}

HRESULT _s_util_createAlignedDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const AcGePoint3d& vertex1,
                                 const AcGePoint3d& vertex2, const AcDbObjectId& dimStyleId, AcDbDatabase* pDb,
                                 const AcDbObjectId& spaceId, AcDbObjectId& dimId) {
  // The vertices are world points and go to the placement as they are; the matrix supplies only
  // the normal and the text rotation there.
  return CreatePlacedDim<AcDbAlignedDimension>(
      pCG2d, [&](auto* pDim, const AcGeMatrix3d& matrix) { return placeAlignedDim(pDim, matrix, vertex1, vertex2); }, dimStyleId, pDb,
      spaceId, dimId);
}

HRESULT _s_util_createRotatedDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const AcGePoint3d& start1,
                                 const AcGePoint3d& end1, const AcGePoint3d& start2, const AcGePoint3d& end2,
                                 const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                                 AcDbObjectId& dimId) {
  // The placement tells points from segments by their length: start and end given as the same
  // point make a point item. Two point items are refused, and the call then returns E_FAIL with a
  // null dimId.
  return CreatePlacedDim<AcDbRotatedDimension>(
      pCG2d, [&](auto* pDim, const AcGeMatrix3d& matrix) { return placeRotatedDim(pDim, matrix, start1, end1, start2, end2); }, dimStyleId, pDb,
      spaceId, dimId);
}

HRESULT _s_util_createFixedRotDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const AcGePoint3d& vertex1,
                                  const AcGePoint3d& vertex2, const AcGeVector3d& direction,
                                  const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                                  AcDbObjectId& dimId) {
  // The class is the same as in _s_util_createRotatedDim, but the angle comes from the caller's
  // direction instead of from a segment.
  return CreatePlacedDim<AcDbRotatedDimension>(
      pCG2d, [&](auto* pDim, const AcGeMatrix3d& matrix) { return placeFixedRotatedDim(pDim, matrix, vertex1, vertex2, direction); }, dimStyleId, pDb,
      spaceId, dimId);
}

HRESULT _s_util_createRadialDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d,
                                const kvsComplexWorkID& /*entId: the arc says all the placement needs*/,
                                const AcGeCircArc3d& arc, const AcDbObjectId& dimStyleId, AcDbDatabase* pDb,
                                const AcDbObjectId& spaceId, AcDbObjectId& dimId) {
  // AppendCircularDim writes dimId only after the append, so it is cleared here for the failures
  // before that.
  dimId.setNull();
  OpenedObjPtr<AcDbRadialDimension> pDim;
  pDim.attach(new AcDbRadialDimension);
  RETERRIF(pDim.isNull(), E_FAIL);
  ERRRET2(AppendCircularDim(pDim, pCG2d, arc, dimStyleId, pDb, spaceId, dimId));
  return S_OK;
}

HRESULT _s_util_createDiametricDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const AcGeCircArc3d& arc,
                                   const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                                   AcDbObjectId& dimId) {
  dimId.setNull();
  OpenedObjPtr<AcDbDiametricDimension> pDim;
  pDim.attach(new AcDbDiametricDimension);
  RETERRIF(pDim.isNull(), E_FAIL);
  // Shares the route of the radial dimension; placeRadialOrDiametricDim finds the class by casting
  // and then sets a second chord point in place of the centre.
  ERRRET2(AppendCircularDim(pDim, pCG2d, arc, dimStyleId, pDb, spaceId, dimId));
  return S_OK;
}

HRESULT _s_util_createDistanceConstraint(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d,
                                         const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId,
                                         const AcDbFullSubentPath& path1, const AcDbFullSubentPath& path2,
                                         const AcGeVector3d* direction, AcDbDatabase* /*pDb*/,
                                         const AcDbObjectId& /*spaceId*/, OpenedObjPtr<AcGeomConstraint>& pConstr) {
  pConstr = nullptr;
  RETERRIF(pCG2d.isNull(), E_FAIL);
  AcConstrainedGeometry* pPtCtrGeom1 = nullptr;
  AcConstrainedGeometry* pPtCtrGeom2 = nullptr;
  // The true argument has the group add a node for the path if there is none. The pointer, null
  // beforehand, shows whether a node came back.
  pCG2d->getConstrainedGeometry(path1, pPtCtrGeom1, true);
  RETERRIF(!pPtCtrGeom1, E_FAIL);
  pCG2d->getConstrainedGeometry(path2, pPtCtrGeom2, true);
  RETERRIF(!pPtCtrGeom2, E_FAIL);
  // The presence of the direction picks the type, and the same pointer is passed on below, so a
  // fixed direction is never requested without a vector.
  const AcDistanceConstraint::DirectionType directionType =
      direction ? AcDistanceConstraint::kFixedDirection : AcDistanceConstraint::kNotDirected;
  AcDistanceConstraint* pNewConstraint = nullptr;
  Acad::ErrorStatus es = eOk;
  RETERRIF((es = pCG2d->addDistanceConstraint(pPtCtrGeom1, pPtCtrGeom2, directionType, varDepId, dimDepId, direction,
                                              nullptr, &pNewConstraint),
            es != eOk),
           E_FAIL);
  pConstr = pNewConstraint;
  return S_OK;
}

HRESULT _s_util_createRadiusDiameterConstraint(int type, const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d,
                                               const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId,
                                               AcConstrainedGeometry* pConsGeom, AcDbDatabase* /*pDb*/,
                                               const AcDbObjectId& /*spaceId*/,
                                               OpenedObjPtr<AcGeomConstraint>& pConstr) {
  pConstr = nullptr;
  RETERRIF(pCG2d.isNull(), E_FAIL);
  // Arcs pass this test as well as full circles if their node class derives from the circle node.
  // Null and other kinds are the caller's error, hence E_INVALIDARG and not E_FAIL.
  RETERRIF(!pConsGeom || !pConsGeom->isKindOf(AcConstrainedCircle::desc()), E_INVALIDARG);
  AcRadiusDiameterConstraint* pNewConstraint = nullptr;
  Acad::ErrorStatus es = eOk;
  // The type number is cast straight to the host's enumeration without a range check here, so
  // callers must pass one of its values.
  RETERRIF((es = pCG2d->addRadiusDiameterConstraint(
                pConsGeom, static_cast<AcRadiusDiameterConstraint::RadiusDiameterConstrType>(type), varDepId, dimDepId,
                &pNewConstraint),
            es != eOk),
           E_FAIL);
  pConstr = pNewConstraint;
  return S_OK;
}

void _s_util_eraseObjects(const AcDbObjectIdArray& cleanupObjectIds) {
  // Going backwards erases later entries before earlier ones, so objects listed after the ones
  // they depend on go first.
  for (int i = cleanupObjectIds.length() - 1; i >= 0; --i) {
    const AcDbObjectId& id = cleanupObjectIds[i];
    // This also handles duplicates: with the list A, B, A the last A is erased first, then B, and
    // the first A is skipped as already erased.
    if (id.isNull() || id.isErased()) continue;
    OpenedObjPtr<AcDbObject> pObject;
    KVS_GUARDED_OPEN_AS(pObject, "pObject = openObject(cleanupObjectIds[i], AcDb::kForWrite)",
                        pObject = openObject(cleanupObjectIds[i], AcDb::kForWrite));
    // An open that failed leaves the holder empty, and the entry is passed over. The holder is
    // local to the loop body, so it lets go of the object before the next entry is opened.
    if (pObject) pObject->erase();
  }
}
