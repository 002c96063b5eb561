// The 2D constraints manager's showing and hiding of constraints: geometric kinds through the platform's
// 3D site, dimensional ones through the visibility of their dimensions.
#include "Constraints2d/C2dConstrMan.h"

#include <Host/AcDbDimensions.h>
#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>

namespace {

constexpr Acad::ErrorStatus eOk = Acad::eOk;

// Shows or hides the dimension of a dimensional constraint (brought up to date first when shown):
// true when the visibility was set; false for a part that cannot be found or opened.
bool SetDimensionVisibility(const AcDbObjectId& idDimDep, bool bVisible) {
  OpenedObjPtr<AcDbAssocDependency> pDimDep;
  KVS_GUARDED_OPEN_AS(pDimDep, "pDimDep = openObject(idDimDep)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(idDimDep);
    pDimDep = AcDbAssocDependency::cast(pObj.get());
  });
  if (pDimDep.isNull()) return false;
  const AcDbObjectId idDim = pDimDep->dependentOnObject();
  OpenedObjPtr<AcDbEntity> pDim;
  KVS_GUARDED_OPEN_AS(pDim, "pDim = openObject(idDim)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(idDim);
    pDim = AcDbEntity::cast(pObj.get());
  });
  if (pDim.isNull()) return false;
  Acad::ErrorStatus upgraded = Acad::eInvalidInput;
  try {
    upgraded = pDim->upgradeOpen();
  } catch (...) {
    kvs::gate::constraints::ReportOpenException("pDim->upgradeOpen()", __FILE__, __LINE__);
    return false;
  }
  if (upgraded != eOk) return false;
  if (bVisible) pDimDep->updateDependentOnObject();
  return pDim->setVisibility(bVisible ? AcDb::kVisible : AcDb::kInvisible, true) == eOk;
}

}  // namespace

HRESULT C2dConstrMan::setConstraintsVisibility(bool bVisible, std::int32_t kindMask) {
  init(m_Id4Init, false);
  if (!m_bInitialized || mAcScopeId.isNull() || (kindMask & KVS_2DC_ALL_MASK) == 0) return S_FALSE;
  kvsWorkIDArray ids;
  listConstraints(&ids, nullptr, false);
  if (ids.GetSize() == 0) return S_FALSE;

  HRESULT hr = S_FALSE;
  for (std::int64_t i = 0; i < ids.GetSize(); ++i) {
    const kvsWorkID& idConstraint = ids[i];
    AcDbObjectId idDimDep;
    bool dimensional = false;
    {
      OpenedObjPtr<AcGeomConstraint> pGC;
      findConstraint(idConstraint, pGC);
      if (pGC.isNull()) continue;
      if (const auto* pExplicit = AcExplicitConstraint::cast(pGC.get())) {
        dimensional = true;
        idDimDep = pExplicit->dimDependencyId();
      }
    }
    if (!dimensional) {
      if ((kindMask & KVS_2DC_GEOMETRIC_MASK) == 0) continue;
      Kvs2dConstraintInfo info;
      const HRESULT read = getConstraintInfo(idConstraint, &info);
      if (FAILED(read)) {
        hr = read;
        continue;
      }
      if ((info.type & kindMask & KVS_2DC_GEOMETRIC_MASK) == 0) continue;
      if (gp3dSite && SUCCEEDED(gp3dSite->SetConstraintVisibility(idConstraint, bVisible))) hr = S_OK;
    } else {
      if ((kindMask & KVS_2DC_DIMENSIONAL_MASK) == 0) continue;
      if (SetDimensionVisibility(idDimDep, bVisible) && !FAILED(hr)) hr = S_OK;
    }
  }
  return hr;
}
