// The 2D constraints manager's listings: the group's constraints as a list and by the objects they
// touch, and the constraints wholly or partly on a set of objects.
#include "Constraints2d/C2dConstrMan.h"

#include "Managers/IdLinkMap.h"

#include <KvsDebug.h>

namespace {

// The host object a constrained geometry depends on (an implicit point: its curve's); null when the
// geometry, its dependency or the object is missing.
AcDbObjectId DependentObjectOf(const AcDbAssoc2dConstraintGroup* pCGrp, const AcConstrainedGeometry* pGeom) {
  if (!pGeom) return AcDbObjectId();
  // An implicit point is resolved through the curve it lies on: pGeom is swapped for that curve's
  // geometry, so the dependency steps below serve both cases.
  if (const auto* pImplicit = AcConstrainedImplicitPoint::cast(pGeom)) {
    const AcConstraintGroupNode* pCrvNode = pCGrp->getGroupNodePtr(pImplicit->constrainedCurveId());
    // The lookup hands back a general group node, so its class is tested before it is treated as
    // constrained geometry.
    if (!pCrvNode || !pCrvNode->isKindOf(AcConstrainedGeometry::desc())) return AcDbObjectId();
    pGeom = AcConstrainedGeometry::cast(pCrvNode);
  }
  const AcDbObjectId idGeomDep = pGeom->geomDependencyId();
  if (idGeomDep.isNull()) return AcDbObjectId();
  OpenedObjPtr<AcDbAssocDependency> pDep;
  KVS_GUARDED_OPEN_AS(pDep, "pDep = openObject(idGeomDep)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(idGeomDep);
    pDep = AcDbAssocDependency::cast(pObj.get());
  });
  if (pDep.isNull()) return AcDbObjectId();
  return pDep->dependentOnObject();
}

// Adds the constraint id to the object's array (made when the object has none), once.
void AddToObject(Kvs2dConstraintsByObject& byObject, const kvsWorkID& objectId, const kvsWorkID& idConstraint) {
  kvsWorkIDArray* ids = nullptr;
  // An entry that exists but holds a null array counts as missing, and the SetAt below replaces
  // it.
  if (!byObject.Lookup(objectId, ids) || !ids) {
    ids = NewConstraintIdArray();
    if (!ids) return;
    byObject.SetAt(objectId, ids);
  }
  // A constraint can reach the same object through several geometries, for example both end points
  // of one line, and would otherwise be listed twice under it.
  for (std::int64_t i = 0; i < ids->GetSize(); ++i)
    if ((*ids)[i] == idConstraint) return;
  ids->Add(idConstraint);
}

}  // namespace

// Both outputs are optional and are emptied before anything can fail, so a caller does not see
// results of an earlier call. S_FALSE means that no output was asked for or that the group did not
// open; an empty group still gives S_OK.
HRESULT C2dConstrMan::listConstraints(kvsWorkIDArray* ids, Kvs2dConstraintsByObject* byObject, bool bWithImplied) {
  if (ids) ids->RemoveAll();
  // The map holds pointers to arrays made by NewConstraintIdArray, so it is emptied through the
  // matching helper instead of by dropping its entries.
  if (byObject) FreeConstraintsByObject(*byObject);
  if (!ids && !byObject) return S_FALSE;
  ERRRET2(init(m_Id4Init, false));
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCGrp;
  KVS_GUARDED_OPEN_AS(pCGrp, "pCGrp = openObject(mAcScopeId)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(mAcScopeId);
    pCGrp = AcDbAssoc2dConstraintGroup::cast(pObj.get());
  });
  if (pCGrp.isNull()) return S_FALSE;
  // The array holds pointers to constraints that belong to the group, so pCGrp has to stay open
  // for the whole loop.
  AcArray<AcGeomConstraint*> anConstraints;
  RETERRIF(Acad::eOk != pCGrp->getConstraints(anConstraints), E_FAIL);
  for (int i = 0; i < anConstraints.length(); ++i) {
    const AcGeomConstraint* pGC = anConstraints[i];
    if (!pGC || (!bWithImplied && pGC->isImplied())) continue;
    const kvsWorkID idConstraint = constraintIdFromNode(pGC);
    if (idConstraint.isNull()) continue;
    // The id enters the list before its geometries are looked at, so a constraint whose objects
    // cannot be resolved is still in ids although it is absent from byObject.
    if (ids) ids->Add(idConstraint);
    if (!byObject) continue;
    AcArray<AcConstrainedGeometry*> geoms;
    pGC->getConnectedGeometries(geoms);
    for (int g = 0; g < geoms.length(); ++g) {
      const AcDbObjectId objectHostId = DependentObjectOf(pCGrp.get(), geoms[g]);
      if (objectHostId.isNull()) continue;
      kvsWorkID objectId;
      // A host object without a platform id is passed over; the constraint can still appear under
      // its other objects.
      if (!gIdsManager.LookupByAcadId(objectHostId, objectId, true) || objectId.isNull()) continue;
      AddToObject(*byObject, objectId, idConstraint);
    }
  }
  return S_OK;
}

// Sorts constraints by how many operands lie in the set. With operands A and B, the set {A, B}
// gives in = 2, out = 0 and the id goes to ids; the set {A} gives in = 1, out = 1 and it goes to
// partial. When partial is null, ids takes the second case too, so it then means "touches the
// set".
HRESULT C2dConstrMan::getObjectsConstraints(const KvsHashsetEx<kvsComplexWorkID>& objects, kvsWorkIDArray& ids,
                                            kvsWorkIDArray* partial, bool bWithImplied) {
  ids.RemoveAll();
  if (partial) partial->RemoveAll();
  if (objects.GetCount() == 0) return S_FALSE;
  kvsWorkIDArray all;
  listConstraints(&all, nullptr, bWithImplied);
  for (std::int64_t i = 0; i < all.GetSize(); ++i) {
    Kvs2dConstraintInfo info;
    // A constraint whose description cannot be read is left out of both lists, and the rest are
    // still sorted.
    if (FAILED(getConstraintInfo(all[i], &info))) continue;
    int in = 0, out = 0;
    for (const kvsComplexWorkID& operand : info.idObject) {
      // Operands are read from the front and the first null one ends them, so a null must not
      // stand before a used operand.
      if (operand.isNull()) break;
      if (objects.Contains(operand))
        ++in;
      else
        ++out;
    }
    // Needed before the test of out: a constraint with no operands at all has out = 0 and would
    // otherwise pass as wholly inside.
    if (in == 0) continue;
    if (out == 0 || !partial)
      ids.Add(all[i]);
    else
      partial->Add(all[i]);
  }
  return S_OK;
}
