// A repeated shape exploded: the dashes of its curve and the shape placed along it.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/ExplodeSupport.h"

#include <KvsDebug.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Parameter tolerance of the curve walk.
constexpr double kParamTol = 1e-12;

using CurvePtr = std::unique_ptr<KvGeCurve3d>;

// The curve's parameter at a length from its start (lengths outside are clamped to the curve).
double ParamAtLength(const KvGeCurve3d& curve, double length) {
  KvGeInterval interval(kParamTol);
  curve.getInterval(interval);
  return curve.paramAtLength(interval.lowerBound(), std::max(0.0, length), true);
}

// Draws the dashes between the collected lengths: the curve is cut at each length after the first in
// turn, and the first piece of every odd-numbered cut is a dash.
void DrawDashes(KvsArray<AcDbEntity*>& arrEnt, const KvGeCurve3d& curve, const std::vector<double>& lengths,
                const KvsEntityGeometry& templ, std::int32_t standard, AcDbEntity* pRef,
                const KvGeMatrix3d* pTransform) {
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
    CurvePtr first(piece);
    rest.reset(after);
    restStart = std::max(restStart, lengths[cut]);
    if (cut % 2 == 1 && first) CEntCvt::ExplodeCurve(arrEnt, first.get(), templ, standard, pRef, pTransform);
  }
}

// Explodes the shape's items in the coordinate system of each position along the curve.
void PlaceShapes(KvsArray<AcDbEntity*>& arrEnt, const KvGeCurve3d& curve, const std::vector<double>& positions,
                 const kvsGeomEntArray& shape, std::int32_t standard, AcDbEntity* pRef,
                 const KvGeMatrix3d* pTransform, double rLtScale) {
  for (const double position : positions) {
    const double param = ParamAtLength(curve, position);
    const KvGePoint3d point = curve.evalPoint(param);
    const KvGeVector3d derivs = curve.evalDeriv(param);
    CONTINUEERRIF(!derivs.length(), E_FAIL);
    const KvGeVector3d xAxis = derivs.normal();
    const KvGeVector3d yAxis = KvGeVector3d::kZAxis.crossProduct(xAxis);
    KvGeMatrix3d placement;
    placement.setCoordSystem(point, xAxis, yAxis, xAxis.crossProduct(yAxis));
    kvsGeomEntArray placed(shape);
    placed.transformBy(placement);
    CEntCvt::ExplodeGeometry(arrEnt, placed, standard, pRef, pTransform, nullptr, rLtScale);
  }
}

}  // namespace

void kvs::gate::ExplodeRepeatedShape(KvsArray<AcDbEntity*>& arrEnt, const KvsEntityGeometry& item,
                                     const KvGeCurve3d& curve, std::int32_t standard, AcDbEntity* pRef,
                                     const KvGeMatrix3d* pTransform, DWORD colourOverride, double rLtScale) {
  const kvsRepeatedShape& shape = item.rptShape();
  KvGeInterval interval(kParamTol);
  curve.getInterval(interval);
  const bool bounded = interval.isBoundedBelow() && interval.isBoundedAbove();
  const double length = bounded ? curve.length(interval.lowerBound(), interval.upperBound()) : 0.0;
  // An infinite curve has no end for the walk to reach.
  LOGERRIF(!bounded || !std::isfinite(length), E_FAIL);
  if (!bounded || !std::isfinite(length)) return;

  KvsEntityGeometry templ;
  templ.setPropertiesFrom(item, KVS_GEOM_PROPERTIES_ALL);
  if (colourOverride != kNoColourOverride) templ.setColor(colourOverride);

  const bool drawLine = std::fabs(shape.rLineLength) >= DEF_TOL;
  const bool dashing = drawLine && std::fabs(shape.rSpaceLength) >= DEF_TOL;
  if (drawLine && !dashing) CEntCvt::ExplodeCurve(arrEnt, &curve, templ, standard, pRef, pTransform);

  kvsGeomEntArray items(shape.shape);
  if (colourOverride != kNoColourOverride)
    for (int i = 0; i < items.GetSize(); ++i) items[i].setColor(colourOverride);

  // The caller refused steps below the tolerance, so the walk ends.
  const double step = shape.rLineLength + shape.rSpaceLength;
  std::vector<double> positions;
  std::vector<double> dashLengths;
  for (double s = 0.0; shape.rShapeOffset + length > s; s += step) {
    // A step too small to change s at its size would not advance.
    if (s + step == s) break;
    if (items.GetSize() > 0 && s + shape.rShapeOffset < length) positions.push_back(s + shape.rShapeOffset);
    if (dashing) {
      dashLengths.push_back(s);
      dashLengths.push_back(std::min(s + shape.rLineLength, length));
    }
  }
  if (dashing) DrawDashes(arrEnt, curve, dashLengths, templ, standard, pRef, pTransform);
  PlaceShapes(arrEnt, curve, positions, items, standard, pRef, pTransform, rLtScale);
}
