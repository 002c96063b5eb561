// The 2D constraints manager: construction, the binding to a constraint group, and the constraint ids.
#include "Constraints2d/C2dConstrMan.h"

#include "Constraints2d/C2dCreationSteps.h"
#include "Constraints2d/ConstraintGroupLookup.h"
#include "Documents/CKvDocument.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OwnerLookups.h"

#include <Host/AcGePlane.h>
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

// The host SDK's text macro, kept so that logged expressions read as the calls stand.
#ifndef _T
#define _T(text) u##text
#endif

using IKvDbObjectPtr = MComQIPtr<IKvDbObject, &IID_IKvDbObject>;

namespace {

const AcDbObjectId kNullHostId;

// The group that the first of the object's dependents leads to: a dependency of the group, whose
// owner is the group. The null id when none does.
kvsWorkID GroupOfDependents(IKvDbObject* pDbObj) {
  kvsWorkID groupId;
  kvsWorkIDArray dependents;
  if (FAILED(pDbObj->GetDependentIds(dependents))) return groupId;
  for (std::int64_t i = 0; i < dependents.GetSize(); ++i) {
    AcDbObjectId odidDep;
    if (!gIdsManager.LookupByKvsId(dependents[i], odidDep) || odidDep.isNull()) continue;
    OpenedObjPtr<AcDbObject> pDepObj;
    KVS_GUARDED_OPEN_AS(pDepObj, "pDep = openObject(odidDep)", pDepObj = openObject(odidDep));
    const AcDbAssocDependency* pDep = AcDbAssocDependency::cast(pDepObj.get());
    if (!pDep) continue;
    // The owner's id is copied before the dependency is let go, since pDep points into the object
    // that pDepObj holds. Only then is the owner opened.
    const AcDbObjectId ownerId = pDep->ownerId();
    pDepObj = nullptr;
    OpenedObjPtr<AcDbObject> pOwner;
    KVS_GUARDED_OPEN_AS(pOwner, "pCG2d = openObject(ownerId)", pOwner = openObject(ownerId));
    // A dependency owned by something other than a constraint group is passed over; the first one
    // that fits ends the search.
    if (!AcDbAssoc2dConstraintGroup::cast(pOwner.get())) continue;
    groupId = gIdsManager.getKvsIdByAcadId(ownerId, true);
    break;
  }
  return groupId;
}

// The platform object of an id, with one reference held by the holder; empty when the object manager
// has none.
MComQIPtr<IKvObject, &IID_IKvObject> PlatformObject(const kvsWorkID& id) {
  MComQIPtr<IKvObject, &IID_IKvObject> holder;
  IKvObject* object = nullptr;
  if (gpKvObjManager && gpKvObjManager->GetObjectByID(id, &object) == S_OK && object) {
    holder = object;
    // The holder takes its own reference on assignment, so the one GetObjectByID handed out is
    // given back here.
    object->Release();
  }
  return holder;
}

}  // namespace

const kvsWorkID C2dConstrMan::s_nullId;

C2dConstrMan::C2dConstrMan(const KvGePlane* plane) {
  if (plane) {
    // The plane is copied, so the caller's need not outlive the constructor. Without one,
    // m_bHasPlane stays false and findOrMakeGroup passes null on.
    m_bHasPlane = true;
    m_plane = *plane;
  }
}

