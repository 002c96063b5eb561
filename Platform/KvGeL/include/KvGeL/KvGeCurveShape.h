// Curve operations over any platform curve: the plane or line it lies in, the closest point (also
// along a direction), the parameter of a point on the curve's continuation beyond its ends, and moving
// its ends to a new parameter interval.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGePlane.h>

// True when the curve spans exactly one plane (every point within tol.equalPoint() of it), given in
// plane: arcs and elliptical arcs by their own plane, other kinds through points along them (16 per
// unit of parameter, so a polyline's vertices are among them). A curve on one line or at one point
// answers false (see KvGeIsLinear), as does an unbounded one.
KVS_KVGEL_API bool KvGeIsPlanar(const KvGeCurve3d& curve, KvGePlane& plane, const KvGeTol& tol = KvGeContext::gTol);
// True when the curve lies on one line within tol.equalPoint(), given in line (a point of the curve and
// a unit direction); false for a curve shrunk to a point.
KVS_KVGEL_API bool KvGeIsLinear(const KvGeCurve3d& curve, KvGeLine3d& line, const KvGeTol& tol = KvGeContext::gTol);
// The curve point nearest to the point, within a bounded curve (paramOf's point, refined; a NURBS
// curve's through GeoCore).
KVS_KVGEL_API KvGePoint3d KvGeClosestPointTo(const KvGeCurve3d& curve, const KvGePoint3d& point,
                                             const KvGeTol& tol = KvGeContext::gTol);
// The curve point whose projection along direction comes nearest to the point's projection (both
// projected onto a plane normal to direction). False, result untouched, for a zero or non-finite
// direction or point and for an unbounded curve.
KVS_KVGEL_API bool KvGeProjClosestPointTo(const KvGeCurve3d& curve, const KvGePoint3d& point,
                                          const KvGeVector3d& direction, KvGePoint3d& result,
                                          const KvGeTol& tol = KvGeContext::gTol);
// Moves the curve's ends to the interval's bounds along its own parametrization continued beyond its
// ends: a segment's line (its parameter then runs from 0 to 1 again), an arc's circle or ellipse. False,
// the curve unchanged, for other kinds (line, ray, NURBS, polyline, composite) and for an interval that
// is not bounded, not finite, empty, or (for an arc) longer than a full turn.
KVS_KVGEL_API bool KvGeSetInterval(KvGeCurve3d& curve, const KvGeInterval& interval);
// The parameter of the point's nearest point on that continued curve: a segment's whole line, an arc's
// whole circle or ellipse (the angle nearer to the arc's interval: beyond its end or before its start).
// Other kinds answer paramOf, which stays within the curve.
KVS_KVGEL_API double KvGeParamOnExtension(const KvGeCurve3d& curve, const KvGePoint3d& point,
                                          const KvGeTol& tol = KvGeContext::gTol);
