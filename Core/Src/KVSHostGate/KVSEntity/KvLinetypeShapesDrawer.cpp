// The linetype-shape drawer of the geometry-list renderer: the dashes of a repeated shape's base curve
// and its shape list placed along the curve at every period.
#include "KVSEntity/KvTextHatchShapeDrawers.h"

#include "EntCvt/CEntCvt.h"
#include "GateUtils/RepeatedShapeWalk.h"
#include "KVSEntity/KvGeometryRenderer.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr KVS_STANDARD kShapeStandard = 0x8000;
// More periods than this along one curve cannot be told apart on any screen or sheet: the curve is then
// drawn plain.
constexpr double kMaxPeriods = 1 << 20;

// Draws the dashes between the collected lengths.
void DrawDashes(const KvGeCurve3d& curve, const std::vector<double>& lengths, AcGiCommonDraw* draw) {
  KvForEachDash(curve, lengths, [draw](const KvGeCurve3d* dash) { KvDrawCurve(dash, draw); });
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
    const double param = KvParamAtLength(curve, position);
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

  double length = 0.0;
  const bool bounded = KvBoundedCurveLength(*pCurve, length);
  // An infinite curve has no end for the walk to reach.
  LOGERRIF(!bounded, E_FAIL);
  if (!bounded) return;

  // A period that does not move the walk forward (a negative length making up for the other) gives
  // the plain curve: no dashes and no shapes.
  const double step = shape.rLineLength + shape.rSpaceLength;
  if (!(step >= DEF_TOL)) {
    KvDrawCurve(pCurve, draw);
    return;
  }
  // Lengths below the tolerance count as 0, so a dash or gap too small to see is not drawn.
  const bool drawLine = std::fabs(shape.rLineLength) >= DEF_TOL;
  const bool dashing = drawLine && std::fabs(shape.rSpaceLength) >= DEF_TOL;
  const bool withShapes = shape.shape.GetSize() > 0;
  if (!(KvRepeatedShapeWalkEnd(shape, length, withShapes, dashing) / step <= kMaxPeriods)) {
    LOGERR(E_FAIL);
    KvDrawCurve(pCurve, draw);
    return;
  }
  if (drawLine && !dashing) KvDrawCurve(pCurve, draw);

  const RepeatedShapeWalk walk = KvWalkRepeatedShape(shape, length, withShapes, dashing);
  if (dashing) DrawDashes(*pCurve, walk.dashLengths, draw);
  PlaceShapes(*pCurve, walk.positions, shape.shape, draw, scale, entity, database);
}
