// The body constructor's conversions of a body's host geometry into platform geometry: the exact surface
// of a face and the exact curve of an edge.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypSurfaces.h>

class AcGeSurface;
class AcGeExternalBoundedSurface;
class AcGeExternalCurve3d;

// The platform surface of a host surface: plane, sphere, cylinder, torus, cone or NURBS surface (any
// other kind: false). orientToSurface tells whether the face's material lies on the side the host's
// normal leaves: false turns a plane's and a NURBS surface's normal round and makes the closed
// analytic surfaces inner. geometry is the null item on every failure.
bool KvConvertHostSurface(const AcGeSurface* pAcSurf, KvsEntityGeometry& geometry, bool orientToSurface);

// The base surface of a face's bounded surface, converted as above; false (logged) without one.
bool KvConvertBoundedSurface(const AcGeExternalBoundedSurface* pSurface, KvsEntityGeometry& geometry,
                             bool orientToSurface);

// The platform curve of an edge's curve: the native segment, circular arc, elliptical arc or NURBS curve
// inside it (any other kind: logged, false). With simplify, a NURBS curve that is a segment or a
// circular arc within the 3D site's tolerance comes as that. geometry is the null item on failure.
bool KvConvertHostCurve(const AcGeExternalCurve3d* pCurve, KvsEntityGeometry& geometry, bool simplify);