// Narrows the scope down to a host group and its network in local variables. m_Id4Init and
// m_idDocument are written on the way, while the group id, the sketch id and m_bInitialized are
// set only at the end, once both lookups have succeeded.
HRESULT C2dConstrMan::init(const kvsWorkID& scopeId, bool create) {
  // 1. A binding whose group still opens stands.
  if (m_bInitialized) {
    {
      OpenedObjPtr<AcDbObject> pNet;
      KVS_GUARDED_OPEN(pNet, pNet = openObject(mAcTopNetId));
      if (!pNet) {
        mAcTopNetId = kNullHostId;
        // A group is not kept without its network, so losing the network drops both ids and forces
        // a new binding.
        mAcScopeId = kNullHostId;
      }
    }
    {
      OpenedObjPtr<AcDbObject> pScope;
      KVS_GUARDED_OPEN(pScope, pScope = openObject(mAcScopeId));
      if (!pScope) mAcScopeId = kNullHostId;
    }
    // A live binding is kept whatever scopeId asks for; the argument counts only when there is no
    // binding or the bound group no longer opens.
    if (!mAcScopeId.isNull()) return S_OK;
    m_bInitialized = false;
  }

  // 2. scopeId may be m_Id4Init itself.
  const kvsWorkID scope = scopeId;
  // Remembered before anything can fail, so that a later call can bind again from the same scope.
  m_Id4Init = scope;
  IKvDocumentPtr pDoc;
  IKvPlanarSketchPtr pPS;
  AcDbObjectId odidScope, odidTopNet;

  if (scope.isNull()) {
    // 3. The current space.
    if (gpKvDocManager) pDoc = gpKvDocManager->GetCurrentSpaceDocument();
    RETWARNIF(!pDoc, E_FAIL);
  } else {
    // 4a. A constraint stands for its group; an object with constraints for the group they lead to.
    kvsWorkID idScope = scope;
    KvSubentId subent;
    if (gpKvSubentIdent && gpKvSubentIdent->getSubentDataByID(idScope, subent) == S_OK) {
      // A constraint id is replaced by the group that owns it. A sub-entity of another type keeps
      // its id and does not go through the search of dependents below.
      if (subent.type == KVS_SUBENT_CONSTRAINT) idScope = subent.owner;
    } else if (IKvDbObjectPtr pDbObj = PlatformObject(idScope)) {
      const kvsWorkID groupId = GroupOfDependents(pDbObj);
      // Without such a group the id stays as it was, and step 4c tries it as a sub-document or
      // sketch.
      if (!groupId.isNull()) idScope = groupId;
    }
    // 4b. A group.
    AcDbObjectId odScopeId_arg;
    bool isGroup = false;
    if (gIdsManager.LookupByKvsId(idScope, odScopeId_arg) && !odScopeId_arg.isNull()) {
      // An erased host object ends the binding here instead of falling through to the platform
      // lookup in 4c.
      RETWARNIF(odScopeId_arg.isErased(), E_FAIL);
      OpenedObjPtr<AcDbObject> pObj;
      KVS_GUARDED_OPEN_AS(pObj, "pCG2d = openObject(odScopeId_arg)", pObj = openObject(odScopeId_arg));
      if (const AcDbAssoc2dConstraintGroup* pCG2d = AcDbAssoc2dConstraintGroup::cast(pObj.get())) {
        isGroup = true;
        // Empty when the group belongs to no sketch; step 5 then finds the document through the
        // network.
        pPS = _s_util_getGroupScopeObject(pCG2d);
        odidScope = odScopeId_arg;
        // With both ids known, step 7 is skipped and nothing is looked up or made.
        odidTopNet = pCG2d->owningNetwork();
      }
    }
    if (!isGroup) {
      // 4c. A sub-document or a planar sketch.
      MComQIPtr<IKvObject, &IID_IKvObject> pScope = PlatformObject(idScope);
      RETERRIF(!pScope, E_INVALIDARG);
      // The assignment asks the object for the document interface and leaves pDoc empty if it has
      // none; the sketch interface is asked for in the same way below.
      pDoc = pScope;
      if (pDoc) {
        // A document named by its id has to be a sub-document; the current space is reached
        // through the null scope instead.
        RETERRIF(!pDoc.p->isSub(), E_INVALIDARG);
      } else {
        pPS = pScope;
        RETERRIF(!pPS, E_INVALIDARG);
      }
    }
  }

  // 5. The document: the sketch's, or the space that owns the network.
  if (pPS) {
    pDoc = nullptr;
    if (IKvDbObjectPtr pDbObj = pPS) pDoc = pDbObj->getDocument();
  }
  m_idDocument.setNull();
  if (pDoc) {
    m_idDocument = pDoc->getWorkID();
  } else if (!odidTopNet.isNull()) {
    OpenedObjPtr<AcDbObject> pNet;
    KVS_GUARDED_OPEN(pNet, pNet = openObject(odidTopNet));
    AcDbObjectId recordId;
    // No document object is at hand here, so the id comes from the table record that contains the
    // network.
    if (pNet && getTableRecordFromObject(recordId, pNet.get())) m_idDocument = gIdsManager.getKvsIdByAcadId(recordId, true);
  }

  // 6.
  const DWORD mode = gpKvObjManager ? gpKvObjManager->GetMode() : 0;

  // 7.
  if (odidScope.isNull() || odidTopNet.isNull()) {
    const HRESULT hr = findOrMakeGroup(pDoc, pPS, mode, create, odidScope, odidTopNet);
    // Stored ahead of the failure test, so a network found or made on the way is remembered even
    // when the group could not be had.
    mAcTopNetId = odidTopNet;
    if (FAILED(hr)) return hr;
  }

  // 8.
  mAcTopNetId = odidTopNet;
  // In mode 64 a group without a network is accepted; in other modes both ids are needed. If
  // create is false, a missing one is the quiet answer S_FALSE, not an error.
  if (odidScope.isNull() || mode != KVS_2DC_SKETCH_MODE) {
    if (odidScope.isNull() || odidTopNet.isNull()) {
      if (!create) return S_FALSE;
      RETERRIF(odidScope.isNull() || odidTopNet.isNull(), E_FAIL);
    }
  }

  // 9.
  if (odidScope == mAcScopeId) return S_FALSE;
  mAcScopeId = odidScope;
  m_idSketch = pPS ? pPS->getWorkID() : s_nullId;
  m_bInitialized = true;
  return S_OK;
}

