// The 2D constraints manager's read-back: one constraint of the group into a Kvs2dConstraintInfo (its
// kind, operands, sub-entities, reference points, and the dimension and variable of a dimensional one).
#include "Constraints2d/C2dConstrMan.h"

#include "Constraints2d/ConstraintDimCreation.h"
#include "Constraints2d/ConstraintHelpers.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbDimensions.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
using SubType = Kvs2dConstraintInfo::SubentSubType;

// The sub-type of an implicit point's kind; 0 for a kind without one.
std::int32_t ImplicitSubType(AcConstrainedImplicitPoint::ImplicitPointType type) {
  switch (type) {
    case AcConstrainedImplicitPoint::kStartImplicit:
      return Kvs2dConstraintInfo::kSubStartPoint;
    case AcConstrainedImplicitPoint::kEndImplicit:
      return Kvs2dConstraintInfo::kSubEndPoint;
    case AcConstrainedImplicitPoint::kMidImplicit:
      return Kvs2dConstraintInfo::kSubMidPoint;
    case AcConstrainedImplicitPoint::kCenterImplicit:
      return Kvs2dConstraintInfo::kSubCenterPoint;
    case AcConstrainedImplicitPoint::kDefineImplicit:
      return Kvs2dConstraintInfo::kSubDefiningPoint;
  }
  return 0;
}

// The kind of a geometric constraint, tested in a fixed order; 0 for a class without one.
std::int32_t GeometricKind(const AcGeomConstraint* pGC) {
  if (pGC->isKindOf(AcPointCoincidenceConstraint::desc()) || pGC->isKindOf(AcPointCurveConstraint::desc()) ||
      pGC->isKindOf(AcMidPointConstraint::desc()))
    return KVS_2DC_COINCIDENT;
  if (pGC->isKindOf(AcColinearConstraint::desc())) return KVS_2DC_COLINEAR;
  if (pGC->isKindOf(AcConcentricConstraint::desc())) return KVS_2DC_CONCENTRIC;
  if (pGC->isKindOf(AcFixedConstraint::desc())) return KVS_2DC_FIX;
  if (pGC->isKindOf(AcHorizontalConstraint::desc())) return KVS_2DC_HORIZONTAL;
  if (pGC->isKindOf(AcVerticalConstraint::desc())) return KVS_2DC_VERTICAL;
  if (pGC->isKindOf(AcParallelConstraint::desc())) return KVS_2DC_PARALLEL;
  if (pGC->isKindOf(AcPerpendicularConstraint::desc())) return KVS_2DC_PERPENDICULAR;
  if (pGC->isKindOf(AcTangentConstraint::desc())) return KVS_2DC_TANGENT;
  if (pGC->isKindOf(AcG2SmoothConstraint::desc())) return KVS_2DC_SMOOTH;
  if (pGC->isKindOf(AcSymmetricConstraint::desc())) return KVS_2DC_SYMMETRIC;
  if (pGC->isKindOf(AcEqualLengthConstraint::desc()) || pGC->isKindOf(AcEqualRadiusConstraint::desc()))
    return KVS_2DC_EQUAL;
  return 0;
}

}  // namespace

