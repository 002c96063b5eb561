// The 2D constraints manager: deleting a constraint, and the end of the manager's life.
#include "Constraints2d/C2dConstrMan.h"

#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>

C2dConstrMan::~C2dConstrMan() {
  // A document-scoped group that stayed empty goes with its manager; a sketch's group stays.
  try {
    if (m_bInitialized && !mAcScopeId.isNull() && m_idSketch.isNull()) {
      OpenedObjPtr<AcDbAssoc2dConstraintGroup> pGroup;
      {
        OpenedObjPtr<AcDbObject> pObj = openObject(mAcScopeId);
        pGroup = AcDbAssoc2dConstraintGroup::cast(pObj.get());
      }
      AcArray<AcGeomConstraint*> constraints;
      if (pGroup && pGroup->getConstraints(constraints) == Acad::eOk && constraints.length() == 0 &&
          pGroup->upgradeOpen() == Acad::eOk)
        pGroup->erase();
    }
  } catch (...) {
    // The manager goes whatever its group does.
  }
  if (!gOpenedObjCounts.IsEmpty()) ReportWarning(KVS_NO_CODE, u"failed ~C2dConstrMan", __FILE__, __LINE__);
  m_bInitialized = false;
}

HRESULT C2dConstrMan::deleteConstraint(const kvsWorkID& idConstraint) {
  constexpr Acad::ErrorStatus eOk = Acad::eOk;
  ERRRET2(init(m_Id4Init));
  OpenedObjPtr<AcGeomConstraint> pConstr;
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pGroup;
  findConstraint(idConstraint, pConstr, &pGroup);
  if (!pConstr || !pGroup) return E_FAIL;
  pGroup->upgradeOpen();
  if (!pGroup->isWriteEnabled()) return E_ACCESSDENIED;
  if (gp3dSite) gp3dSite->SetConstraintVisibility(idConstraint, false);
  // The group frees the constraint: the holder lets go of it untouched.
  const Acad::ErrorStatus odDelRes = pGroup->deleteConstraint(pConstr.detach());
  RETERRIF(odDelRes != eOk, E_FAIL);
  return S_OK;
}
