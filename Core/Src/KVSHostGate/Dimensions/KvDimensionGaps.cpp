// The gaps of a platform dimension cut into the lines and arcs of its host dimension's block.
//
// Implementation notes: a gap is measured along its piece (the extension line or dimension line rebuilt
// from the dimension's definition), while the block holds the host's own drawing of that piece, which
// may start elsewhere (an extension line begins past its offset) or be drawn in several curves. So each
// gap end is found on the piece, taken into the block, and looked for on the block's curve; a gap is
// cut into the curve that holds its middle, and stays in the working list for the next curve otherwise.
#include "Dimensions/KvDimensionPieces.h"

#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Object manager mode bit under which the blocks of dimensions are left alone.
constexpr DWORD kModeNoGaps = 0x10;
// Narrower gaps are never cut; also how far an arc's radius may differ from its piece's.
constexpr double kMinGapWidth = 1e-4;
constexpr double kRadiusTolerance = 1e-4;
// How far (in the curve's parameter) a gap's middle may lie outside a split piece and still be on it:
// the middle of one gap can be the end of another that overlaps it.
constexpr double kOnPiece = 1e-9;
// The order the pieces are tried on each curve of the block: the dimension line first.
constexpr std::int32_t kPieceOrder[] = {KVS_DIMPIECE_DIMENSION_LINE, KVS_DIMPIECE_EXTENSION_0,
                                        KVS_DIMPIECE_EXTENSION_1};

// The piece's curve: its segment or arc; null for any other geometry.
const KvGeCurve3d* PieceCurve(const KvsEntityGeometry& geometry) {
  switch (geometry.geometryType()) {
    case KvsEntityGeometry::kLine:
      return &geometry.line();
    case KvsEntityGeometry::kCircArc:
      return &geometry.circarc();
    default:
      return nullptr;
  }
}

double DistanceToLine(const AcGePoint3d& point, const AcGePoint3d& origin, const AcGeVector3d& unit) {
  const AcGeVector3d offset = point - origin;
  return (offset - unit * offset.dotProduct(unit)).length();
}

// A straight piece matches a host line parallel to it on whose line both its ends lie; an arc piece a
// host arc with its centre and, within 1e-4, its radius.
bool CurveMatchesPiece(const AcDbCurve& curve, const KvGeCurve3d& piece, const AcGeMatrix3d& blockMatrix) {
  const KvGeTol& tol = KvGeContext::gTol;
  if (piece.type() == KvGe::kLineSeg3d) {
    const AcDbLine* line = AcDbLine::cast(&curve);
    if (!line) return false;
    const auto& segment = static_cast<const KvGeLineSeg3d&>(piece);
    const AcGePoint3d start = blockMatrix * kv2ac(segment.startPoint());
    const AcGePoint3d end = blockMatrix * kv2ac(segment.endPoint());
    const AcGeVector3d along = line->endPoint() - line->startPoint();
    if (along.isZeroLength() || (end - start).isZeroLength()) return false;
    const AcGeVector3d unit = along.normal();
    return unit.crossProduct((end - start).normal()).length() <= tol.equalVector() &&
           DistanceToLine(start, line->startPoint(), unit) <= tol.equalPoint() &&
           DistanceToLine(end, line->startPoint(), unit) <= tol.equalPoint();
  }
  if (piece.type() == KvGe::kCircArc3d) {
    const AcDbArc* arc = AcDbArc::cast(&curve);
    if (!arc) return false;
    const auto& round = static_cast<const KvGeCircArc3d&>(piece);
    return arc->center().distanceTo(blockMatrix * kv2ac(round.center())) <= tol.equalPoint() &&
           std::fabs(arc->radius() - round.radius()) <= kRadiusTolerance;
  }
  return false;
}

// The piece's point at a parameter, in block coordinates.
AcGePoint3d PointInBlock(const KvGeCurve3d& piece, double param, const AcGeMatrix3d& blockMatrix) {
  return blockMatrix * kv2ac(piece.evalPoint(param));
}

// Gap positions ascending; a position that is no number goes last (the cut skips it).
bool PositionBefore(const KvDimGap& a, const KvDimGap& b) {
  if (std::isnan(a.position)) return false;
  return std::isnan(b.position) || a.position < b.position;
}

// The parameter range of a split piece on the curve it was cut from.
bool RangeOnCurve(const AcDbCurve& curve, const AcDbCurve& piece, double& from, double& to) {
  AcGePoint3d start, end;
  return piece.getStartPoint(start) == Acad::eOk && piece.getEndPoint(end) == Acad::eOk &&
         curve.getParamAtPoint(start, from) == Acad::eOk && curve.getParamAtPoint(end, to) == Acad::eOk;
}

}  // namespace

