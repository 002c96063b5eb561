// The 2D constraints manager: the checked, transacted creation of one constraint.
#include "Constraints2d/C2dConstrMan.h"

#include "Managers/IdLinkMap.h"

#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>
#include <KvsMapEx.h>

// The host SDK's text names, kept so that logged expressions read as the calls stand.
#ifndef _T
#define _T(text) u##text
#endif
using LPCTSTR = LPCWSTR;

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// The platform id of the 3D site's current sketch; the null id when there is none.
kvsWorkID CurrentSketchId() {
  IKvObject* sketch = gp3dSite ? gp3dSite->GetCurrentSketch() : nullptr;
  return sketch ? sketch->getWorkID() : kvsWorkID();
}

}  // namespace

HRESULT C2dConstrMan::createConstraint(const Kvs2dConstraintInfo& info, kvsWorkID& idNew, bool bEvaluate,
                                       bool bKeepDimension) {
  // 1.
  idNew.setNull();

  // 2. Operands: the first is required; none may hold another or, except for horizontal and vertical,
  // lie in the same block reference.
  RETERRIF(info.idObject[0].isNull(), E_INVALIDARG);
  const bool sameBlockAllowed = (info.type & (KVS_2DC_HORIZONTAL | KVS_2DC_VERTICAL)) != 0;
  if (!info.idObject[1].isNull()) {
    RETERRIF(info.idObject[0].doesOneInvolveSomeOfOther(info.idObject[1]), E_INVALIDARG);
    if (!sameBlockAllowed) {
      RETERRIF(info.idObject[0].doesReferToTheSameBlock(info.idObject[1]), E_INVALIDARG);
    }
  }
  if (!info.idObject[2].isNull()) {
    RETERRIF(info.idObject[0].doesOneInvolveSomeOfOther(info.idObject[2]), E_INVALIDARG);
    if (!sameBlockAllowed) {
      RETERRIF(info.idObject[0].doesReferToTheSameBlock(info.idObject[2]), E_INVALIDARG);
    }
  }

  // 3. During an in-place block edit every operand must be in the work set.
  KvsHashsetEx<kvsWorkID> blockWS;
  if (getBlockWorkSet(&blockWS)) {
    RETERRIF(!blockWS.Contains(info.idObject[0].topId()), E_INVALIDARG);
    if (!info.idObject[1].isNull()) {
      RETERRIF(!blockWS.Contains(info.idObject[1].topId()), E_INVALIDARG);
    }
    if (!info.idObject[2].isNull()) {
      RETERRIF(!blockWS.Contains(info.idObject[2].topId()), E_INVALIDARG);
    }
  }

  // 4. Inside a sketch no operand may be nested in a block reference.
  kvsWorkID idSketch = m_idSketch;
  if (idSketch.isNull()) idSketch = CurrentSketchId();
  RETERRIF(!idSketch.isNull() &&
               (!info.idObject[0].isSimple() || !info.idObject[1].isSimple() || !info.idObject[2].isSimple()),
           E_INVALIDARG);

  // 5, 6.
  ERRRET2(init(m_Id4Init, true));
  m_bKeepDimension = bKeepDimension;
  AcDbDatabase* const database = mAcScopeId.database();
  if (database) beginDbTransaction(database);

  // 7 to 11.
  m_createdNodes.clear();
  m_createdConstraint = AcGraphNode::kNullId;
  AcDbObjectId odidDimVar;
  HRESULT hr = S_OK;
  try {
    hr = dispatchCreation(info, idNew, bEvaluate, odidDimVar);
  } catch (KvsThrowCode code) {
    hr = static_cast<HRESULT>(code);
  } catch (...) {
    hr = E_UNEXPECTED;
  }

  // 12. An aborted creation leaves no id behind, and nothing it made: the steps write through plain
  // opens, which the transaction's abort does not take back.
  if (FAILED(hr)) undoCreation(odidDimVar);
  m_createdNodes.clear();
  m_createdConstraint = AcGraphNode::kNullId;
  if (database) {
    if (SUCCEEDED(hr)) {
      commitDbTransaction(database);
    } else {
      abortDbTransaction(database);
    }
  }
  if (FAILED(hr)) idNew.setNull();
  return hr;
}

