// The effective dimension scale of a host dimension: its own DIMSCALE, or for 0 the current drawing
// scale, its style's or its drawing's.
#pragma once

#include <Host/AcBase.h>

class AcDbDimension;

// The dimension's DIMSCALE; when that is 0: the style manager's current drawing scale under default
// parameter 1035, else the DIMSCALE of the dimension's style record (when it opens); when still 0, its
// drawing's DIMSCALE. 0 when every one of them is 0. A null dimension is reported (E_POINTER) and gives
// 1.0.
double KvGetDimScale(const AcDbDimension* pDim);

// Writes the scale as the dimension's DIMSCALE when it differs from the present value; a scale of 0 is
// resolved first as KvGetDimScale resolves a DIMSCALE of 0. The dimension is open for write. A null
// dimension is reported (E_POINTER, answers eNullEntityPointer); a refused write is reported (E_FAIL)
// and its status answered. eOk when nothing needed writing.
Acad::ErrorStatus KvSetDimScale(AcDbDimension* pDim, double scale);
