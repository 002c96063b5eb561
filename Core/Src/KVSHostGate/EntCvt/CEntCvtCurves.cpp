// Platform curves and surfaces handed to the host's geometry library (the curve and surface intersection hook).
#include "EntCvt/CEntCvt.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcGeCurves.h>
#include <Host/AcGeNurbSurface.h>

#include <KvGeL/KvGeSurfaces.h>

HRESULT CEntCvt::ConvertAcCurve(const KvGeCurve3d* pCurve, std::unique_ptr<AcGeCurve3d>& pOut) {
  RETERRIF(!pCurve, E_FAIL);
  switch (pCurve->type()) {
    case KvGe::kLine3d: {
      const auto* line = static_cast<const KvGeLine3d*>(pCurve);
      pOut = std::make_unique<AcGeLine3d>(kv2ac(line->pointOnLine()), kv2ac(line->direction()));
      return S_OK;
    }
    case KvGe::kLineSeg3d: {
      const auto* segment = static_cast<const KvGeLineSeg3d*>(pCurve);
      pOut = std::make_unique<AcGeLineSeg3d>(kv2ac(segment->startPoint()), kv2ac(segment->endPoint()));
      return S_OK;
    }
    case KvGe::kRay3d: {
      const auto* ray = static_cast<const KvGeRay3d*>(pCurve);
      pOut = std::make_unique<AcGeRay3d>(kv2ac(ray->pointOnLine()), kv2ac(ray->direction()));
      return S_OK;
    }
    default:
      return E_NOTIMPL;
  }
}

HRESULT CEntCvt::ConvertAcSurface(const KvGeSurface* pSurface, std::unique_ptr<AcGeSurface>& pOut) {
  RETERRIF(!pSurface, E_FAIL);
  if (pSurface->type() != KvGe::kNurbSurface) return E_NOTIMPL;
  const KvGeNurbSurface::Value& value = static_cast<const KvGeNurbSurface*>(pSurface)->value();
  AcGePoint3dArray points;
  for (const KvGePoint3d& point : value.controlPoints()) points.append(kv2ac(point));
  AcGeDoubleArray weights;
  for (const double weight : value.weights()) weights.append(weight);
  // The platform's knots (tolerance 1e-9) go into host knot vectors of the host's global knot tolerance.
  const std::vector<double>& u = value.knotsInU();
  const std::vector<double>& v = value.knotsInV();
  const AcGeKnotVector knotsU(static_cast<int>(u.size()), u.data(), AcGeKnotVector::kGlobalTolerance);
  const AcGeKnotVector knotsV(static_cast<int>(v.size()), v.data(), AcGeKnotVector::kGlobalTolerance);
  auto surface = std::make_unique<AcGeNurbSurface>();
  RETERRIF(surface->set(value.degreeInU(), value.degreeInV(), value.propertiesInU(), value.propertiesInV(),
                        value.numControlPointsInU(), value.numControlPointsInV(), points, weights, knotsU, knotsV,
                        AcGeContext::gTol) != Acad::eOk,
           E_FAIL);
  if (value.isNormalReversed()) surface->reverseNormal();
  pOut = std::move(surface);
  return S_OK;
}
