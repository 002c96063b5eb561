// The database's current dimension values as system variables (see Host/AcDbDimVariables.h for the
// types they read and write as).
#pragma once

#include "db/SystemVariables.h"

#include <Host/AcDbDimVariables.h>

namespace kvs::standin::host {

// RTSHORT, RTREAL or RTSTR.
Adesk::Int16 DimKindType(DimKind kind);
VariableValue ReadCurrentDim(const AcDbDatabase& database, DimVar variable);
// False, nothing changed, for a value the variable does not take.
bool WriteCurrentDim(AcDbDatabase& database, DimVar variable, const VariableValue& value);

}  // namespace kvs::standin::host
