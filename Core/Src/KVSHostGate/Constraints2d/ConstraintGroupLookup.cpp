// The constraint group of an owner for a plane, and the planar sketch of a group.
#include "Constraints2d/ConstraintGroupLookup.h"

#include "Constraints2d/OpenedObjPtr.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcGePlane.h>
#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <vector>

namespace {

const AcDbObjectId kNullId;

// The plane of the search: the given one, else the document's user coordinate system.
AcGePlane SearchPlane(IKvDocument* pDoc, const KvGePlane* pPlane) {
  KvGePoint3d origin;
  KvGeVector3d xAxis, yAxis;
  if (pPlane) {
    pPlane->getCoordSystem(origin, xAxis, yAxis);
  } else {
    KvGeMatrix3d ucs;
    pDoc->GetUCS(ucs);  // a failure is logged there and leaves the world system
    KvGeVector3d zAxis;
    ucs.getCoordSystem(origin, xAxis, yAxis, zAxis);
  }
  return AcGePlane(kv2ac(origin), kv2ac(xAxis), kv2ac(yAxis));
}

// The platform's current tolerance for points and vectors as a host tolerance.
AcGeTol CoplanarityTolerance() {
  KvGeTol current;
  current.setEqualPoint(DEF_TOL);
  current.setEqualVector(DEF_TOL);
  if (gp3dSite) current = gp3dSite->GetTolerance();
  AcGeTol tol;
  tol.setEqualPoint(current.equalPoint());
  tol.setEqualVector(current.equalVector());
  return tol;
}

// The first group among the network's actions that lies in the plane and belongs to no planar sketch.
AcDbObjectId FindGroup(const AcDbAssocNetwork& network, const AcGePlane& plane, const AcGeTol& tol) {
  const AcDbObjectIdArray& actionIds = network.getActions();
  for (int i = 0; i < actionIds.length(); ++i) {
    const AcDbObjectId actionId = actionIds[i];
    if (actionId.isNull()) continue;
    OpenedObjPtr<AcDbAssoc2dConstraintGroup> pGroup;
    KVS_GUARDED_OPEN_AS(pGroup, "pGroup = AcDbAssoc2dConstraintGroup::cast(openObject(actionId))", {
      OpenedObjPtr<AcDbObject> pObj = openObject(actionId);
      pGroup = AcDbAssoc2dConstraintGroup::cast(pObj.get());
    });
    if (!pGroup || _s_util_getGroupScopeObject(pGroup.get())) continue;
    if (pGroup->getWorkPlane().isCoplanarTo(plane, tol)) return actionId;
  }
  return kNullId;
}

}  // namespace

AcDbObjectId _s_util_findOrCreateConstraintGroup(const AcDbObjectId& ownerId, bool createIfDoesNotExist,
                                                 IKvDocument* pDocument, AcDbObjectId* pNetworkId,
                                                 const KvGePlane* pPlane) {
  constexpr Acad::ErrorStatus eOk = Acad::eOk;
  if (pNetworkId) *pNetworkId = kNullId;
  const AcDbObjectId networkId =
      AcDbAssocNetwork::getInstanceFromObject(ownerId, createIfDoesNotExist, true, u"");
  RETERRIF3(networkId.isNull() && createIfDoesNotExist, E_FAIL, kNullId);
  if (networkId.isNull()) return kNullId;
  if (pNetworkId) *pNetworkId = networkId;

  IKvDocumentPtr pDoc = pDocument;
  if (!pDoc && gpKvDocManager) pDoc = gpKvDocManager->GetCurrentDocument();
  RETERRIF3(!pDoc, E_FAIL, kNullId);

  const AcGePlane plane = SearchPlane(pDoc, pPlane);
  const AcGeTol tol = CoplanarityTolerance();

  OpenedObjPtr<AcDbAssocNetwork> pNetwork;
  KVS_GUARDED_OPEN_AS(pNetwork, "pNetwork = AcDbAssocNetwork::cast(openObject(networkId))", {
    OpenedObjPtr<AcDbObject> pObj = openObject(networkId);
    pNetwork = AcDbAssocNetwork::cast(pObj.get());
  });
  RETERRIF3(pNetwork.isNull(), E_FAIL, kNullId);
  const AcDbObjectId found = FindGroup(*pNetwork, plane, tol);
  if (!found.isNull() || !createIfDoesNotExist) return found;

  // The read open goes before the write open: the host refuses a write while a read is held.
  pNetwork = nullptr;
  KVS_GUARDED_OPEN_AS(pNetwork, "pNetwork = AcDbAssocNetwork::cast(openObject(networkId, AcDb::kForWrite))", {
    OpenedObjPtr<AcDbObject> pObj = openObject(networkId, AcDb::kForWrite);
    pNetwork = AcDbAssocNetwork::cast(pObj.get());
  });
  RETERRIF3(pNetwork.isNull(), E_FAIL, kNullId);

  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pNewGroup;
  pNewGroup.attach(new AcDbAssoc2dConstraintGroup(plane));
  RETERRIF3(pNewGroup.isNull(), E_OUTOFMEMORY, kNullId);
  AcDbObjectId idConstrGroup;
  if (pNetwork->database()->addAcDbObject(idConstrGroup, pNewGroup.get()) != eOk) idConstrGroup.setNull();
  RETERRIF3(idConstrGroup.isNull(), E_FAIL, kNullId);  // the holder deletes the group it still owns
  // A group the network does not list is erased again rather than left in the drawing.
  EraseUnlisted unlisted{pNewGroup};
  RETERRIF3(pNetwork->addAction(idConstrGroup, true) != eOk, E_FAIL, kNullId);
  unlisted.listed = true;
  return idConstrGroup;
}

IKvPlanarSketchPtr _s_util_getGroupScopeObject(const AcDbObject* pObject) {
  IKvPlanarSketchPtr sketch;
  if (!pObject || !gpKvObjManager) return sketch;
  const std::vector<AcDbObjectId> reactorIds = pObject->persistentReactorIds();
  for (const AcDbObjectId& reactorId : reactorIds) {
    kvsWorkID workId;
    if (!gIdsManager.LookupByAcadId(reactorId, workId, false)) continue;
    IKvObject* object = nullptr;
    if (gpKvObjManager->GetObjectByID(workId, &object) != S_OK || !object) continue;
    sketch = object;
    object->Release();
    return sketch;
  }
  return sketch;
}
