// Platform curves handed to the host's geometry library (the curve and surface intersection hook).
#include "EntCvt/CEntCvt.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcGeCurves.h>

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