// Takes one of three ways: a document's group through the lookup helper, a new group for a sketch
// that names none, or the group the sketch already names. S_OK does not promise that both ids are
// set; init's step 8 checks them.
HRESULT C2dConstrMan::findOrMakeGroup(IKvDocument* pDoc, IKvPlanarSketch* pPS, DWORD mode, bool create,
                                      AcDbObjectId& odidScope, AcDbObjectId& odidTopNet) {
  CKvDocument* pCDoc = pDoc ? AsDocument(pDoc) : nullptr;
  // Only a sketch in mode 64 may go on without a gate document; the other cases need its table
  // record.
  if (!pPS || mode != KVS_2DC_SKETCH_MODE) {
    RETERRIF(!pCDoc, E_FAIL);
  }
  if (!pPS) {
    // odidScope may come back null when create is false, and init turns that into S_FALSE.
    odidScope = _s_util_findOrCreateConstraintGroup(pCDoc->m_idTableRecord, create, pDoc, &odidTopNet,
                                                    m_bHasPlane ? &m_plane : nullptr);
    return S_OK;
  }
  kvsWorkID idCG;
  pPS->getGroupId(idCG);
  if (idCG.isNull()) {
    // Without a gate document (mode 64) there is no space record to make the group in.
    RETERRIF(!pCDoc, E_FAIL);
    return makeSketchGroup(pPS, pCDoc->m_idTableRecord, odidScope, odidTopNet);
  }
  // A group id the sketch names but the host does not know is a failure; no replacement group is
  // made.
  RETERRIF(!gIdsManager.LookupByKvsId(idCG, odidScope), E_FAIL);
  OpenedObjPtr<AcDbObject> pCG2d;
  KVS_GUARDED_OPEN(pCG2d, pCG2d = openObject(odidScope));
  // If the object does not open or is no constraint group, odidTopNet stays null and init decides
  // by the mode.
  if (const AcDbAssoc2dConstraintGroup* group = AcDbAssoc2dConstraintGroup::cast(pCG2d.get()))
    odidTopNet = group->owningNetwork();
  return S_OK;
}

