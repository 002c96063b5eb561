// The adapter's geometry parameters: a point on an arrowhead tip (pieces 3 and 4) or on one of the
// dimension's pieces (0 to 2, with the length along the piece), and back.
#include "Dimensions/KvDbDimension.h"

#include "Dimensions/KvDimensionPieces.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenedObject.h"

#include <KvTyp/KvTypDimension.h>
#include <KvsPtr.h>

#include <Host/AcDbDimensions.h>

#include <cmath>

namespace {

// The tolerance of a piece's parameter interval: lengths are measured from its lower bound.
constexpr double kIntervalTol = 1e-12;

// The id of the host dimension an adapter stands for: the id link map's, else the bound id.
AcDbObjectId HostDimensionId(const kvsWorkID& workId, const AcDbObjectId& boundId) {
  const AcDbObjectId id = gIdsManager.getIdByKvsId(workId);
  return id.isNull() ? boundId : id;
}

// The lower bound of the curve's parameter interval.
double LowerBound(const KvGeCurve3d& curve) {
  KvGeInterval interval(kIntervalTol);
  curve.getInterval(interval);
  return interval.lowerBound();
}

// The parameter of the point on the piece's curve; false when the point is not on it (global tolerance).
bool ParamOnPiece(const KvsEntityGeometry& piece, const KvGePoint3d& point, double& param) {
  const KvGeCurve3d* curve = piece.asCurve();
  if (!curve) return false;
  param = curve->paramOf(point);
  return curve->evalPoint(param).isEqualTo(point);
}

}  // namespace

HRESULT KvDbDimension::getParamAtPoint(const KvGePoint3d& point, KvGeometryParam& param) {
  param.purge();
  if (!m_pSink.p) return E_POINTER;
  MComQIPtr<IKvDimension, &IID_IKvDimension> dimension;
  dimension = m_pSink.p;
  if (!dimension) return E_POINTER;

  // The arrowhead tips come first, so a tip that also lies on an extension line is an arrowhead. An
  // arrowhead that cannot be read is passed over.
  for (std::int32_t side = 0; side < 2; ++side) {
    kvsArrow arrow;
    if (FAILED(dimension->getArrow(side, arrow)) || !arrow.position.isEqualTo(point)) continue;
    param.m_kind = KVS_DIMPIECE_ARROW_0 + side;
    param.m_targetId = m_ID;
    return S_OK;
  }

  const OpenedObject<AcDbObject> host(HostDimensionId(m_ID, m_acadId), AcDb::kForRead);
  if (!host) return E_ACCESSDENIED;
  const AcDbDimension* pDim = AcDbDimension::cast(host.get());
  if (!pDim) return E_FAIL;
  for (std::int32_t piece = KVS_DIMPIECE_EXTENSION_0; piece <= KVS_DIMPIECE_DIMENSION_LINE; ++piece) {
    KvsEntityGeometry geometry;
    double at = 0.0;
    if (!KvGetDimensionPiece(piece, pDim, geometry) || !ParamOnPiece(geometry, point, at)) continue;
    const KvGeCurve3d& curve = *geometry.asCurve();
    param.m_kind = piece;
    param.m_parameter = curve.length(LowerBound(curve), at);
    param.m_targetId = m_ID;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT KvDbDimension::getPointAtParam(const KvGeometryParam& param, KvGePoint3d& point,
                                       KvsEntityGeometry* geometry) {
  if (geometry) geometry->setNull();
  const std::int32_t piece = param.m_kind;
  if (piece == KVS_DIMPIECE_ARROW_0 || piece == KVS_DIMPIECE_ARROW_1) {
    if (!m_pSink.p) return E_POINTER;
    MComQIPtr<IKvDimension, &IID_IKvDimension> dimension;
    dimension = m_pSink.p;
    if (!dimension) return E_POINTER;
    kvsArrow arrow;
    if (FAILED(dimension->getArrow(piece - KVS_DIMPIECE_ARROW_0, arrow))) return E_FAIL;
    point = arrow.position;
    if (geometry) geometry->setArrow(arrow);
    return S_OK;
  }
  if (piece < KVS_DIMPIECE_EXTENSION_0 || piece > KVS_DIMPIECE_DIMENSION_LINE) return E_INVALIDARG;
  // A length that is no number would give a point that is none.
  if (!std::isfinite(param.m_parameter)) return E_INVALIDARG;

  KvsEntityGeometry pieceGeometry;
  {
    const OpenedObject<AcDbObject> host(HostDimensionId(m_ID, m_acadId), AcDb::kForRead);
    if (!host) return E_ACCESSDENIED;
    const AcDbDimension* pDim = AcDbDimension::cast(host.get());
    if (!pDim || !KvGetDimensionPiece(piece, pDim, pieceGeometry)) return E_INVALIDARG;
  }
  const KvGeCurve3d* curve = pieceGeometry.asCurve();
  if (!curve) return E_INVALIDARG;
  point = curve->evalPoint(curve->paramAtLength(LowerBound(*curve), param.m_parameter, true));
  if (geometry) *geometry = pieceGeometry;
  return S_OK;
}
