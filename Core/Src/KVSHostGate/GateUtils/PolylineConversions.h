// Conversions between the host's polylines and the platform polyline.
#pragma once

#include <Windows/Types.h>

#include <KvTyp/KvTypGeometry.h>

#include <Host/AcGe.h>

class AcDbPolyline;
class AcDb2dPolyline;
class AcDb3dPolyline;

// Host to platform; out is replaced. A lightweight polyline keeps its points, bulges, normal, closed
// flag and constant width, each vertex identifier becoming the vertex's persistent data (E_INVALIDARG
// without a polyline).
HRESULT PolylineToPline3d(kvsPline3d& out, const AcDbPolyline* pPolyline);
// A simple or curve-fit 2D polyline goes through a lightweight copy (E_FAIL when that fails); a
// spline-fit one keeps its spline control vertices only, with bulges and widths (E_FAIL below two).
HRESULT Polyline2dToPline3d(kvsPline3d& out, const AcDb2dPolyline* pPolyline);
// A simple 3D polyline's vertices and closed flag (E_NOTIMPL for a spline-fit one, E_FAIL without one).
HRESULT Polyline3dToPline3d(kvsPline3d& out, const AcDb3dPolyline* pPolyline);

// Platform to host: the host polyline (open for write, or in no database) becomes simple, its vertices
// are replaced by one per platform vertex, and it is closed as the platform polyline is. A 2D polyline
// takes the platform polyline's plane (PolylinePlane) as its normal and elevation, and each vertex its
// place in that plane, its bulge about the normal, its widths (the constant width when there is one)
// and its persistent data as its identifier. E_INVALIDARG without a polyline, for one without vertices
// and, for a 2D polyline, for one that is not planar.
HRESULT Pline3dToPolyline2d(AcDb2dPolyline* pPoly, const kvsPline3d& pline);
HRESULT Pline3dToPolyline3d(AcDb3dPolyline* pPoly, const kvsPline3d& pline);

// The plane the host's planar polylines keep a platform polyline in: its normal turned towards +Z, the
// elevation along it, and the plane's frame by the host's arbitrary-axis rule.
struct PolylinePlane {
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  double elevation = 0.0;
  AcGeVector3d xAxis = AcGeVector3d::kXAxis;
  AcGeVector3d yAxis = AcGeVector3d::kYAxis;
  // A point in the plane's frame (exactly its x and y when the frame is the world's).
  AcGePoint2d inPlane(const KvGePoint3d& point) const;
};
// False when the polyline is not planar within the default tolerance.
bool GetPolylinePlane(const kvsPline3d& pline, PolylinePlane& plane);
