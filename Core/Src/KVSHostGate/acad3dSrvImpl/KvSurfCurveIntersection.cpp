// The curve/surface intersection handed to the host's geometry library.
#include "acad3dSrvImpl/KvSurfCurveIntersection.h"

#include <Host/AcGeCurveSurfInt.h>
#include <Host/AcGeCurves.h>
#include <Host/AcGeSurface.h>
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGeSurfaces.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <algorithm>
#include <memory>

#include "EntCvt/CEntCvt.h"

namespace {

// The parameter of the point of point + t·direction nearest to target (0 for a zero direction).
double NearestParameter(const KvGePoint3d& point, const KvGeVector3d& direction, const KvGePoint3d& target) {
  const double length2 = direction.dotProduct(direction);
  return length2 > 0.0 ? (target - point).dotProduct(direction) / length2 : 0.0;
}

// The host curve standing for a platform curve: an infinite line cut to the segment c - d .. c + d (c its
// point nearest the centre of the box (min, max), d its direction as long as the box's diagonal); a ray
// from its base point through c + d, which lies ahead on the ray itself, so the ray keeps its direction;
// any other curve converted. The conversion's answer.
HRESULT HostCurve(const KvGeCurve3d& kvCurve, const KvGePoint3d& min, const KvGePoint3d& max,
                  std::unique_ptr<AcGeCurve3d>& pAcCrv) {
  if (kvCurve.type() == KvGe::kRay3d) {
    const auto& ray = static_cast<const KvGeRay3d&>(kvCurve);
    pAcCrv = std::make_unique<AcGeRay3d>(kv2ac(ray.pointOnLine()), kv2ac(ray.direction()));
    return S_OK;
  }
  if (kvCurve.type() == KvGe::kLine3d) {
    const auto& line = static_cast<const KvGeLine3d&>(kvCurve);
    const KvGePoint3d middle = min + (max - min) * 0.5;
    const KvGePoint3d c = line.evalPoint(NearestParameter(line.pointOnLine(), line.direction(), middle));
    const double length = line.direction().length();
    const KvGeVector3d d = length > 0.0 ? line.direction() * (min.distanceTo(max) / length) : KvGeVector3d();
    pAcCrv = std::make_unique<AcGeLineSeg3d>(kv2ac(c - d), kv2ac(c + d));
    return S_OK;
  }
  return CEntCvt::ConvertAcCurve(&kvCurve, pAcCrv);
}

}  // namespace

void KvSortSurfCurveHits(std::vector<KvSurfCurveHit>& hits) {
  std::sort(hits.begin(), hits.end(),
            [](const KvSurfCurveHit& a, const KvSurfCurveHit& b) { return a.m_parameter < b.m_parameter; });
}

bool KvSurfaceBoundingPoints(const KvGeSurface* surface, const kvsBoundBlock& bounds, KvGePoint3d& min,
                             KvGePoint3d& max) {
  if (!surface) return false;
  if (surface->type() != KvGe::kNurbSurface) {
    if (!bounds.isValid()) return false;
    bounds.getMinMaxPoints(min, max);
    return true;
  }
  const std::vector<KvGePoint3d>& controlPoints =
      static_cast<const KvGeNurbSurface*>(surface)->value().controlPoints();
  if (controlPoints.empty()) return false;
  KvGePoint3d low = controlPoints.front(), high = controlPoints.front();
  for (const KvGePoint3d& point : controlPoints) {
    low.set(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
    high.set(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
  }
  min = low;
  max = high;
  return true;
}

bool KvIntersectSurfaceAndCurve(const KvGeSurface* surface, const KvGePoint3d& min, const KvGePoint3d& max,
                                const KvGeCurve3d& curve, KvsArray<KvGePoint3d>& points,
                                KvsArray<KvGeVector3d>* normals, const KvGeTol& tol) {
  points.RemoveAll();
  if (normals) normals->RemoveAll();
  const AcGeTol hostTol = kv2ac(tol);

  std::unique_ptr<AcGeCurve3d> pAcCrv;
  if (const HRESULT hr = HostCurve(curve, min, max, pAcCrv); FAILED(hr) || !pAcCrv) {
    ReportError(FAILED(hr) ? hr : E_FAIL, u"ERRRET3 marco, expr:CEntCvt::ConvertAcCurve(&kvCurve, pAcCrv) ",
                __FILE__, __LINE__);
    return false;
  }
  std::unique_ptr<AcGeSurface> pAcSurf;
  if (const HRESULT hr = CEntCvt::ConvertAcSurface(surface, pAcSurf); FAILED(hr) || !pAcSurf) {
    ReportError(FAILED(hr) ? hr : E_FAIL,
                u"ERRRET3 marco, expr:CEntCvt::ConvertAcSurface(kvSurfGeom.asSurface(), pAcSurf) ", __FILE__,
                __LINE__);
    return false;
  }

  const AcGeCurveSurfInt intersection(*pAcCrv, *pAcSurf, hostTol);
  AcGe::AcGeIntersectError error = AcGe::kXXOk;
  const int count = intersection.numIntPoints(error);
  std::vector<KvSurfCurveHit> hits;
  for (int i = 0; i < count; ++i) {
    AcGePointOnCurve3d onCurve;
    AcGePointOnSurface onSurface;
    intersection.getPointOnCurve(i, onCurve, error);
    if (error != AcGe::kXXOk) continue;
    intersection.getPointOnSurface(i, onSurface, error);
    if (error != AcGe::kXXOk) continue;
    hits.emplace_back(ac2kv(onSurface.point()), ac2kv(onSurface.normal()), onCurve.parameter());
  }
  KvSortSurfCurveHits(hits);

  points.SetSize(static_cast<int>(hits.size()));
  if (normals) normals->SetSize(static_cast<int>(hits.size()));
  for (std::size_t i = 0; i < hits.size(); ++i) {
    points[static_cast<int>(i)] = hits[i].m_point;
    if (normals) (*normals)[static_cast<int>(i)] = hits[i].m_normal;
  }
  return !hits.empty();
}

bool KvSurfCurveIntersection(const KvsEntityGeometry& kvSurfGeom, const KvGeCurve3d& curve,
                             KvsArray<KvGePoint3d>& points, KvsArray<KvGeVector3d>* normals,
                             const KvGeTol& tol) {
  points.RemoveAll();
  if (normals) normals->RemoveAll();
  if ((kvSurfGeom.geometryType() & KvsEntityGeometry::kSurfaceKinds) == 0) return false;
  KvGePoint3d min, max;
  KvSurfaceBoundingPoints(kvSurfGeom.asSurface(), kvSurfGeom.getBoundBlock(), min, max);
  return KvIntersectSurfaceAndCurve(kvSurfGeom.asSurface(), min, max, curve, points, normals, tol);
}
