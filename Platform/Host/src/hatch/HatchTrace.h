// The hatch's loops as straight segments, shared by the pattern lines and the snap points.
#pragma once

#include <Host/AcDbHatch.h>

#include <utility>
#include <vector>

namespace kvs::standin::host {

using HatchSegment = std::pair<AcGePoint2d, AcGePoint2d>;

// The loop's boundary as straight segments (arcs and ellipses as chords 1/128 of a turn apart, NURBS
// edges within a thousandth of their control points' extent); eNotImplementedYet for a spline edge
// other than NURBS, eInvalidInput for a NURBS edge that is no curve.
Acad::ErrorStatus TraceHatchLoop(const AcDbHatch::Loop& loop, std::vector<HatchSegment>& out);

}  // namespace kvs::standin::host
