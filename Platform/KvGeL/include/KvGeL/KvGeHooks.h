// Procedures the platform's geometry library calls when a module has installed them.
#pragma once

#include <KvGeL/KvGe.h>

class KvGeCurve3d;
class KvsEntityGeometry;
// The platform's array (KvsArray.h); declared here only, so the library does not build its switches.
template <class TYPE, class ARG_TYPE>
class KvsArray;

// The intersection of a surface with a curve: the points in order along the curve and, when normals is
// not null, the surface normal at each; true when at least one intersection was found.
using KvExternalSurfCurveIntersectionProcType = bool (*)(const KvsEntityGeometry& surface, const KvGeCurve3d& curve,
                                                         KvsArray<KvGePoint3d, const KvGePoint3d&>& points,
                                                         KvsArray<KvGeVector3d, const KvGeVector3d&>* normals,
                                                         const KvGeTol& tol);

// Installed by a module that supplies the intersection (null: none; the library's own methods only).
extern KVS_KVGEL_API KvExternalSurfCurveIntersectionProcType pExternalSurfCurveIntersectionProc;
