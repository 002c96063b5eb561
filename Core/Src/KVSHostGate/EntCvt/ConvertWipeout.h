// A platform contour as the clip boundary of a host wipeout.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

class AcDbWipeout;

// Fits the contour into the wipeout's image frame: a contour of straight segments by its vertices (closed
// by the first one), any other sampled at the deviation (0: the largest side of its box / 400). E_FAIL
// (logged) for fewer than 3 boundary points (a straight ring counted before it is closed, a failed
// sampling leaving none) or a boundary that cannot be fitted (no extent, values not finite);
// E_INVALIDARG without a wipeout.
HRESULT ConvertWipeout(AcDbWipeout* pWipeout, const kvsPline3d& contour, double deviation);
