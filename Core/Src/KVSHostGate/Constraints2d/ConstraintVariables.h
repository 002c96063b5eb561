// The variables of dimensional constraints: the name and expression a new constraint dimension gives,
// the value dependency on a variable, and the reading and writing of a variable's value and
// expression. The manager's own steps (the new variable in its network, the dimension dependency, the
// variable of a constraint) are members of C2dConstrMan.
#pragma once

#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDbAssoc.h>
#include <KT/KT.h>
#include <KT/KtCompareN.h>

// The dimensional constraint types the names follow (the host's associative constraint types).
namespace kvs::gate::constraints {
inline constexpr int kDimDistance = 1;
inline constexpr int kDimHorizontalDistance = 2;
inline constexpr int kDimVerticalDistance = 3;
inline constexpr int kDimAngleFirst = 4;  // 4 to 7: the four angle sectors
inline constexpr int kDimAngleLast = 7;
inline constexpr int kDimRadius = 8;
inline constexpr int kDimDiameter = 9;

// The name prefix of a type: "d", "ang", "rad", "dia", or "error" for any other.
const WCHAR* dimNamePrefix(int constrType);

// The body of the variable-setting step (installed in the default creation steps).
HRESULT SetVariableValueStep(const AcDbObjectId& variableId, const AcDbEvalVariant& newValue, const ACHAR* newExpr);
}  // namespace kvs::gate::constraints

// The name and expression for the variable of a new constraint dimension: from the dimension's
// constraint text when it has one ("d5=12"), else an expression of the measurement; a missing name is
// the type's prefix with the next number over the network's variables ("d8" beside "d1" and "d7").
// measurement: the constraint's value, or the unset value to read the dimension's measurement into it.
HRESULT _s_util_getNameAndExpressionFromDimension(const AcDbObjectId& networkId, const AcDbObjectId& dimId,
                                                  int constrType, KvsStringW& strName, KvsStringW& strExpression,
                                                  double& measurement);
// A value dependency on the variable, in the group's database, not a write dependency and in no action.
HRESULT _s_util_addValueDependency(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCGrp,
                                   const AcDbObjectId& variableId, AcDbObjectId& varDepId);
// The variable's name, expression and evaluated value.
HRESULT _s_util_getVariableValue(const AcDbObjectId& variableId, KvsStringW& strName, AcDbEvalVariant& value,
                                 KvsStringW& strExpression);
