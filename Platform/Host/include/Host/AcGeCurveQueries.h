// Queries of the host's lines, arcs and vectors that the curve classes do not carry as members (their
// header is in most files of the tree): two lines' meeting point, an arc's parameter of a point and
// whether a point lies on it, and whether two vectors point the same way. The arithmetic is GeoCore's.
#pragma once

#include <Host/AcGe.h>
#include <Host/AcGeCurves.h>

// The point where the two lines meet: false for parallel lines or lines that pass further apart than
// tol.equalPoint() (the point is left as it was).
KVS_HOST_API bool acgeIntersectWith(const AcGeLine3d& line1, const AcGeLine3d& line2, AcGePoint3d& point,
                                    const AcGeTol& tol = AcGeContext::gTol);
// The angle of the point's projection into the arc's plane, counted from the reference vector about the
// normal and brought into [start angle, start angle + 2 pi); the start angle for the centre.
KVS_HOST_API double acgeParamOf(const AcGeCircArc3d& arc, const AcGePoint3d& point);
// The point lies on the arc: within tol.equalPoint() of it (its ends included).
KVS_HOST_API bool acgeIsOn(const AcGeCircArc3d& arc, const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol);
// Both vectors non-zero and their unit vectors within tol.equalVector(): parallel and the same way.
KVS_HOST_API bool acgeIsCodirectionalTo(const AcGeVector3d& v, const AcGeVector3d& w,
                                        const AcGeTol& tol = AcGeContext::gTol);
