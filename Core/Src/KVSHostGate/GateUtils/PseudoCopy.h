// The pseudo-primitive copy of a plain host curve or hatch.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

// True when the entity's class is exactly a line, circle, arc, lightweight polyline, ellipse, hatch or
// spline (derived classes excluded).
bool IsConvertibleCurve(const AcDbEntity* pEnt);

// A new pseudo-primitive (not resident) with the geometry and the common properties of the entity, for
// the caller to use or delete. E_FAIL (logged) and null when no copy results: another class, or a
// hatch whose conversion fails.
HRESULT MakePseudoCopy(AcDbEntity*& pOut, AcDbEntity* pEnt);
