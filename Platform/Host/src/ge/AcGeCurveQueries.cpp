// Queries of the host's lines, arcs and vectors (GeoCore's arithmetic).
#include <Host/AcGeCurveQueries.h>

#include <GeoCore/GeCurveIntersect.h>
#include <GeoCore/GeCurveMath.h>

#include <cmath>

// The intersection is evaluated on line1 at its parameter s. When the lines give no parameters,
// point is left as the caller passed it.
bool acgeIntersectWith(const AcGeLine3d& line1, const AcGeLine3d& line2, AcGePoint3d& point, const AcGeTol& tol) {
  double s = 0.0, t = 0.0;
  if (!kvs::standin::GeLineLineParams(line1.pointOnLine(), line1.direction(), line2.pointOnLine(), line2.direction(),
                                      tol, s, t))
    return false;
  point = line1.evalPoint(s);
  return true;
}

double acgeParamOf(const AcGeCircArc3d& arc, const AcGePoint3d& point) {
  const AcGeVector3d offset = point - arc.center();
  const double across = offset.dotProduct(arc.normal().crossProduct(arc.refVec()));
  const double along = offset.dotProduct(arc.refVec());
  const double start = arc.startAng();
  // A point on the arc's axis has no angle, so the start angle stands in for it.
  if (across == 0.0 && along == 0.0) return start;
  constexpr double kTwoPi = kvs::standin::kGeTwoPi;
  // Turns the angle into [start, start + 2π): with start 0 and a point at -π/2 the inner fmod
  // keeps -π/2, adding a turn gives 3π/2, and the outer fmod leaves it. The arc's end angle is not
  // consulted.
  const double angle = start + std::fmod(std::fmod(std::atan2(across, along) - start, kTwoPi) + kTwoPi, kTwoPi);
  // Adding start can round up to a full turn, which is the start again.
  return angle >= start + kTwoPi ? start : angle;
}

bool acgeIsOn(const AcGeCircArc3d& arc, const AcGePoint3d& point, const AcGeTol& tol) {
  return arc.distanceTo(point, tol) <= tol.equalPoint();
}

bool acgeIsCodirectionalTo(const AcGeVector3d& v, const AcGeVector3d& w, const AcGeTol& tol) {
  if (v.isZeroLength(tol) || w.isZeroLength(tol)) return false;
  return v.normal(tol).isEqualTo(w.normal(tol), tol);
}
