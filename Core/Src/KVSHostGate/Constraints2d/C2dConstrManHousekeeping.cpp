// The 2D constraints manager's transfer and housekeeping: constraints taken over from another scope,
// empty groups of a sub-document erased, and the bound group erased.
#include "Constraints2d/C2dConstrMan.h"

#include "Constraints2d/ConstraintGeomLog.h"
#include "Constraints2d/ConstraintGroupLookup.h"
#include "Constraints2d/ConstraintHelpers.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"

#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

namespace {

// The manager of another scope from the native gate, released on every path.
struct ManagerRef {
  IKvs2dConstraintsManager* pointer = nullptr;
  ManagerRef() = default;
  ManagerRef(const ManagerRef&) = delete;
  ManagerRef& operator=(const ManagerRef&) = delete;
  ~ManagerRef() {
    if (pointer) pointer->Release();
  }
};

}  // namespace

HRESULT C2dConstrMan::transferConstraints(const kvsWorkID& idScopeFrom, const kvsWorkIDArray& objectIds,
                                          const KvGePlane* plane) {
  if (objectIds.GetSize() == 0) return S_FALSE;
  KVS_RETERRIF_AS(idScopeFrom.isNull(), E_INVALIDARG, "idScopeFrom.IsNull()");
  if (idScopeFrom == m_Id4Init) return S_FALSE;

  ManagerRef from;
  if (gpKvNativeGate) from.pointer = gpKvNativeGate->Get2dConstraintsManager(idScopeFrom, plane);
  IKvs2dConstraintsManager* pCMFrom = from.pointer;
  RETERRIF(!pCMFrom, E_FAIL);
  auto* pFrom = dynamic_cast<C2dConstrMan*>(pCMFrom);
  if (!pFrom) return E_FAIL;

  // Both groups open for write while the constraints are sorted out.
  const AcDbObjectId fromScopeId = pFrom->groupHostId();
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pFromGroup;
  KVS_GUARDED_OPEN_AS(pFromGroup, "pFromGroup = AcDbAssoc2dConstraintGroup::cast(openObject(fromScopeId, AcDb::kForWrite))",
                      {
                        OpenedObjPtr<AcDbObject> pObj = openObject(fromScopeId, AcDb::kForWrite);
                        pFromGroup = AcDbAssoc2dConstraintGroup::cast(pObj.get());
                      });
  if (pFromGroup.isNull()) return E_FAIL;
  if (!m_bInitialized) init(m_Id4Init, true);
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pThisGroup;
  KVS_GUARDED_OPEN_AS(pThisGroup, "pThisGroup = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite))",
                      {
                        OpenedObjPtr<AcDbObject> pObj = openObject(mAcScopeId, AcDb::kForWrite);
                        pThisGroup = AcDbAssoc2dConstraintGroup::cast(pObj.get());
                      });
  RETERRIF(pThisGroup.isNull(), E_FAIL);

  // The source lists its constraints itself: its group opens for read beside our write holder, so the
  // holder lets go first and the group is opened again for the deletions.
  pFromGroup = nullptr;
  KvsHashsetEx<kvsComplexWorkID> objects;
  for (std::int64_t i = 0; i < objectIds.GetSize(); ++i) objects.Add(kvsComplexWorkID(objectIds[i]));
  kvsWorkIDArray whole, partial;
  pCMFrom->getObjectsConstraints(objects, whole, &partial, false);

  HRESULT hr = S_OK;
  if (whole.GetSize() > 0) {
    // Moving a constraint between groups is not done: reported, and the result is a failure.
    const bool fCtrTransferred = reportNotImplemented(whole);
    LOGERRIF(!fCtrTransferred, E_FAIL);
    if (!fCtrTransferred) hr = E_FAIL;
  }
  // Constraints partly on the objects would span two scopes once the objects move: they go.
  for (std::int64_t i = 0; i < partial.GetSize(); ++i) pCMFrom->deleteConstraint(partial[i]);
  return hr;
}

HRESULT C2dConstrMan::purgeEmptyGroups() {
  if (getDocumentId().isNull()) return E_FAIL;
  const IKvDocumentPtr document = gKvDocManager.GetDocumentById(getDocumentId());
  CKvDocument* pDoc = document ? AsDocument(document) : nullptr;
  if (!pDoc || !pDoc->isSub()) return E_FAIL;
  const AcDbObjectId networkId =
      AcDbAssocNetwork::getInstanceFromObject(pDoc->tableRecordId(), false, true, u"");
  if (networkId.isNull()) return S_FALSE;

  OpenedObjPtr<AcDbAssocNetwork> pNetwork;
  KVS_GUARDED_OPEN_AS(pNetwork, "pNetwork = openObject(networkId)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(networkId);
    pNetwork = AcDbAssocNetwork::cast(pObj.get());
  });
  if (pNetwork.isNull()) return E_FAIL;
  const AcDbObjectIdArray actions = pNetwork->getActions();
  for (int i = 0; i < actions.length(); ++i) {
    if (actions[i].isNull()) continue;
    OpenedObjPtr<AcDbAssoc2dConstraintGroup> pConstGrp;
    {
      OpenedObjPtr<AcDbObject> pObj = openObject(actions[i]);
      pConstGrp = AcDbAssoc2dConstraintGroup::cast(pObj.get());
    }
    if (pConstGrp.isNull() || _s_util_getGroupScopeObject(pConstGrp.get())) continue;
    AcArray<AcGeomConstraint*> constraints;
    pConstGrp->getConstraints(constraints);
    if (!constraints.isEmpty()) continue;
    try {
      if (pConstGrp->upgradeOpen() == Acad::eOk) pConstGrp->erase();
    } catch (...) {
      kvs::gate::constraints::ReportOpenException("pConstGrp->erase()", __FILE__, __LINE__);
    }
  }
  return S_OK;
}

HRESULT C2dConstrMan::eraseGroup() {
  if (mAcScopeId.isNull()) return S_FALSE;
  bool failed = false;
  {
    OpenedObjPtr<AcDbAssoc2dConstraintGroup> pG;
    try {
      OpenedObjPtr<AcDbObject> pObj = openObject(mAcScopeId, AcDb::kForWrite);
      pG = AcDbAssoc2dConstraintGroup::cast(pObj.get());
    } catch (...) {
      kvs::gate::constraints::ReportOpenException(
          "pG = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite))", __FILE__, __LINE__);
      failed = true;
    }
    if (pG) {
      try {
        pG->erase();
      } catch (...) {
        kvs::gate::constraints::ReportOpenException("pG->erase()", __FILE__, __LINE__);
        failed = true;
      }
    }
  }
  mAcScopeId.setNull();
  return failed ? E_FAIL : S_OK;
}
