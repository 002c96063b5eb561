// The 2D constraints manager's steps for the variables of dimensional constraints: the new variable in
// the manager's network, the dimension dependency, and the variable of an existing constraint.
#include "Constraints2d/C2dConstrMan.h"

#include "Constraints2d/ConstraintVariables.h"

#include <Host/AcDbDimensions.h>
#include <KvTyp/KvTypValues.h>
#include <KvsDebug.h>

#include <string>

// The host SDK's text names, kept so that logged expressions read as the calls stand.
#ifndef _T
#define _T(text) u##text
#endif

namespace {

constexpr Acad::ErrorStatus eOk = Acad::eOk;

// Erases a new variable on the way out unless its creation completed.
struct EraseUnfinished {
  OpenedObjPtr<AcDbAssocVariable>& pAssocVar;
  bool finished = false;
  ~EraseUnfinished() {
    if (!finished && pAssocVar && !pAssocVar->objectId().isNull()) pAssocVar->erase();
  }
};

}  // namespace

HRESULT C2dConstrMan::_addNewVariableToAssocNetwork(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& /*pCGrp*/,
                                                    double value, const KvsStringW& strName,
                                                    const KvsStringW& strExpression, AcDbObjectId& variableId) {
  variableId.setNull();
  OpenedObjPtr<AcDbAssocNetwork> pNetwork;
  KVS_GUARDED_OPEN_AS(pNetwork, "pNetwork = openObject(mAcTopNetId, AcDb::kForWrite)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(mAcTopNetId, AcDb::kForWrite);
    pNetwork = AcDbAssocNetwork::cast(pObj.get());
  });
  RETERRIF(pNetwork.isNull(), E_FAIL);

  OpenedObjPtr<AcDbAssocVariable> pAssocVar;
  pAssocVar.attach(new AcDbAssocVariable);
  AcDbObjectId varId;
  if (pNetwork->database()->addAcDbObject(varId, pAssocVar.get()) != eOk) varId.setNull();
  RETERRIF(varId.isNull(), E_FAIL);  // the holder deletes the variable it still owns
  // From here a failure erases the variable: a failed creation leaves nothing in the drawing.
  EraseUnfinished unfinished{pAssocVar};
  RETERRIF(eOk != pNetwork->addAction(varId, true), E_FAIL);
  Acad::ErrorStatus es = eOk;
  RETERRIF((es = pAssocVar->setName(strName, true), es != eOk), E_FAIL);
  RETERRIF((es = pAssocVar->setValue(AcDbEvalVariant(value == Kvs2dConstraintInfo::kParamUnset ? 1.0 : value)),
            es != eOk),
           E_FAIL);
  (void)pAssocVar->setEvaluatorId(_T(""));  // the empty evaluator: a constant
  std::u16string dummyErrMsg;
  RETERRIF((es = pAssocVar->setExpression(strExpression, _T(""), true, true, dummyErrMsg, false), es != eOk), E_FAIL);
  AcDbEvalVariant evaluated;
  AcDbEvalVariant* evaluatedExpressionValue = &evaluated;
  RETERRIF((es = pAssocVar->evaluateExpression(*evaluatedExpressionValue), es != eOk), E_FAIL);
  RETERRIF((es = pAssocVar->setValue(*evaluatedExpressionValue), es != eOk), E_FAIL);
  unfinished.finished = true;
  variableId = varId;
  return S_OK;
}

HRESULT C2dConstrMan::_util_processDimDependency(AcDbObjectIdArray& cleanupObjectIds, AcDbObjectId& dimId,
                                                 AcDbObjectId& dimDepId) {
  dimDepId.setNull();
  if (m_bKeepDimension) {
    AcDbObjectId bodyId;
    const Acad::ErrorStatus es = AcDbAssocDimDependencyBody::createAndPostToDatabase(dimId, dimDepId, bodyId);
    RETERRIF(es != eOk, E_FAIL);
    cleanupObjectIds.append(dimDepId);
    OpenedObjPtr<AcDbAssocDependency> pDimDep;
    KVS_GUARDED_OPEN_AS(pDimDep, "pDimDep = openObject(dimDepId, AcDb::kForWrite)", {
      OpenedObjPtr<AcDbObject> pObj = openObject(dimDepId, AcDb::kForWrite);
      pDimDep = AcDbAssocDependency::cast(pObj.get());
    });
    if (pDimDep) pDimDep->setIsReadDependency(false);
    return S_OK;
  }
  {
    OpenedObjPtr<AcDbDimension> pDim;
    KVS_GUARDED_OPEN_AS(pDim, "pDim = openObject(dimId, AcDb::kForWrite)", {
      OpenedObjPtr<AcDbObject> pObj = openObject(dimId, AcDb::kForWrite);
      pDim = pObj;
    });
    if (pDim) pDim->erase();
  }
  for (int i = cleanupObjectIds.length() - 1; i >= 0; --i)
    if (cleanupObjectIds[i] == dimId) cleanupObjectIds.removeAt(i);
  dimId.setNull();
  return S_OK;
}

AcDbObjectId C2dConstrMan::_s_util_getDimConstraintVariableId(const kvsWorkID& idConstraint) {
  const AcDbObjectId kNull;
  OpenedObjPtr<AcGeomConstraint> pGC;
  findConstraint(idConstraint, pGC);
  RETERRIF3(pGC.isNull(), E_FAIL, kNull);
  RETERRIF3(!pGC->isKindOf(AcExplicitConstraint::desc()), E_FAIL, kNull);
  const AcDbObjectId idValDep = AcExplicitConstraint::cast(pGC.get())->valueDependencyId();
  RETERRIF3(idValDep.isNull(), E_FAIL, kNull);
  OpenedObjPtr<AcDbAssocValueDependency> pAVD;
  KVS_GUARDED_OPEN_AS(pAVD, "pAVD = openObject(idValDep)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(idValDep);
    pAVD = AcDbAssocValueDependency::cast(pObj.get());
  });
  RETERRIF3(pAVD.isNull(), E_FAIL, kNull);
  return pAVD->dependentOnObject();
}
