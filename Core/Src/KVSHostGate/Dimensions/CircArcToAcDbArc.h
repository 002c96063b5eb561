// A platform circular arc as a host arc.
#pragma once

#include <Windows/Types.h>

class AcDbArc;
class KvGeCircArc3d;

// Sets the arc's centre, radius, start and end angles (the platform's, measured from its reference
// vector, turned to the host's plane axis) and normal. S_OK; E_INVALIDARG (reported) for a null arc;
// E_INVALIDARG, the arc unchanged, when the host refuses a value.
HRESULT CircArcToAcDbArc(AcDbArc* pArc, const KvGeCircArc3d& arc);
