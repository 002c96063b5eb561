// The variables of dimensional constraints: naming, value dependencies, reading and writing values.
#include "Constraints2d/ConstraintVariables.h"

#include "Constraints2d/C2dConstrMan.h"
#include "Constraints2d/ConstraintGeomLog.h"
#include "Constraints2d/ConstraintHelpers.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbXdata.h>
#include <KvTyp/KvTypValues.h>
#include <KvsDebug.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

// The host SDK's text names, kept so that logged expressions read as the calls stand.
#ifndef _T
#define _T(text) u##text
#endif

namespace {

constexpr Acad::ErrorStatus eOk = Acad::eOk;
// Marks a measurement as not known and is compared by exact equality, so it has to be passed
// through unchanged and not computed.
constexpr double kParamUnset = Kvs2dConstraintInfo::kParamUnset;

std::u16string ToU16(const KvsStringW& text) { return std::u16string(text.GetString()); }

}  // namespace

namespace kvs::gate::constraints {

// The constants are contiguous, so the range tests cover 1 to 3 and 4 to 7: type 5 gives "ang". An
// unknown type still yields a real string, which callers compare with "error" instead of testing
// for null.
const WCHAR* dimNamePrefix(int constrType) {
  if (constrType >= kDimDistance && constrType <= kDimVerticalDistance) return u"d";
  if (constrType >= kDimAngleFirst && constrType <= kDimAngleLast) return u"ang";
  if (constrType == kDimRadius) return u"rad";
  if (constrType == kDimDiameter) return u"dia";
  return u"error";
}

// Works in one of two directions. With an expression, the expression is set and its evaluated
// result becomes the value, while newValue is not used; without one, newValue is stored and
// printed back as the expression.
HRESULT SetVariableValueStep(const AcDbObjectId& variableId, const AcDbEvalVariant& newValue, const ACHAR* newExpr) {
  OpenedObjPtr<AcDbAssocVariable> pAssocVar;
  // Both holders share one open count, so the object stays open when pObj goes out of scope and is
  // closed when pAssocVar is released on return.
  KVS_GUARDED_OPEN_AS(pAssocVar, "pAssocVar = openObject(variableId, AcDb::kForWrite)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(variableId, AcDb::kForWrite);
    pAssocVar = AcDbAssocVariable::cast(pObj.get());
  });
  // Covers a failed open, an exception during it and an object that is no variable, since all
  // three leave the holder empty.
  RETERRIF(pAssocVar.isNull(), E_FAIL);
  Acad::ErrorStatus es = eOk;
  if (newExpr && newExpr[0]) {
    std::u16string errorMessage;
    // The expression has to be set before it is evaluated, because evaluateExpression takes no
    // text and works on what the variable holds. Storing the result afterwards keeps value and
    // expression in step.
    RETERRIF((es = pAssocVar->setExpression(newExpr, _T(""), true, true, errorMessage, true), es != eOk), E_FAIL);
    AcDbEvalVariant evaluatedExpressionValue;
    RETERRIF((es = pAssocVar->evaluateExpression(evaluatedExpressionValue), es != eOk), E_FAIL);
    RETERRIF((es = pAssocVar->setValue(evaluatedExpressionValue), es != eOk), E_FAIL);
    return S_OK;
  }
  RETERRIF((es = pAssocVar->setValue(newValue), es != eOk), E_FAIL);
  // Without an expression the value becomes the expression, in "%f" form.
  double value = 0.0;
  newValue.getValue(value);
  KvsStringW strExpr;
  // "%f" writes six decimals: 12.5 becomes "12.500000", and 0.12345678 becomes "0.123457" while
  // the stored value keeps its full precision.
  strExpr.Format(u"%f", value);
  std::u16string dummyErrMsg;
  // The value is already stored here, so a refused expression is only logged and the step still
  // succeeds.
  LOGERRIF((es = pAssocVar->setExpression(strExpr, _T(""), false, false, dummyErrMsg, false), es != eOk), E_FAIL);
  return S_OK;
}

}  // namespace kvs::gate::constraints

