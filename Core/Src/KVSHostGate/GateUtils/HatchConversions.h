// Host hatches as platform hatch records, and platform hatch records as wipeouts.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

class AcDbHatch;
class AcDbWipeout;

// Fills the record from a host hatch: origin, pattern or gradient settings, style, associative flag and
// one closed contour per loop (its user word the host loop type; edge loops also carry 0x80000). A
// contour taken from an associative hatch makes the record not associative. E_INVALIDARG without a
// hatch; E_FAIL (logged) for a loop that cannot be read or an edge the platform has no curve for, the
// contours before it kept.
HRESULT HatchToPlatformHatch(kvsHatch& hatch, AcDbHatch* pH);

// The wipeout's clip boundary from the record's first contour, its deviation chosen from its size.
// E_INVALIDARG (logged) for a record without contours; otherwise the wipeout conversion's answer.
HRESULT WipeoutFromPlatformHatch(AcDbWipeout* pWipeout, const kvsHatch& hatch);
