// The host objects of a new angular constraint: angular dimensions and angle constraints.
#include "Constraints2d/ConstraintAngularCreation.h"

#include "Constraints2d/ConstraintDimCreation.h"
#include "Constraints2d/ConstraintDimPlacement.h"

#include <Host/AcDbDimensions.h>
#include <KvsDebug.h>

namespace {

// Makes both parts of an angular constraint: the dimension in the drawing and the constraint in
// the 2D constraint group. The two dimension functions reduce their input to two legs of two
// points and run through CreateAngularDim, which leaves the geometry to placeAngularDim and the
// styling and appending to CreatePlacedDim. The two constraint functions check the kind of the
// nodes first, then add the constraint to the group and hand it back in pConstr. The variable and
// dimension dependency ids come from the caller and reach the group unchanged.
constexpr Acad::ErrorStatus eOk = Acad::eOk;

// A new angular dimension of the class, placed on the two legs, styled and appended.
template <class Dimension>
HRESULT CreateAngularDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, std::int32_t arcSector,
                         const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3, const AcGePoint3d& p4,
                         double radius, const AcDbObjectId& dimStyleId, AcDbDatabase* pDb,
                         const AcDbObjectId& spaceId, AcDbObjectId& dimId) {
  // The placement runs inside this call, so the lambda can capture the points by reference. dimId
  // is cleared at the start and set only once the dimension is in the space.
  return CreatePlacedDim<Dimension>(
      pCG2d,
      [&](Dimension* pDim, const AcGeMatrix3d& matrix) {
        return placeAngularDim(pDim, matrix, arcSector, radius, p1, p2, p3, p4);
      },
      dimStyleId, pDb, spaceId, dimId);
}

}  // namespace

HRESULT _s_util_create2LinesAngularDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, int /*sector*/,
                                       std::int32_t arcSector, const AcGePoint3d& start1, const AcGePoint3d& end1,
                                       const AcGePoint3d& start2, const AcGePoint3d& end2, double radius,
                                       const AcDbObjectId& dimStyleId, AcDbDatabase* pDb, const AcDbObjectId& spaceId,
                                       AcDbObjectId& dimId) {
  return CreateAngularDim<AcDb2LineAngularDimension>(pCG2d, arcSector, start1, end1, start2, end2, radius, dimStyleId,
                                                     pDb, spaceId, dimId);
}

HRESULT _s_util_create3PointAngularDim(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, int /*sector*/,
                                       std::int32_t arcSector, const AcGePoint3d& vertex, const AcGePoint3d& legPointA,
                                       const AcGePoint3d& legPointB, double radius, const AcDbObjectId& dimStyleId,
                                       AcDbDatabase* pDb, const AcDbObjectId& spaceId, AcDbObjectId& dimId) {
  // The vertex is passed as the start of both legs. Vertex (0,0) with leg points (5,0) and (0,5)
  // becomes the legs (0,0)-(5,0) and (0,0)-(0,5), whose lines cross at the vertex.
  return CreateAngularDim<AcDb3PointAngularDimension>(pCG2d, arcSector, vertex, legPointA, vertex, legPointB, radius,
                                                      dimStyleId, pDb, spaceId, dimId);
}

HRESULT _s_util_create2LineAngleConstraint(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d,
                                           const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId,
                                           AcConstrainedGeometry* pConsGeom1, AcConstrainedGeometry* pConsGeom2,
                                           int sector, AcDbDatabase* /*pDb*/, const AcDbObjectId& /*spaceId*/,
                                           OpenedObjPtr<AcGeomConstraint>& pConstr) {
  // Emptied before the checks, so a failed call leaves no earlier constraint in the holder.
  pConstr = nullptr;
  RETERRIF(pCG2d.isNull(), E_FAIL);
  // Null is tested before isKindOf is called through the pointer. The kind has to be settled here
  // because the casts below give null for a node that is no line.
  RETERRIF(!pConsGeom1 || !pConsGeom1->isKindOf(AcConstrainedLine::desc()), E_INVALIDARG);
  RETERRIF(!pConsGeom2 || !pConsGeom2->isKindOf(AcConstrainedLine::desc()), E_INVALIDARG);
  AcAngleConstraint* pNewConstraint = nullptr;
  Acad::ErrorStatus es = eOk;
  // The comma expression stores the host's status and then tests it, so a refusal returns E_FAIL
  // before pConstr is set.
  RETERRIF((es = pCG2d->addAngleConstraint(AcConstrainedLine::cast(pConsGeom1), AcConstrainedLine::cast(pConsGeom2),
                                           static_cast<AcAngleConstraint::SectorType>(sector), varDepId, dimDepId,
                                           &pNewConstraint),
            es != eOk),
           E_FAIL);
  pConstr = pNewConstraint;
  return S_OK;
}

HRESULT _s_util_create3PointAngleConstraint(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d,
                                            const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId,
                                            const AcDbFullSubentPath& path1, const AcDbFullSubentPath& path2,
                                            const AcDbFullSubentPath& path3, int sector, AcDbDatabase* /*pDb*/,
                                            const AcDbObjectId& /*spaceId*/, OpenedObjPtr<AcGeomConstraint>& pConstr) {
  pConstr = nullptr;
  RETERRIF(pCG2d.isNull(), E_FAIL);
  AcConstrainedGeometry* pPtCtrGeom1 = nullptr;
  AcConstrainedGeometry* pPtCtrGeom2 = nullptr;
  AcConstrainedGeometry* pPtCtrGeom3 = nullptr;
  // The last argument asks the group to add the geometry when it has no node for the path yet.
  // Success is read from the pointer, null until then, and not from the returned status.
  pCG2d->getConstrainedGeometry(path1, pPtCtrGeom1, true);
  RETERRIF(!pPtCtrGeom1, E_FAIL);
  pCG2d->getConstrainedGeometry(path2, pPtCtrGeom2, true);
  RETERRIF(!pPtCtrGeom2, E_FAIL);
  pCG2d->getConstrainedGeometry(path3, pPtCtrGeom3, true);
  RETERRIF(!pPtCtrGeom3, E_FAIL);
  // A path can lead to a node of another kind, such as a line, so the three kinds are checked
  // before the casts to points.
  RETERRIF(!pPtCtrGeom1->isKindOf(AcConstrainedPoint::desc()), E_FAIL);
  RETERRIF(!pPtCtrGeom2->isKindOf(AcConstrainedPoint::desc()), E_FAIL);
  RETERRIF(!pPtCtrGeom3->isKindOf(AcConstrainedPoint::desc()), E_FAIL);
  Ac3PointAngleConstraint* pNewConstraint = nullptr;
  Acad::ErrorStatus es = eOk;
  RETERRIF((es = pCG2d->add3PointAngleConstraint(
                AcConstrainedPoint::cast(pPtCtrGeom1), AcConstrainedPoint::cast(pPtCtrGeom2),
                AcConstrainedPoint::cast(pPtCtrGeom3), static_cast<AcAngleConstraint::SectorType>(sector), varDepId,
                dimDepId, &pNewConstraint),
            es != eOk),
           E_FAIL);
  pConstr = pNewConstraint;
  return S_OK;
}