// Runs in three stages: read the dimension, derive the expression and perhaps a name from it, then
// number a name if none was found. The outputs are cleared first because an empty strName is what
// starts the numbering.
HRESULT _s_util_getNameAndExpressionFromDimension(const AcDbObjectId& networkId, const AcDbObjectId& dimId,
                                                  int constrType, KvsStringW& strName, KvsStringW& strExpression,
                                                  double& measurement) {
  strName.Empty();
  strExpression.Empty();
  const KvsStringW prefix = kvs::gate::constraints::dimNamePrefix(constrType);
  // The error is logged but the work goes on, so a name that has to be made up for such a type
  // starts with "error".
  if (prefix == u"error") ReportError(E_FAIL, u"Unsupported dimensional constraint type", __FILE__, __LINE__);

  // The dimension's constraint text, its measurement and whether it is angular.
  KvsStringW dimText;
  bool isAngular = false;
  {
    // The inner scope lets the dimension go before dimValueText is given the same id.
    OpenedObjPtr<AcDbDimension> pDim;
    // Assigning from a holder of another class throws when the object is no dimension. The guard
    // catches that, logs it and leaves pDim empty for the check below.
    KVS_GUARDED_OPEN_AS(pDim, "pDim = openObject(dimId)", {
      OpenedObjPtr<AcDbObject> pObj = openObject(dimId);
      pDim = pObj;
    });
    RETERRIF(pDim.isNull(), E_FAIL);
    if (pDim->isConstraintObject()) {
      // The host returns a string the caller must free, so it is copied into dimText first.
      ACHAR* text = pDim->dimensionText();
      dimText = text;
      acutDelString(text);
    }
    // A value supplied by the caller is kept; only the unset value makes the dimension's own
    // measurement be read.
    if (measurement == kParamUnset) {
      pDim->measurement(measurement);
      // The status starts as a failure, so an exception from upgradeOpen skips the second read. A
      // value still negative after that read becomes unset, which leaves the expression empty when
      // the dimension has no text.
      if (measurement < 0.0) {
        // A negative measurement may be stale: read it again with write access.
        Acad::ErrorStatus upgrade = Acad::eInvalidInput;
        try {
          upgrade = pDim->upgradeOpen();
          LOGERRIF(upgrade != eOk, E_FAIL);
        } catch (...) {
          kvs::gate::constraints::ReportOpenException("pDim->upgradeOpen()", __FILE__, __LINE__);
        }
        if (upgrade == eOk) {
          pDim->measurement(measurement);
          if (measurement < 0.0) measurement = kParamUnset;
          pDim->downgradeOpen();
        }
      }
    }
    isAngular = pDim->isKindOf(AcDb2LineAngularDimension::desc()) || pDim->isKindOf(AcDb3PointAngularDimension::desc());
  }

  if (dimText.IsEmpty()) {
    if (measurement != kParamUnset) strExpression = dimValueText(dimId, measurement);
  } else {
    std::u16string name, dfltExpression;
    // A failed parse is only logged. If it yields no name, strName stays empty and the numbering
    // below supplies one.
    LOGERRIF(AcDbAssocDimDependencyBodyBase::getNameAndExpressionFromEntityText(ToU16(dimText), true, kParamUnset,
                                                                                 isAngular, name, dfltExpression) != eOk,
             E_FAIL);
    KVS_LOGERRIF_AS(dfltExpression.empty(), E_FAIL, "dfltExpression.isEmpty()");
    strName = name.c_str();
    strExpression = dfltExpression.c_str();
  }

  if (strName.IsEmpty()) {
    OpenedObjPtr<AcDbAssocNetwork> pNetwork;
    KVS_GUARDED_OPEN_AS(pNetwork, "pNetwork = openObject(networkId)", {
      OpenedObjPtr<AcDbObject> pObj = openObject(networkId);
      pNetwork = AcDbAssocNetwork::cast(pObj.get());
    });
    RETERRIF(pNetwork.isNull(), E_FAIL);
    const AcDbObjectIdArray actions = pNetwork->getActions();
    // Counted in 64 bits: a number that reads as the largest int (or saturates to it) has no successor
    // that "%d" can write back, and is passed over.
    std::int64_t maxNumber = 0;
    // Holds the numbers read from all matching names, including those too large to count towards
    // maxNumber, so that the chosen number can be checked against them.
    std::set<std::int64_t> taken;
    for (int i = 0; i < actions.length(); ++i) {
      const AcDbObjectId idAction = actions[i];
      OpenedObjPtr<AcDbAssocVariable> pAction;
      KVS_GUARDED_OPEN_AS(pAction, "pAction = openObject(idAction)", {
        OpenedObjPtr<AcDbObject> pObj = openObject(idAction);
        pAction = AcDbAssocVariable::cast(pObj.get());
      });
      if (pAction.isNull()) continue;
      const KvsStringW varName = pAction->name();
      // The prefix "d" also matches a name such as "dia3". A remainder that reads as zero or less
      // does no harm, because maxNumber starts at 0 and only grows.
      if (KvsCompareN(varName, prefix.GetString(), prefix.GetLength()) != 0) continue;
      const std::int64_t number = varName.Mid(prefix.GetLength()).ToInt();
      taken.insert(number);
      if (number >= std::numeric_limits<int>::max()) continue;
      maxNumber = std::max(maxNumber, number);
    }
    // When the successor of the largest is itself taken (the largest int beside the one below it), the
    // smallest positive number not taken.
    std::int64_t next = maxNumber + 1;
    // With "d2147483646" and "d2147483647" present, maxNumber is 2147483646 and its successor is
    // taken, so the search restarts at 1. With "d3" and "d2147483647" the result is simply 4.
    if (taken.count(next) != 0 || next > std::numeric_limits<int>::max()) {
      next = 1;
      while (taken.count(next) != 0) ++next;
    }
    strName.Format(u"%s%d", prefix.GetString(), static_cast<int>(next));
  }
  return S_OK;
}

