// Host curves the entity-part and geometry tests hand to the gate: an open polyline and a straight spline.
#pragma once

#include <Host/AcDbCurves.h>
#include <Host/AcDbPolylines.h>

namespace kvs::testing::gate {

// An open three-vertex polyline, 3D or 2D, in the XY plane.
inline AcDbEntity* SamplePolyline(bool threeD) {
  const AcGePoint3d points[] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
  if (threeD) {
    auto* polyline = new AcDb3dPolyline;
    for (const AcGePoint3d& p : points) polyline->appendVertex(new AcDb3dPolylineVertex(p));
    return polyline;
  }
  auto* polyline = new AcDb2dPolyline;
  for (const AcGePoint3d& p : points) polyline->appendVertex(new AcDb2dVertex(p, 0.0));
  return polyline;
}

// A degree-1 spline of two control points, from the origin to (1, 1, 0).
inline AcDbSpline* SampleStraightSpline() {
  AcGePoint3dArray points;
  points.append({0, 0, 0});
  points.append({1, 1, 0});
  AcGeDoubleArray knots, weights;
  for (double k : {0.0, 0.0, 1.0, 1.0}) knots.append(k);
  return new AcDbSpline(1, false, false, false, points, knots, weights);
}

}  // namespace kvs::testing::gate
