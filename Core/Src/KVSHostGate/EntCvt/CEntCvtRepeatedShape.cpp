// A repeated shape exploded: the dashes of its curve and the shape placed along it.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/ExplodeSupport.h"
#include "GateUtils/RepeatedShapeWalk.h"

#include <KvsDebug.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {



// Explodes the dashes between the collected lengths.
void DrawDashes(KvsArray<AcDbEntity*>& arrEnt, const KvGeCurve3d& curve, const std::vector<double>& lengths,
                const KvsEntityGeometry& templ, std::int32_t standard, AcDbEntity* pRef,
                const KvGeMatrix3d* pTransform) {
  KvForEachDash(curve, lengths, [&](const KvGeCurve3d* dash) {
    CEntCvt::ExplodeCurve(arrEnt, dash, templ, standard, pRef, pTransform);
  });
}

// Explodes the shape's items in the coordinate system of each position along the curve.
void PlaceShapes(KvsArray<AcDbEntity*>& arrEnt, const KvGeCurve3d& curve, const std::vector<double>& positions,
                 const kvsGeomEntArray& shape, std::int32_t standard, AcDbEntity* pRef,
                 const KvGeMatrix3d* pTransform, double rLtScale) {
  for (const double position : positions) {
    const double param = KvParamAtLength(curve, position);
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
  double length = 0.0;
  const bool bounded = KvBoundedCurveLength(curve, length);
  // An infinite curve has no end for the walk to reach.
  LOGERRIF(!bounded, E_FAIL);
  if (!bounded) return;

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
  const RepeatedShapeWalk walk = KvWalkRepeatedShape(shape, length, items.GetSize() > 0, dashing);
  if (dashing) DrawDashes(arrEnt, curve, walk.dashLengths, templ, standard, pRef, pTransform);
  PlaceShapes(arrEnt, curve, walk.positions, items, standard, pRef, pTransform, rLtScale);
}
