// The 2D constraints manager: constrained geometry and geometric constraints added to its group, and
// the taking back of what a failed creation made.
#include "Constraints2d/C2dConstrMan.h"

#include <KvsDebug.h>

#include <algorithm>

namespace {

constexpr Acad::ErrorStatus eOk = Acad::eOk;

// The node a creation made for an added path: a curve's implicit point stands for its curve, which
// was made with it.
AcGraphNode::Id MadeNode(const AcConstrainedGeometry* geometry) {
  if (const auto* point = AcConstrainedImplicitPoint::cast(geometry)) return point->constrainedCurveId();
  return geometry ? geometry->nodeId() : AcGraphNode::kNullId;
}

// The dimension behind a dimensional constraint's dimension dependency; null without one.
AcDbObjectId DimensionOf(const AcExplicitConstraint* pExplicit) {
  const AcDbObjectId dimDepId = pExplicit->dimDependencyId();
  if (dimDepId.isNull()) return AcDbObjectId();
  OpenedObjPtr<AcDbAssocDependency> pDimDep;
  KVS_GUARDED_OPEN_AS(pDimDep, "pDimDep = openObject(dimDepId)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(dimDepId);
    pDimDep = AcDbAssocDependency::cast(pObj.get());
  });
  return pDimDep ? pDimDep->dependentOnObject() : AcDbObjectId();
}

}  // namespace

HRESULT C2dConstrMan::_addConstrainedGeometry(const AcArray<AcDbFullSubentPath>& geoms4Add,
                                              AcArray<AcConstrainedGeometry*>& pConsGeoms) {
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCGrp;
  KVS_GUARDED_OPEN(pCGrp, pCGrp = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite)));
  RETERRIF(pCGrp.isNull(), E_FAIL);
  return _addConstrainedGeometry(pCGrp, geoms4Add, pConsGeoms);
}

HRESULT C2dConstrMan::_addConstrainedGeometry(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCGrp,
                                              const AcArray<AcDbFullSubentPath>& geoms4Add,
                                              AcArray<AcConstrainedGeometry*>& pConsGeoms) {
  RETERRIF(pCGrp.isNull(), E_FAIL);
  for (int i = 0; i < geoms4Add.length(); ++i) {
    AcConstrainedGeometry* pConsGeom = nullptr;
    const Acad::ErrorStatus es = pCGrp->addConstrainedGeometry(geoms4Add[i], pConsGeom);
    if (es != eOk && es != Acad::eAlreadyInGroup) return E_FAIL;
    pConsGeoms.append(pConsGeom);
    // Only what this call made is the creation's to take back.
    if (const AcGraphNode::Id made = MadeNode(pConsGeom);
        es == eOk && made != AcGraphNode::kNullId &&
        std::find(m_createdNodes.begin(), m_createdNodes.end(), made) == m_createdNodes.end())
      m_createdNodes.push_back(made);
  }
  return S_OK;
}

HRESULT C2dConstrMan::_addGeomConstraint(AcGeomConstraint::GeomConstraintType kind,
                                         const AcArray<AcDbFullSubentPath>& geoms4Ctr, ConstrOut& pConstr) {
  pConstr = nullptr;
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCGrp;
  KVS_GUARDED_OPEN(pCGrp, pCGrp = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite)));
  RETERRIF(pCGrp.isNull(), E_FAIL);
  const AcDbObjectId netId = pCGrp->owningNetwork();
  OpenedObjPtr<AcDbAssocNetwork> pNet;
  KVS_GUARDED_OPEN(pNet, pNet = AcDbAssocNetwork::cast(openObject(netId, AcDb::kForWrite)));
  if (pNet.isNull()) return E_FAIL;
  AcGeomConstraint* pNewConstraint = nullptr;
  if (pCGrp->addGeometricalConstraint(kind, geoms4Ctr, &pNewConstraint, nullptr) != eOk) return E_FAIL;
  pConstr = pNewConstraint;
  return S_OK;
}

HRESULT C2dConstrMan::removeCreatedGeometry() {
  if (m_createdNodes.empty()) return S_OK;
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCGrp;
  KVS_GUARDED_OPEN(pCGrp, pCGrp = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite)));
  RETERRIF(pCGrp.isNull(), E_FAIL);
  return removeCreatedGeometry(pCGrp);
}

HRESULT C2dConstrMan::removeCreatedGeometry(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCGrp) {
  if (m_createdNodes.empty()) return S_OK;
  RETERRIF(pCGrp.isNull(), E_FAIL);
  HRESULT hr = S_OK;
  // Newest first.
  for (auto it = m_createdNodes.rbegin(); it != m_createdNodes.rend(); ++it) {
    auto* geometry = AcConstrainedGeometry::cast(pCGrp->getGroupNodePtr(*it));
    if (!geometry) continue;
    LOGERRIF_OPER(pCGrp->deleteConstrainedGeometry(geometry) != eOk, E_FAIL);
  }
  m_createdNodes.clear();
  return hr;
}

HRESULT C2dConstrMan::undoCreation(const AcDbObjectId& odidDimVar) {
  HRESULT hr = S_OK;
  if (m_createdConstraint != AcGraphNode::kNullId) {
    AcDbObjectId dimId;
    {
      OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCGrp;
      KVS_GUARDED_OPEN(pCGrp, pCGrp = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite)));
      LOGERRIF_OPER(pCGrp.isNull(), E_FAIL);
      if (pCGrp) {
        auto* constraint = AcGeomConstraint::cast(pCGrp->getGroupNodePtr(m_createdConstraint));
        if (const auto* pExplicit = AcExplicitConstraint::cast(constraint)) dimId = DimensionOf(pExplicit);
        LOGERRIF_OPER(constraint && pCGrp->deleteConstraint(constraint) != eOk, E_FAIL);
      }
    }
    // The host erases a dependency's dimension only under its session-wide setting: the dimension the
    // creation made goes here whatever that setting says.
    if (!dimId.isNull() && !dimId.isErased()) {
      OpenedObjPtr<AcDbObject> pDim;
      KVS_GUARDED_OPEN(pDim, pDim = openObject(dimId, AcDb::kForWrite));
      LOGERRIF_OPER(pDim.isNull() || pDim->erase() != eOk, E_FAIL);
    }
    if (!odidDimVar.isNull()) {
      OpenedObjPtr<AcDbObject> pVar;
      KVS_GUARDED_OPEN(pVar, pVar = openObject(odidDimVar, AcDb::kForWrite));
      LOGERRIF_OPER(pVar && pVar->erase() != eOk, E_FAIL);
    }
    m_createdConstraint = AcGraphNode::kNullId;
  }
  if (FAILED(removeCreatedGeometry())) hr = E_FAIL;
  return hr;
}
