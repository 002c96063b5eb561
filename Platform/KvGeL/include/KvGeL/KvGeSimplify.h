// Simpler forms of a NURBS curve: the segment or circular arc it traces, when it traces one.
#pragma once

#include <KvGeL/KvGeCurves.h>

// A new curve (the caller deletes it) that traces the NURBS curve within the tolerance: a line segment
// between its end points when every control point lies within the tolerance of the line through them,
// else a circular arc (a full circle for a closed curve) when every point of a dense sampling lies
// within the tolerance of the circle through three of its points. Null when neither fits, for a curve
// without a bounded interval, and for a tolerance that is not above 0.
KVS_KVGEL_API KvGeCurve3d* SimplifyNurb(const KvGeNurbCurve3d& curve, double tolerance);
