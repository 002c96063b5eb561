// The hatch's loops traced as straight segments, shared by its evaluation and its drawing.
#pragma once

#include <Host/AcDbHatch.h>

#include <utility>
#include <vector>

namespace kvs::standin::host {

using HatchSegment = std::pair<AcGePoint2d, AcGePoint2d>;

// Appends the loop's boundary as straight segments, in order (a polyline loop closed back to its first
// vertex; arcs as chords, NURBS edges as chords within a thousandth of their control points' extent).
// eNotImplementedYet for a spline edge other than NURBS; eInvalidInput for a NURBS edge that is no curve.
Acad::ErrorStatus TraceHatchLoop(const AcDbHatch::Loop& loop, std::vector<HatchSegment>& out);

}  // namespace kvs::standin::host