HRESULT C2dConstrMan::dispatchCreation(const Kvs2dConstraintInfo& info, kvsWorkID& idNew, bool bEvaluate,
                                       AcDbObjectId& odidDimVar) {
  const kvsComplexWorkID* const id = info.idObject;
  const KvGePoint3d* const pt = info.ptRefOnObj;
  const std::int32_t* const idx = info.idxPolylineSegment;
  const bool oneOperand = id[1].isNull();
  OpenedObjPtr<AcGeomConstraint> pConstr;

  // 7.
  switch (info.type) {
    case KVS_2DC_COINCIDENT:
      ERRTHROW2(_createCoincidentConstraint(id[0], id[1], pt[0], pt[1], idx[0], idx[1], pConstr));
      break;
    case KVS_2DC_PARALLEL:
      ERRTHROW2(_create2EdgesConstraint(AcGeomConstraint::kParallel, id[0], id[1], pt[0], pt[1], idx[0], idx[1],
                                        pConstr));
      break;
    case KVS_2DC_PERPENDICULAR:
      ERRTHROW2(_create2EdgesConstraint(AcGeomConstraint::kPerpendicular, id[0], id[1], pt[0], pt[1], idx[0], idx[1],
                                        pConstr));
      break;
    case KVS_2DC_COLINEAR:
      ERRTHROW2(_create2EdgesConstraint(AcGeomConstraint::kColinear, id[0], id[1], pt[0], pt[1], idx[0], idx[1],
                                        pConstr));
      break;
    case KVS_2DC_CONCENTRIC:
      ERRTHROW2(_create2EdgesConstraint(AcGeomConstraint::kConcentric, id[0], id[1], pt[0], pt[1], idx[0], idx[1],
                                        pConstr));
      break;
    case KVS_2DC_FIX:
      ERRTHROW2(_createFixConstraint(id[0], pt[0], idx[0], pConstr));
      break;
    case KVS_2DC_HORIZONTAL:
      if (oneOperand) {
        ERRTHROW2(_createHorizOrVertConstraint(AcGeomConstraint::kHorizontal, id[0], pt[0], idx[0], pConstr));
      } else {
        ERRTHROW2(_createHorizOrVertConstraint2Pts(AcGeomConstraint::kHorizontal, id[0], id[1], pt[0], pt[1], idx[0],
                                                   idx[1], pConstr));
      }
      break;
    case KVS_2DC_VERTICAL:
      if (oneOperand) {
        ERRTHROW2(_createHorizOrVertConstraint(AcGeomConstraint::kVertical, id[0], pt[0], idx[0], pConstr));
      } else {
        ERRTHROW2(_createHorizOrVertConstraint2Pts(AcGeomConstraint::kVertical, id[0], id[1], pt[0], pt[1], idx[0],
                                                   idx[1], pConstr));
      }
      break;
    case KVS_2DC_TANGENT:
      ERRTHROW2(_create2EdgesConstraint(AcGeomConstraint::kTangent, id[0], id[1], pt[0], pt[1], idx[0], idx[1],
                                        pConstr));
      break;
    case KVS_2DC_SMOOTH:
      ERRTHROW2(_createSmoothConstraint(id[0], id[1], pt[0], pt[1], idx[0], idx[1], pConstr));
      break;
    case KVS_2DC_SYMMETRIC:
      ERRTHROW2(_createSymmetricConstraint(id[0], id[1], id[2], pt[0], pt[1], pt[2], idx[0], idx[1], idx[2],
                                           pConstr));
      break;
    case KVS_2DC_EQUAL:
      THROWERRIF(!info.idObject[0].isSimple() && !info.idObject[1].isSimple(), E_INVALIDARG);
      ERRTHROW2(_createEqualGeomConstraint(id[0], id[1], pt[0], pt[1], idx[0], idx[1], pConstr));
      break;
    case KVS_2DC_ALIGNED_DISTANCE:
      if (oneOperand) {
        THROWERRIF(!info.idObject[0].isSimple(), E_INVALIDARG);
        ERRTHROW2(_createAlignedDimConstraint_1Ent(info.param, id[0], pt[0], idx[0], odidDimVar, pConstr));
      } else {
        ERRTHROW2(_createAlignedDimConstraint(info.param, id[0], id[1], pt[0], pt[1], idx[0], idx[1], odidDimVar,
                                              pConstr));
      }
      break;
    case KVS_2DC_HORIZONTAL_DISTANCE:
      if (oneOperand) {
        ERRTHROW2(_createRotatedDimConstraint_1Ent(info.param, id[0], pt[0], idx[0], true, odidDimVar, pConstr));
      } else {
        ERRTHROW2(_createHorizVertDimConstraint(info.param, id[0], id[1], pt[0], pt[1], idx[0], idx[1], true,
                                                odidDimVar, pConstr));
      }
      break;
    case KVS_2DC_VERTICAL_DISTANCE:
      if (oneOperand) {
        ERRTHROW2(_createRotatedDimConstraint_1Ent(info.param, id[0], pt[0], idx[0], false, odidDimVar, pConstr));
      } else {
        ERRTHROW2(_createHorizVertDimConstraint(info.param, id[0], id[1], pt[0], pt[1], idx[0], idx[1], false,
                                                odidDimVar, pConstr));
      }
      break;
    case KVS_2DC_RADIUS:
      THROWERRIF(!info.idObject[0].isSimple(), E_INVALIDARG);
      ERRTHROW2(_createRadialOrDiamDimConstraint(info.param, true, id[0], pt[0], idx[0], odidDimVar, pConstr));
      break;
    case KVS_2DC_DIAMETER:
      THROWERRIF(!info.idObject[0].isSimple(), E_INVALIDARG);
      ERRTHROW2(_createRadialOrDiamDimConstraint(info.param, false, id[0], pt[0], idx[0], odidDimVar, pConstr));
      break;
    case KVS_2DC_ANGLE: {
      // The angle goes on in degrees; the unset value stays as it is.
      const double angle =
          info.param == Kvs2dConstraintInfo::kParamUnset ? info.param : info.param * kRadiansToDegrees;
      if (!id[2].isNull()) {
        ERRTHROW2(_create3PointAngularDimConstraint(angle, id[0], id[1], id[2], pt[0], pt[1], pt[2], idx[0], idx[1],
                                                    idx[2], info.ptDimPos, odidDimVar, pConstr));
      } else if (oneOperand) {
        THROWERRIF(!info.idObject[0].isSimple(), E_INVALIDARG);
        ERRTHROW2(_createArcAngularDimConstraint(angle, id[0], pt[0], idx[0], info.ptDimPos, odidDimVar, pConstr));
      } else {
        ERRTHROW2(_create2LineAngularDimConstraint(angle, id[0], id[1], pt[0], pt[1], idx[0], idx[1], info.ptDimPos,
                                                   odidDimVar, pConstr));
      }
      break;
    }
    default:
      THROWERR(E_INVALIDARG);
  }

  // 8.
  idNew = constraintIdFromNode(pConstr.get());
  if (pConstr) m_createdConstraint = pConstr->nodeId();
  pConstr = nullptr;

  // 9. The variable of a new dimensional constraint takes the expression given.
  HRESULT hr = S_OK;
  if ((info.type & KVS_2DC_DIMENSIONAL_MASK) && !info.strVarExpr.IsEmpty() && !odidDimVar.isNull()) {
    constexpr Acad::ErrorStatus eOk = Acad::eOk;
    OpenedObjPtr<AcDbAssocVariable> pVar;
    bool threw = false;
    try {
      OpenedObjPtr<AcDbObject> pObj = openObject(odidDimVar, AcDb::kForWrite);
      pVar = AcDbAssocVariable::cast(pObj.get());
    } catch (...) {
      kvs::gate::constraints::ReportOpenException("pVar = openObject(odidDimVar, AcDb::kForWrite)", __FILE__,
                                                  __LINE__);
      pVar = nullptr;
      threw = true;
    }
    LOGERRIF(pVar.isNull(), E_FAIL);
    if (threw) hr = E_FAIL;
    if (pVar) {
      Acad::ErrorStatus es = eOk;
      LOGERRIF((es = pVar->setExpression((LPCTSTR)info.strVarExpr, _T(""), true, true), es !=eOk), E_FAIL);
      if (es != eOk) hr = E_FAIL;
    }
  }

  // 10.
  if (hr == S_OK && bEvaluate) {
    hr = evaluate(false);
    if (FAILED(hr)) hr = E_ABORT;
  }
  return hr;
}
