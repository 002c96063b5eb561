// The value rules of the curve rows that fit no form of StdValueRules.h: the line's delta, length and
// angle, the circle's diameter and circumference, an axis length, the spline's counts, method, fit
// tolerance and fit tangents, and the second point of a construction line or ray.
#pragma once

#include <Host/AcGe.h>

#include <cstdint>

class AcDbLine;
class AcDbSpline;
class AcDbXline;
class AcDbRay;

namespace stdcurve {

// End point minus start point.
AcGeVector3d LineDelta(const AcDbLine* line);
// The start point's distance to the end point.
double LineLength(const AcDbLine* line);
// The angle from the X axis to the line's direction about the Z axis, 0 up to 360 degrees.
double LineAngle(const AcDbLine* line);

constexpr double Twice(double radius) {
  return radius * 2.0;
}
constexpr double Circumference(double radius) {
  return radius * 6.283185307179586;
}
inline double VectorLength(const AcGeVector3d& v) {
  return v.length();
}

// Entry 0 of the spline methods with fit data, else entry 1.
constexpr std::int64_t SplineMethodIndex(bool hasFitData) {
  return hasFitData ? 0 : 1;
}
// numFitPoints with fit data, numControlPoints without it; 0 otherwise.
int SplineFitPointCount(const AcDbSpline* spline);
int SplineControlPointCount(const AcDbSpline* spline);
// fitTolerance with fit data, else 0.0.
double SplineFitTolerance(const AcDbSpline* spline);
// The fit data's start and end tangents (the zero vector without fit data).
AcGeVector3d SplineStartTangent(const AcDbSpline* spline);
AcGeVector3d SplineEndTangent(const AcDbSpline* spline);

// The base point plus the unit direction.
AcGePoint3d XlineSecondPoint(const AcDbXline* xline);
AcGePoint3d RaySecondPoint(const AcDbRay* ray);

}  // namespace stdcurve
