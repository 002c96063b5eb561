// The curves' closure, extension and spline form: the base answers, and the line's and arc's extension.
#include <Host/AcDbCurves.h>

#include "entities/EntitySupport.h"

#include <cmath>

using namespace kvs::standin::host;

// Gives the base curve's answers (not closed, not periodic, no extension, no spline form) and lets
// lines and arcs extend to a point by resetting one end. The line takes the point itself, while
// the arc takes only its direction from the centre, measured in the arc's plane.
bool AcDbCurve::isClosed() const { return false; }

bool AcDbCurve::isPeriodic() const { return false; }

Acad::ErrorStatus AcDbCurve::extend(double) { return Acad::eNotApplicable; }

Acad::ErrorStatus AcDbCurve::extend(Adesk::Boolean, const AcGePoint3d&) { return Acad::eNotApplicable; }

Acad::ErrorStatus AcDbCurve::getSpline(AcDbSpline*& spline) const {
  spline = nullptr;
  return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbLine::extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) {
  return extendStart ? setStartPoint(toPoint) : setEndPoint(toPoint);
}

Acad::ErrorStatus AcDbArc::extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) {
  if (!Finite(toPoint)) return Acad::eInvalidInput;
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal(), xAxis, yAxis);
  const AcGeVector3d toward = toPoint - center();
  const double x = toward.dotProduct(xAxis), y = toward.dotProduct(yAxis);
  // A point on the axis through the centre has no direction in the plane, so it gives no angle.
  if (x == 0.0 && y == 0.0) return Acad::eInvalidInput;
  const double angle = std::atan2(y, x);
  return extendStart ? setStartAngle(angle) : setEndAngle(angle);
}
