// The curve/surface intersection the platform's geometry library calls (pExternalSurfCurveIntersectionProc):
// the platform's surface and curve handed to the host's intersection, the points ordered along the curve.
//
// Implementation notes: the host intersects bounded curves more reliably than infinite ones, so an
// infinite line becomes the segment reaching one diagonal of the surface's bounding box to each side of
// the line's point nearest the box centre, and a ray is cut the same way ahead of its base point. A point
// the host cannot evaluate on the curve or on the surface is left out, so points and normals always have
// the same length.
#pragma once

#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>

#include <cstdint>
#include <vector>

class KvGeCurve3d;
class KvGeSurface;
class KvsEntityGeometry;

// One intersection: the surface point, the surface normal there and the point's parameter on the curve.
struct KvSurfCurveHit {
  KvSurfCurveHit() = default;
  KvSurfCurveHit(const KvGePoint3d& point, const KvGeVector3d& normal, double parameter)
      : m_point(point), m_normal(normal), m_parameter(parameter) {}

  KvGePoint3d m_point;
  KvGeVector3d m_normal;
  double m_parameter = -0.12345;  // unset
};

// Orders hits by ascending curve parameter (no particular order among equal parameters).
void KvSortSurfCurveHits(std::vector<KvSurfCurveHit>& hits);

// The corners bounding a surface: for a NURBS surface the componentwise minimum and maximum of its control
// points, for another surface the corners of the surface item's bound block (bounds). False, corners
// untouched, without a surface, for a NURBS surface without control points and for an invalid block.
bool KvSurfaceBoundingPoints(const KvGeSurface* surface, const kvsBoundBlock& bounds, KvGePoint3d& min,
                             KvGePoint3d& max);

// The intersection of a platform surface, bounded by min and max, with a platform curve: both arrays
// emptied first (normals may be null), then the surface points (and normals) of every hit the host
// evaluates, ordered along the curve. An infinite line (kind 19) is cut by the bounding box; a ray (27)
// and any other curve go to the host as they are, the others as CEntCvt::ConvertAcCurve makes them. False,
// logged, when the curve or the surface cannot be handed to the host; false when nothing was found.
bool KvIntersectSurfaceAndCurve(const KvGeSurface* surface, const KvGePoint3d& min, const KvGePoint3d& max,
                                const KvGeCurve3d& curve, KvsArray<KvGePoint3d>& points,
                                KvsArray<KvGeVector3d>* normals, const KvGeTol& tol);

// The body of KvExternalSurfCurveIntersection (the wiring row SurfCurveIntersection): both arrays
// emptied, false for an item of no surface kind (KvsEntityGeometry::kSurfaceKinds), else the intersection
// of its surface bounded by KvSurfaceBoundingPoints.
bool KvSurfCurveIntersection(const KvsEntityGeometry& kvSurfGeom, const KvGeCurve3d& curve,
                             KvsArray<KvGePoint3d>& points, KvsArray<KvGeVector3d>* normals,
                             const KvGeTol& tol);