HRESULT C2dConstrMan::getConstraintInfo(const kvsWorkID& idConstraint, Kvs2dConstraintInfo* info) {
  RETERRIF(!info, E_POINTER);
  info->setNull();
  ERRRET2(init(m_Id4Init));
  OpenedObjPtr<AcGeomConstraint> pGC;
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCGrp;
  findConstraint(idConstraint, pGC, &pCGrp);
  RETERRIF(pGC.isNull(), E_FAIL);
  info->bImplied = pGC->isImplied();

  // A G2 smooth constraint reads its operands from the coincidence it owns.
  AcArray<AcConstrainedGeometry*> ctrGeoms;
  if (pGC->isKindOf(AcG2SmoothConstraint::desc())) {
    AcArray<AcGeomConstraint*> owned;
    pGC->getOwnedConstraints(owned);
    for (int i = 0; i < owned.length(); ++i) {
      if (owned[i] && owned[i]->isKindOf(AcPointCoincidenceConstraint::desc())) {
        owned[i]->getConnectedGeometries(ctrGeoms);
        break;
      }
    }
  } else {
    pGC->getConnectedGeometries(ctrGeoms);
  }
  RETERRIF(ctrGeoms.isEmpty(), E_FAIL);
  const int nCG = ctrGeoms.length();
  RETERRIF(nCG > 3, E_UNEXPECTED);

  const AcGeMatrix3d planeToWorld = _s_util_getGroupPlaneMatrix(pCGrp);
  for (int i = 0; i < nCG; ++i) {
    AcConstrainedGeometry* pCtrGeom = ctrGeoms[i];
    if (!pCtrGeom) continue;
    std::int32_t subType = 0;
    std::int32_t index = -1;
    const AcConstrainedGeometry* pGeom = pCtrGeom;
    if (const auto* pImplicit = AcConstrainedImplicitPoint::cast(pCtrGeom)) {
      subType = ImplicitSubType(pImplicit->pointType());
      index = pImplicit->pointIndex();
      const AcConstraintGroupNode* pCrvNode = pCGrp->getGroupNodePtr(pImplicit->constrainedCurveId());
      RETERRIF(!pCrvNode, E_FAIL);
      RETERRIF(!pCrvNode->isKindOf(AcConstrainedGeometry::desc()), E_FAIL);
      pGeom = AcConstrainedGeometry::cast(pCrvNode);
    }

    const AcDbObjectId idGeomDep = pGeom->geomDependencyId();
    OpenedObjPtr<AcDbAssocDependency> pDep;
    KVS_GUARDED_OPEN_AS(pDep, "pDep = openObject(idGeomDep)", {
      OpenedObjPtr<AcDbObject> pObj = openObject(idGeomDep);
      pDep = AcDbAssocDependency::cast(pObj.get());
    });
    RETERRIF(pDep.isNull(), E_FAIL);
    RETERRIF(!pDep->isKindOf(AcDbAssocGeomDependency::desc()), E_UNEXPECTED);
    const auto* pGeomDep = AcDbAssocGeomDependency::cast(pDep.get());

    const kvsWorkID objectId = gIdsManager.getKvsIdByAcadId(pDep->dependentOnObject(), true);
    AcArray<AcDbFullSubentPath> ctrGeomPaths;
    pGeom->getFullSubentPaths(ctrGeomPaths);
    const int nCtrGeomPaths = ctrGeomPaths.length();
    kvsComplexWorkID kvFullObjId;
    LOGERRIF(0 == nCtrGeomPaths, E_FAIL);
    LOGWARNIF(nCtrGeomPaths >= 2, E_NOTIMPL);
    if (nCtrGeomPaths > 0) {
      LOGERRIF(!gIdsManager.convertAcadToKvs(ctrGeomPaths[0], kvFullObjId), E_FAIL);
    }
    kvFullObjId.setSubentId(KvSubentIdData());
    if (kvFullObjId.isNull()) kvFullObjId = kvsComplexWorkID(objectId);
    info->idObject[i] = kvFullObjId;

    if (pGeomDep->persistentSubentId()) {
      AcArray<AcDbSubentId> subentIds;
      pGeomDep->getTransientSubentIds(subentIds);
      if (subentIds.isEmpty()) {
        index = 0;
      } else if (subentIds[0].type() == AcDb::kEdgeSubentType) {
        index = static_cast<std::int32_t>(subentIds[0].index()) - 1;
        info->idxPolylineSegment[i] = index;
      }
      info->idSubentObject[i] = Kvs2dConstraintInfo::makeSubentId(
          info->idObject[i].getTargetId(), subType == 0 ? kKvSubentEdge : kKvSubentPoint,
          static_cast<SubType>(subType == 0 ? Kvs2dConstraintInfo::kSubEdge : subType), index < 0 ? 0 : index);
    }
    if (const auto* pPoint = AcConstrainedPoint::cast(pCtrGeom)) info->ptRefOnObj[i] = ac2kv(planeToWorld * pPoint->point());
  }

  if (const auto* pExplicit = AcExplicitConstraint::cast(pGC.get())) {
    {
      const AcDbObjectId dimDepId = pExplicit->dimDependencyId();
      OpenedObjPtr<AcDbAssocDependency> pDimDep;
      KVS_GUARDED_OPEN_AS(pDimDep, "pDimDep = openObject(dimDepId)", {
        OpenedObjPtr<AcDbObject> pObj = openObject(dimDepId);
        pDimDep = AcDbAssocDependency::cast(pObj.get());
      });
      if (pDimDep) {
        const AcDbObjectId dimId = pDimDep->dependentOnObject();
        info->idDimension = gIdsManager.getKvsIdByAcadId(dimId, true);
        OpenedObjPtr<AcDbDimension> pDim;
        KVS_GUARDED_OPEN_AS(pDim, "pDim = openObject(dimId)", {
          OpenedObjPtr<AcDbObject> pObj = openObject(dimId);
          pDim = AcDbDimension::cast(pObj.get());
        });
        if (pDim) info->ptDimPos = ac2kv(pDim->textPosition());
      }
    }
    {
      const AcDbObjectId varDepId = pExplicit->valueDependencyId();
      OpenedObjPtr<AcDbAssocDependency> pVarDep;
      KVS_GUARDED_OPEN_AS(pVarDep, "pVarDep = openObject(varDepId)", {
        OpenedObjPtr<AcDbObject> pObj = openObject(varDepId);
        pVarDep = AcDbAssocDependency::cast(pObj.get());
      });
      if (pVarDep) {
        const AcDbObjectId varId = pVarDep->dependentOnObject();
        info->idVariable = gIdsManager.getKvsIdByAcadId(varId, true);
        OpenedObjPtr<AcDbAssocVariable> pVar;
        KVS_GUARDED_OPEN_AS(pVar, "pVar = openObject(varId)", {
          OpenedObjPtr<AcDbObject> pObj = openObject(varId);
          pVar = AcDbAssocVariable::cast(pObj.get());
        });
        if (pVar) {
          evalVariantToDouble(pVar->value(), info->param);
          info->strVarName = pVar->name();
          info->strVarExpr = pVar->expression();
        }
      }
    }

    if (const auto* pDistance = AcDistanceConstraint::cast(pExplicit)) {
      if (pDistance->directionType() == AcDistanceConstraint::kNotDirected) {
        info->type = KVS_2DC_ALIGNED_DISTANCE;
      } else if (pDistance->directionType() == AcDistanceConstraint::kFixedDirection) {
        const AcGeVector3d direction = pDistance->direction().normal();
        const double tol = AcGeContext::gTol.equalPoint();
        if (std::fabs(direction.x) > tol && std::fabs(direction.y) < tol) {
          info->type = KVS_2DC_HORIZONTAL_DISTANCE;
        } else if (std::fabs(direction.y) > tol && std::fabs(direction.x) < tol) {
          info->type = KVS_2DC_VERTICAL_DISTANCE;
        } else {
          RETERR(E_FAIL);
        }
      } else {
        RETERR(E_FAIL);
      }
    } else if (const auto* pRadius = AcRadiusDiameterConstraint::cast(pExplicit)) {
      if (pRadius->constrType() == AcRadiusDiameterConstraint::kCircleRadius) {
        info->type = KVS_2DC_RADIUS;
      } else if (pRadius->constrType() == AcRadiusDiameterConstraint::kCircleDiameter) {
        info->type = KVS_2DC_DIAMETER;
      } else {
        RETERR(E_FAIL);
      }
    } else if (const auto* pAngle = AcAngleConstraint::cast(pExplicit)) {
      info->type = KVS_2DC_ANGLE;
      info->sectorType = pAngle->sectorType();
      info->param /= kDegreesPerRadian;
    } else {
      RETERR(E_FAIL);
    }
    return S_OK;
  }

  info->type = GeometricKind(pGC.get());
  if (info->type == 0) {
    RETERR(E_FAIL);
  }
  return S_OK;
}
