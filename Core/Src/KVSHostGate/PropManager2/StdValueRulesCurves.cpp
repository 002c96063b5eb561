// The value rules of the curve rows that fit no form.
#include "PropManager2/StdValueRulesCurves.h"

#include "PropManager2/CurveImageQueries.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbXline.h>

namespace stdcurve {

AcGeVector3d LineDelta(const AcDbLine* line) {
  return line->endPoint() - line->startPoint();
}

double LineLength(const AcDbLine* line) {
  return line->startPoint().distanceTo(line->endPoint());
}

double LineAngle(const AcDbLine* line) {
  const AcGeVector3d direction = LineDelta(line);
  const AcGeVector3d xAxis(1, 0, 0);
  double angle = xAxis.angleTo(direction);
  // Measured about Z: a direction turning clockwise seen from +Z lies past 180 degrees.
  if (xAxis.crossProduct(direction).dotProduct(AcGeVector3d(0, 0, 1)) < 0.0) angle = 6.283185307179586 - angle;
  return angle * 57.29577951308232;
}

int SplineFitPointCount(const AcDbSpline* spline) {
  return spline->hasFitData() ? spline->numFitPoints() : 0;
}

int SplineControlPointCount(const AcDbSpline* spline) {
  return spline->hasFitData() ? 0 : spline->numControlPoints();
}

double SplineFitTolerance(const AcDbSpline* spline) {
  return spline->hasFitData() ? spline->fitTolerance() : 0.0;
}

AcGeVector3d SplineStartTangent(const AcDbSpline* spline) {
  return GetSplineFitTangent(spline, true);
}

AcGeVector3d SplineEndTangent(const AcDbSpline* spline) {
  return GetSplineFitTangent(spline, false);
}

AcGePoint3d XlineSecondPoint(const AcDbXline* xline) {
  return xline->basePoint() + xline->unitDir();
}

AcGePoint3d RaySecondPoint(const AcDbRay* ray) {
  return ray->basePoint() + ray->unitDir();
}

}  // namespace stdcurve