// Every failure returns with varDepId null, so a caller does not get the id of a dependency that
// was not attached.
HRESULT _s_util_addValueDependency(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCGrp,
                                   const AcDbObjectId& variableId, AcDbObjectId& varDepId) {
  varDepId.setNull();
  RETERRIF(pCGrp.isNull(), E_FAIL);
  AcDbCompoundObjectId cidVarId;
  RETERRIF(cidVarId.set(variableId) != eOk, E_FAIL);
  OpenedObjPtr<AcDbAssocValueDependency> pValDep;
  // Having no id yet, the dependency is counted by its address: the holder deletes it if the add
  // fails and merely closes it once it is in the database.
  pValDep.attach(new AcDbAssocValueDependency);
  if (pCGrp->database()->addAcDbObject(varDepId, pValDep.get()) != eOk) varDepId.setNull();
  RETERRIF(varDepId.isNull(), E_FAIL);  // the holder deletes the dependency it still owns
  const AcDbCompoundObjectId* pCidvarId = &cidVarId;
  if (eOk != pValDep->attachToObject(*pCidvarId)) {
    ReportError(E_FAIL, u"RETERRIF marco, expr: eOk != pValDep->attachToObject(*pCidvarId) ", __FILE__, __LINE__);
    // The dependency is in the database by now, so releasing the holder would only close it;
    // erasing it undoes the add.
    pValDep->erase();
    varDepId.setNull();
    return E_FAIL;
  }
  pValDep->setIsWriteDependency(false);
  return S_OK;
}

// The value comes from evaluating the expression now, and nothing is written back. Name and
// expression are filled first, so they are set even when the evaluation fails.
HRESULT _s_util_getVariableValue(const AcDbObjectId& variableId, KvsStringW& strName, AcDbEvalVariant& value,
                                 KvsStringW& strExpression) {
  OpenedObjPtr<AcDbAssocVariable> pAssocVar;
  KVS_GUARDED_OPEN_AS(pAssocVar, "pAssocVar = openObject(variableId)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(variableId);
    pAssocVar = AcDbAssocVariable::cast(pObj.get());
  });
  RETERRIF(pAssocVar.isNull(), E_FAIL);
  strName = pAssocVar->name();
  strExpression = pAssocVar->expression();
  Acad::ErrorStatus es = eOk;
  RETERRIF((es = pAssocVar->evaluateExpression(value), es != eOk), E_FAIL);
  return S_OK;
}