bool KvCutDimensionGaps(std::int32_t piece, AcDbCurve* curve, KvsArray<KvDimGap>& gaps,
                        AcDbBlockTableRecord* block, const KvsEntityGeometry& pieceGeometry,
                        const AcGeMatrix3d& blockMatrix) {
  const KvGeCurve3d* pieceCurve = PieceCurve(pieceGeometry);
  if (!curve || !block || !pieceCurve || !CurveMatchesPiece(*curve, *pieceCurve, blockMatrix)) return false;

  KvGeInterval interval(1e-12);
  pieceCurve->getInterval(interval);
  const double lower = interval.lowerBound();
  AcGeDoubleArray cuts;
  std::vector<double> markers;  // the curve's parameter at the middle of each gap found on it
  std::vector<int> found;       // those gaps' places in the working list
  for (int i = 0; i < gaps.GetSize(); ++i) {
    const KvDimGap& gap = gaps[i];
    if (gap.piece != piece || !std::isfinite(gap.position) || !std::isfinite(gap.width) ||
        gap.width < kMinGapWidth)
      continue;
    const double first = pieceCurve->paramAtLength(lower, gap.position - gap.width / 2);
    const double second = pieceCurve->paramAtLength(lower, gap.position + gap.width / 2);
    double firstOnCurve = 0.0, secondOnCurve = 0.0, middle = 0.0;
    const bool hasFirst =
        curve->getParamAtPoint(PointInBlock(*pieceCurve, first, blockMatrix), firstOnCurve) == Acad::eOk;
    const bool hasSecond =
        curve->getParamAtPoint(PointInBlock(*pieceCurve, second, blockMatrix), secondOnCurve) == Acad::eOk;
    if (!hasFirst && !hasSecond) continue;
    const AcGePoint3d middlePoint = PointInBlock(*pieceCurve, (first + second) / 2, blockMatrix);
    if (curve->getParamAtPoint(middlePoint, middle) != Acad::eOk) continue;
    markers.push_back(middle);
    if (hasFirst) cuts.append(firstOnCurve);
    if (hasSecond) cuts.append(secondOnCurve);
    found.push_back(i);
  }
  if (cuts.isEmpty()) return false;

  std::sort(cuts.asArrayPtr(), cuts.asArrayPtr() + cuts.length());
  AcDbVoidPtrArray pieces;
  if (curve->getSplitCurves(cuts, pieces) != Acad::eOk) {
    LOGERR(E_FAIL);
    for (void* made : pieces.items()) delete static_cast<AcDbEntity*>(made);
    return false;
  }
  for (auto it = found.rbegin(); it != found.rend(); ++it) gaps.RemoveAt(*it);

  for (void* made : pieces.items()) {
    std::unique_ptr<AcDbCurve> split(static_cast<AcDbCurve*>(made));
    double from = 0.0, to = 0.0;
    const bool ranged = RangeOnCurve(*curve, *split, from, to);
    const bool inGap = ranged && std::any_of(markers.begin(), markers.end(), [&](double marker) {
                         return marker >= from - kOnPiece && marker <= to + kOnPiece;
                       });
    if (inGap) continue;
    // The split piece keeps the properties the host gave the curve.
    (void)split->setColor(curve->color());
    (void)split->setLineWeight(curve->lineWeight());
    (void)split->setLinetype(curve->linetypeId());
    if (block->appendAcDbEntity(split.get()) != Acad::eOk) {
      LOGERR(E_FAIL);
      continue;
    }
    split.release()->close();
  }
  LOGERRIF(curve->erase() != Acad::eOk, E_FAIL);
  return true;
}

HRESULT KvApplyDimensionGaps(AcDbDimension* pDim, const KvDimensionData* data) {
  if (gpKvObjManager && (gpKvObjManager->GetMode() & kModeNoGaps)) return E_ACCESSDENIED;
  if (!pDim || !data) return E_INVALIDARG;
  if (data->gaps.GetSize() <= 0) return S_FALSE;

  AcDbObject* object = nullptr;
  if (OpenObject(object, pDim->dimBlockId(), AcDb::kForWrite) != S_OK || !object) return E_ACCESSDENIED;
  AcDbBlockTableRecord* block = AcDbBlockTableRecord::cast(object);
  if (!block) {
    CloseObject(object);
    return E_NOINTERFACE;
  }
  AcDbBlockTableRecordIterator* raw = nullptr;
  if (block->newIterator(raw) != Acad::eOk || !raw) {
    CloseObject(object);
    return E_FAIL;
  }
  const std::unique_ptr<AcDbBlockTableRecordIterator> iterator(raw);

  KvsArray<KvDimGap> gaps;
  try {
    gaps.Copy(data->gaps);
  } catch (...) {
    CloseObject(object);
    return E_OUTOFMEMORY;
  }
  std::stable_sort(gaps.GetData(), gaps.GetData() + gaps.GetSize(), PositionBefore);
  KvsEntityGeometry pieces[3];
  bool present[3] = {};
  for (std::int32_t piece : kPieceOrder) present[piece] = KvGetDimensionPiece(piece, pDim, pieces[piece]);
  const AcGeMatrix3d blockMatrix = AcGeMatrix3d::translation(block->origin() - pDim->dimBlockPosition());

  bool changed = false;
  for (; !iterator->done() && gaps.GetSize() > 0; iterator->step()) {
    AcDbObjectId id;
    AcDbEntity* entity = nullptr;
    if (iterator->getEntityId(id) != Acad::eOk || OpenObject(entity, id, AcDb::kForWrite) != S_OK || !entity)
      continue;
    if (AcDbCurve* curve = AcDbCurve::cast(entity)) {
      for (std::int32_t piece : kPieceOrder) {
        if (present[piece] && KvCutDimensionGaps(piece, curve, gaps, block, pieces[piece], blockMatrix)) {
          changed = true;
          break;
        }
      }
    }
    CloseObject(entity);
  }
  CloseObject(object);
  if (changed) pDim->draw();
  return S_OK;
}
