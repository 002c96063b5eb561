// Conversions between the host's polylines and the platform polyline.
#pragma once

#include <Windows/Types.h>

#include <KvTyp/KvTypGeometry.h>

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
// are replaced by one per platform vertex, and it is closed as the platform polyline is. A 2D vertex
// keeps its bulge about +Z, its widths (the constant width when there is one) and its persistent data as
// its identifier. E_INVALIDARG without a polyline or for one without vertices.
HRESULT Pline3dToPolyline2d(AcDb2dPolyline* pPoly, const kvsPline3d& pline);
HRESULT Pline3dToPolyline3d(AcDb3dPolyline* pPoly, const kvsPline3d& pline);
