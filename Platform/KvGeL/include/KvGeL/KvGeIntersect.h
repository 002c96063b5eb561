// Intersections, on-curve tests and the colinearity of the platform's lines, rays, segments and
// circular arcs, and the plane matrices and the angle about an axis for the KvGe values (the arithmetic
// is GeoCore's, so the host's values share it).
#pragma once

#include <KvGeL/KvGeCurves.h>

#include <GeoCore/GePlaneMatrix.h>

// The point where two lines (or rays) meet within the tolerance; false for parallel lines, skew lines
// further apart than tol.equalPoint(), or a meeting outside either's interval.
KVS_KVGEL_API bool kvgeIntersectWith(const KvGeLine3d& line1, const KvGeLine3d& line2, KvGePoint3d& point,
                                     const KvGeTol& tol = KvGeContext::gTol);
// The two carry the same infinite line (directions parallel, either sense, within tol.equalVector(), and
// a point of the second within tol.equalPoint() of the first).
KVS_KVGEL_API bool kvgeIsColinearTo(const KvGeLine3d& line1, const KvGeLine3d& line2,
                                    const KvGeTol& tol = KvGeContext::gTol);
// The point lies within tol.equalPoint() of the segment or the arc.
KVS_KVGEL_API bool kvgeIsOn(const KvGeLineSeg3d& segment, const KvGePoint3d& point,
                            const KvGeTol& tol = KvGeContext::gTol);
KVS_KVGEL_API bool kvgeIsOn(const KvGeCircArc3d& arc, const KvGePoint3d& point, const KvGeTol& tol = KvGeContext::gTol);
// The points where the line (or ray, within its interval) meets the arc, in order along the line: count
// 0 to 2 (touching counts once). False when there is none.
KVS_KVGEL_API bool kvgeIntersectWith(const KvGeCircArc3d& arc, const KvGeLine3d& line, int& count, KvGePoint3d& first,
                                     KvGePoint3d& second, const KvGeTol& tol = KvGeContext::gTol);
