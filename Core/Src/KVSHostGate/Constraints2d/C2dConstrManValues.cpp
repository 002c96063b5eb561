// The 2D constraints manager's values and plane: the value and variable of a dimensional constraint,
// the group's plane, and the group's transformation.
#include "Constraints2d/C2dConstrMan.h"

#include "Constraints2d/ConstraintHelpers.h"
#include "Constraints2d/ConstraintVariables.h"
#include "Managers/IdLinkMap.h"

#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

// The number is not read from the constraint itself: its value dependency leads to a variable, and
// the variable's value is converted to double. Once the pointer check has passed, *value is 0.0 on
// the failure returns below.
HRESULT C2dConstrMan::getConstraintValue(const kvsWorkID& idConstraint, double* value) {
  RETERRIF(!value, E_POINTER);
  *value = 0.0;
  ERRRET2(init(m_Id4Init));
  // The helper gives a null id for a constraint that is not an explicit one, so asking a purely
  // geometric constraint for its value ends in E_FAIL.
  const AcDbObjectId idVar = _s_util_getDimConstraintVariableId(idConstraint);
  RETERRIF(idVar.isNull(), E_FAIL);
  KvsStringW strVarName, strVarExpr;
  AcDbEvalVariant variant;
  AcDbEvalVariant* pVal = &variant;
  ERRRET2(_s_util_getVariableValue(idVar, strVarName, *pVal, strVarExpr));
  // A variable may hold something other than a number, such as text; that is told apart from a
  // missing variable by E_NOTIMPL, and *value stays 0.0.
  if (!isNumericEvalType(pVal->getType())) return E_NOTIMPL;
  evalVariantToDouble(*pVal, *value);
  return S_OK;
}

// Writes to the variable behind the constraint, found by the same helper that getConstraintValue
// uses, so both work on one variable. Anything else that refers to that variable sees the new
// value too.
HRESULT C2dConstrMan::setConstraintValue(const kvsWorkID& idConstraint, double value) {
  ERRRET2(init(m_Id4Init));
  const AcDbObjectId idVar = _s_util_getDimConstraintVariableId(idConstraint);
  RETERRIF(idVar.isNull(), E_FAIL);
  return setVariableValue(idVar, value);
}

// Only tests m_bInitialized, where the value methods above call init themselves: before
// initialisation the answer is the null id, the same as for a constraint without a variable.
kvsWorkID C2dConstrMan::getConstraintVariableId(const kvsWorkID& idConstraint) {
  if (!m_bInitialized) return s_nullId;
  const AcDbObjectId idVar = _s_util_getDimConstraintVariableId(idConstraint);
  if (idVar.isNull()) return s_nullId;
  return gIdsManager.getKvsIdByAcadId(idVar, true);
}

// The caller's plane is written only after the group has been opened, so it keeps its old contents
// on failure.
HRESULT C2dConstrMan::getPlane(KvGePlane& plane) {
  ERRRET2(init(m_Id4Init));
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCGrp;
  KVS_GUARDED_OPEN_AS(pCGrp, "pCGrp = openObject(mAcScopeId)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(mAcScopeId);
    pCGrp = AcDbAssoc2dConstraintGroup::cast(pObj.get());
  });
  if (pCGrp.isNull()) return E_FAIL;
  AcGePoint3d origin;
  AcGeVector3d xAxis, yAxis;
  // The plane crosses from host to platform types as an origin and two axes, each converted on its
  // own; the order origin, x, y has to match on both sides, since swapped axes would turn the
  // normal round.
  pCGrp->getWorkPlane().getCoordSystem(origin, xAxis, yAxis);
  plane.set(ac2kv(origin), ac2kv(xAxis), ac2kv(yAxis));
  return S_OK;
}

HRESULT C2dConstrMan::setPlane(const KvGePlane& /*plane: not applied*/) {
  ERRRET2(init(m_Id4Init));
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCGrp;
  KVS_GUARDED_OPEN_AS(pCGrp, "pCGrp = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite))", {
    OpenedObjPtr<AcDbObject> pObj = openObject(mAcScopeId, AcDb::kForWrite);
    pCGrp = AcDbAssoc2dConstraintGroup::cast(pObj.get());
  });
  if (pCGrp.isNull()) return E_FAIL;
  return E_NOTIMPL;
}

// An identity transformation, judged within tolerance, returns S_FALSE before the manager is
// initialised or the group opened for writing, so a move by nothing leaves the drawing untouched.
HRESULT C2dConstrMan::transformBy(const KvGeMatrix3d& transform) {
  // The tolerance of the 3D site is preferred; the library's global one serves when there is no
  // site.
  const KvGeTol tol = gp3dSite ? gp3dSite->GetTolerance() : KvGeContext::gTol;
  if (transform.isIdentity(tol)) return S_FALSE;
  ERRRET2(init(m_Id4Init));
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCGrp;
  KVS_GUARDED_OPEN_AS(pCGrp, "pCGrp = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite))", {
    OpenedObjPtr<AcDbObject> pObj = openObject(mAcScopeId, AcDb::kForWrite);
    pCGrp = AcDbAssoc2dConstraintGroup::cast(pObj.get());
  });
  if (pCGrp.isNull()) return E_FAIL;
  const KvGeMatrix3d& tfm = transform;
  Acad::ErrorStatus es = Acad::eOk;
  // Host exceptions are reported and turned into E_FAIL here, so they do not pass through the
  // HRESULT interface. A refusal by status code, without an exception, is handled after the block.
  try {
    es = pCGrp->transformActionBy(kv2ac(tfm));
  } catch (...) {
    kvs::gate::constraints::ReportOpenException("es = pCGrp->transformActionBy((AcGeMatrix3d&)tfm)", __FILE__,
                                                __LINE__);
    return E_FAIL;
  }
  // A refused transformation is a failure, not a success.
  RETERRIF(es != Acad::eOk, E_FAIL);
  return S_OK;
}