// The order matters: the network first, then the group in the database, then its entry in the
// network, and last the links between sketch and group. A failure therefore leaves the sketch
// without a group id and odidScope unset.
HRESULT C2dConstrMan::makeSketchGroup(IKvPlanarSketch* pPS, const AcDbObjectId& recordId, AcDbObjectId& odidScope,
                                      AcDbObjectId& odidTopNet) {
  constexpr Acad::ErrorStatus kSuccess = Acad::eOk;
  // Makes the record's network if it has none yet, so a null id here is a real failure.
  odidTopNet = AcDbAssocNetwork::getInstanceFromObject(recordId, true, true, u"");
  RETERRIF(odidTopNet.isNull(), E_FAIL);
  OpenedObjPtr<AcDbAssocNetwork> pTopNet;
  KVS_GUARDED_OPEN_AS(pTopNet, "pTopNet = AcDbAssocNetwork::cast(openObject(odidTopNet, AcDb::kForWrite))", {
    OpenedObjPtr<AcDbObject> pObj = openObject(odidTopNet, AcDb::kForWrite);
    pTopNet = AcDbAssocNetwork::cast(pObj.get());
  });
  RETERRIF(pTopNet.isNull(), E_FAIL);

  KvGePlane plane;
  pPS->getPlane(plane);
  KvGePoint3d origin;
  KvGeVector3d xAxis, yAxis;
  plane.getCoordSystem(origin, xAxis, yAxis);
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pNewGroup;
  pNewGroup.attach(new AcDbAssoc2dConstraintGroup(AcGePlane(kv2ac(origin), kv2ac(xAxis), kv2ac(yAxis))));
  AcDbObjectId odidCGrp;
  // A failed add clears the id, so the single test below covers both a bad status and a missing
  // id.
  if (pTopNet->database()->addAcDbObject(odidCGrp, pNewGroup.get()) != Acad::eOk) odidCGrp.setNull();
  RETERRIF(odidCGrp.isNull(), E_FAIL);  // the holder deletes the group it still owns
  // From here the group is in the database but not yet an action of the network. The guard covers
  // the gap until addAction has succeeded.
  EraseUnlisted unlisted{pNewGroup};
  const Acad::ErrorStatus es = pTopNet->addAction(odidCGrp, true);
  RETERRIF(es != kSuccess, E_FAIL);
  unlisted.listed = true;

  const kvsWorkID idCG = gIdsManager.getKvsIdByAcadId(odidCGrp, true);
  RETERRIF(idCG.isNull(), E_FAIL);
  // From now on getGroupId answers this group, so the next binding to the sketch finds it instead
  // of making another.
  pPS->setGroupId(idCG);
  odidScope = odidCGrp;
  AcDbObjectId sketchHostId;
  // As a persistent reactor the sketch's host object is notified of changes to the group. A sketch
  // without a host id simply goes without.
  if (gIdsManager.LookupByKvsId(pPS->getWorkID(), sketchHostId) && !sketchHostId.isNull())
    pNewGroup->addPersistentReactor(sketchHostId);
  return S_OK;
}

OpenedObjPtr<AcGeomConstraint> C2dConstrMan::findConstraint(const kvsWorkID& idConstraint,
                                                            OpenedObjPtr<AcGeomConstraint>& pConstr,
                                                            OpenedObjPtr<AcDbAssoc2dConstraintGroup>* pGroup) {
  // Both outputs are emptied first, so the early returns below hand back an empty holder and not
  // one left from an earlier call.
  pConstr = nullptr;
  if (pGroup) *pGroup = nullptr;
  KvSubentId subent;
  if (idConstraint.isNull() || !gpKvSubentIdent || gpKvSubentIdent->getSubentDataByID(idConstraint, subent) != S_OK ||
      subent.type != KVS_SUBENT_CONSTRAINT || subent.owner.isNull())
    return pConstr;
  AcDbObjectId odid;
  if (!gIdsManager.LookupByKvsId(subent.owner, odid) || odid.isNull()) return pConstr;
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCG2d;
  KVS_GUARDED_OPEN_AS(pCG2d, "pCG2d = openObject(odid)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(odid);
    pCG2d = AcDbAssoc2dConstraintGroup::cast(pObj.get());
  });
  RETERRIF3(pCG2d.isNull(), E_FAIL, pConstr);
  // The index is the node id that constraintIdFromNode put in. A node that is no geometric
  // constraint gives an empty holder, though pGroup still receives the open group.
  pConstr = AcGeomConstraint::cast(pCG2d->getGroupNodePtr(subent.index));
  if (pGroup) *pGroup = pCG2d;
  return pConstr;
}

// The reverse of findConstraint: node 7 of a group becomes the sub-entity id made of the group's
// id, type 14 and index 7, which findConstraint splits again.
kvsWorkID C2dConstrMan::constraintIdFromNode(const AcConstraintGroupNode* node) {
  kvsWorkID id;
  if (!node || !gpKvSubentIdent) return id;
  const kvsWorkID groupId = gIdsManager.getKvsIdByAcadId(node->owningConstraintGroupId(), true);
  if (FAILED(gpKvSubentIdent->makeSubentID(groupId, KVS_SUBENT_CONSTRAINT, node->nodeId(), id))) id.setNull();
  return id;
}

// Uses no member of the manager, so it does not depend on a binding made by init.
HRESULT C2dConstrMan::setVariableValue(const AcDbObjectId& varId, double value) {
  const AcDbEvalVariant variant(value);
  const AcDbEvalVariant* pVal = &variant;
  ERRRET2(_s_util_SetVariableValue(varId, *pVal, _T("")));
  return S_OK;
}
