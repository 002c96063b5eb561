// The linetype-shape drawer of the geometry-list renderer: the dashes of a repeated shape's base curve
// and its shape list placed along the curve at every period.
#include "KVSEntity/KvTextHatchShapeDrawers.h"

#include "EntCvt/CEntCvt.h"
#include "KVSEntity/KvGeometryRenderer.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Parameter tolerance of the curve walk.
constexpr double kParamTol = 1e-12;
constexpr KVS_STANDARD kShapeStandard = 0x8000;
// More periods than this along one curve cannot be told apart on any screen or sheet: the curve is then
// drawn plain.
constexpr double kMaxPeriods = 1 << 20;

using CurvePtr = std::unique_ptr<KvGeCurve3d>;

// The curve's parameter at a length from its start (lengths outside are clamped to the curve).
double ParamAtLength(const KvGeCurve3d& curve, double length) {
  KvGeInterval interval(kParamTol);
  curve.getInterval(interval);
  return curve.paramAtLength(interval.lowerBound(), std::max(0.0, length), true);
}

// Cuts the curve at each collected length after the first in turn: the pieces ending at the second,
// fourth, ... length are the dashes and are drawn, the others are gaps. Stops when nothing is left.
void DrawDashes(const KvGeCurve3d& curve, const std::vector<double>& lengths, AcGiCommonDraw* draw) {
  CurvePtr rest(curve.copy());
  double restStart = lengths.empty() ? 0.0 : lengths.front();
  for (std::size_t cut = 1; cut < lengths.size() && rest; ++cut) {
    KvGeCurve3d* piece = nullptr;
    KvGeCurve3d* after = nullptr;
    const double local = lengths[cut] - restStart;
    if (local > kParamTol) {
      rest->getSplitCurves(ParamAtLength(*rest, local), piece, after);
    } else {
      // Nothing lies between the last cut and this one: the whole rest stays.
      after = rest->copy();
    }
    const CurvePtr first(piece);
    rest.reset(after);
    restStart = std::max(restStart, lengths[cut]);
    if (cut % 2 == 1 && first) KvDrawCurve(first.get(), draw);
  }
}

// Keep-traits mode for a shape list whose items leave colour, lineweight and linetype all unset, so
// they draw in the traits of the repeated shape itself.
DWORD ShapeFlags(const kvsGeomEntArray& shape) {
  for (int i = 0; i < shape.GetSize(); ++i) {
    const KvsEntityGeometry& item = shape[i];
    if (item.color() != KVS_COLOR_UNSET || item.lineWeight() != KVS_LINEWEIGHT_UNSET ||
        item.linetypeCode() != 0)
      return 0;
  }
  return KVS_RENDER_KEEP_TRAITS;
}

// Draws the shape list in the frame of each position: X along the curve's first derivative, Y its
// quarter turn about Z.
void PlaceShapes(const KvGeCurve3d& curve, const std::vector<double>& positions, const kvsGeomEntArray& shape,
                 AcGiCommonDraw* draw, double scale, AcDbEntity* entity, AcDbDatabase* database) {
  const DWORD flags = ShapeFlags(shape);
  AcGiGeometry& geometry = *draw->rawGeometry();
  for (const double position : positions) {
    const double param = ParamAtLength(curve, position);
    const KvGePoint3d point = curve.evalPoint(param);
    const KvGeVector3d derivs = curve.evalDeriv(param);
    CONTINUEERRIF(!derivs.length(), E_FAIL);
    const KvGeVector3d yAxis = -(derivs.crossProduct(KvGeVector3d::kZAxis));
    // A curve running along Z has no frame in the plane.
    CONTINUEERRIF(yAxis.isZeroLength(), E_FAIL);
    const KvGeVector3d xAxis = derivs.normal();
    const KvGeVector3d yUnit = yAxis.normal();
    KvGeMatrix3d frame;
    frame.setCoordSystem(point, xAxis, yUnit, xAxis.crossProduct(yUnit));
    if (!geometry.pushModelTransform(kv2ac(frame))) continue;
    drawEntityGeometry(draw, shape, flags, kShapeStandard, nullptr, nullptr, entity, database, nullptr,
                       scale);
    geometry.popModelTransform();
  }
}

}  // namespace

void KvDrawLinetypeShapes(const kvsRepeatedShape& shape, AcGiCommonDraw* draw, double scale, AcDbEntity* entity,
                          AcDbDatabase* database) {
  if (!draw || !draw->rawGeometry()) return;
  const KvGeCurve3d* pCurve = shape.base.asCurve();
  RETERRIF3VOID(!pCurve, E_FAIL);
  RETERRIF3VOID(shape.rLineLength < DEF_TOL && shape.rSpaceLength < DEF_TOL, E_FAIL);

  KvGeInterval interval(kParamTol);
  pCurve->getInterval(interval);
  const bool bounded = interval.isBoundedBelow() && interval.isBoundedAbove();
  const double length = bounded ? pCurve->length(interval.lowerBound(), interval.upperBound()) : 0.0;
  // An infinite curve has no end for the walk to reach.
  LOGERRIF(!bounded || !std::isfinite(length), E_FAIL);
  if (!bounded || !std::isfinite(length)) return;

  // A period that does not move the walk forward (a negative length making up for the other) gives
  // the plain curve: no dashes and no shapes.
  const double step = shape.rLineLength + shape.rSpaceLength;
  if (!(step >= DEF_TOL)) {
    KvDrawCurve(pCurve, draw);
    return;
  }
  if (!((shape.rShapeOffset + length) / step <= kMaxPeriods)) {
    LOGERR(E_FAIL);
    KvDrawCurve(pCurve, draw);
    return;
  }

  // Lengths below the tolerance count as 0, so a dash or gap too small to see is not drawn.
  const bool drawLine = std::fabs(shape.rLineLength) >= DEF_TOL;
  const bool dashing = drawLine && std::fabs(shape.rSpaceLength) >= DEF_TOL;
  if (drawLine && !dashing) KvDrawCurve(pCurve, draw);

  const bool shapes = shape.shape.GetSize() > 0;
  std::vector<double> positions;
  std::vector<double> dashLengths;
  if (shapes || dashing) {
    for (double s = 0.0; s < shape.rShapeOffset + length; s += step) {
      // A step too small to change s at its size would not advance.
      if (s + step == s) break;
      if (shapes && length > shape.rShapeOffset + s) positions.push_back(s + shape.rShapeOffset);
      if (dashing) {
        dashLengths.push_back(s);
        dashLengths.push_back(std::min(s + shape.rLineLength, length));
      }
    }
  }
  if (dashing) DrawDashes(*pCurve, dashLengths, draw);
  PlaceShapes(*pCurve, positions, shape.shape, draw, scale, entity, database);
}
