// The parameter intervals of the 3D curves and their sampling at a largest distance from the curve.
#include <Host/AcGeCurves.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMaxSteps = 100000.0;

bool Finite(double a, double b, double c) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// The common checks: a positive finite distance, finite parameters inside a bounded interval.
bool CanSample(const AcGeCurve3d& curve, double from, double to, double approxEps) {
  if (!Finite(from, to, approxEps) || !(approxEps > 0.0)) return false;
  AcGeInterval interval;
  curve.getInterval(interval);
  return !interval.isBounded() || (interval.contains(from) && interval.contains(to));
}

// steps + 1 equally spaced parameters from..to and their points.
void SampleEvenly(const AcGeCurve3d& curve, double from, double to, int steps, AcGePoint3dArray& points,
                  AcGeDoubleArray& params) {
  points.setLogicalLength(0);
  params.setLogicalLength(0);
  for (int i = 0; i <= steps; ++i) {
    const double t = i == steps ? to : from + (to - from) * i / steps;
    params.append(t);
    points.append(curve.evalPoint(t));
  }
}

// Steps of an arc of the radius over the sweep so that no chord leaves the arc by more than approxEps
// (the sagitta r·(1 - cos(step / 2))); at least one step per half turn.
int ArcSteps(double radius, double sweep, double approxEps) {
  const double r = std::fabs(radius);
  double step = std::numbers::pi;
  if (approxEps < r) step = std::min(step, 2.0 * std::acos(1.0 - approxEps / r));
  if (!(step > 0.0)) return static_cast<int>(kMaxSteps);
  return static_cast<int>(std::clamp(std::ceil(std::fabs(sweep) / step), 1.0, kMaxSteps));
}

}  // namespace

void AcGeCurve3d::getInterval(AcGeInterval& interval) const {
  interval = AcGeInterval(interval.tolerance());
}
Acad::ErrorStatus AcGeCurve3d::getSamplePoints(double, double, double, AcGePoint3dArray&,
                                               AcGeDoubleArray&) const {
  return Acad::eNotImplementedYet;
}

void AcGeLine3d::getInterval(AcGeInterval& interval) const {
  interval = AcGeInterval(interval.tolerance());
}
Acad::ErrorStatus AcGeLine3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                              AcGePoint3dArray& points, AcGeDoubleArray& params) const {
  if (!CanSample(*this, fromParam, toParam, approxEps)) return Acad::eInvalidInput;
  SampleEvenly(*this, fromParam, toParam, 1, points, params);
  return Acad::eOk;
}

void AcGeLineSeg3d::getInterval(AcGeInterval& interval) const {
  interval.set(0.0, 1.0);
}
Acad::ErrorStatus AcGeLineSeg3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                                 AcGePoint3dArray& points, AcGeDoubleArray& params) const {
  if (!CanSample(*this, fromParam, toParam, approxEps)) return Acad::eInvalidInput;
  SampleEvenly(*this, fromParam, toParam, 1, points, params);
  return Acad::eOk;
}

void AcGeCircArc3d::getInterval(AcGeInterval& interval) const {
  interval.set(m_startAngle, m_endAngle);
}
Acad::ErrorStatus AcGeCircArc3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                                 AcGePoint3dArray& points, AcGeDoubleArray& params) const {
  if (!CanSample(*this, fromParam, toParam, approxEps)) return Acad::eInvalidInput;
  SampleEvenly(*this, fromParam, toParam, ArcSteps(m_radius, toParam - fromParam, approxEps), points, params);
  return Acad::eOk;
}

void AcGeEllipArc3d::getInterval(AcGeInterval& interval) const {
  interval.set(m_startAngle, m_endAngle);
}
// The ellipse is the circle of the larger radius pressed along one axis, which shortens no distance
// more than it shortens the circle: a chord leaves it by at most the circle's sagitta.
Acad::ErrorStatus AcGeEllipArc3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                                  AcGePoint3dArray& points, AcGeDoubleArray& params) const {
  if (!CanSample(*this, fromParam, toParam, approxEps)) return Acad::eInvalidInput;
  const double radius = std::max(std::fabs(m_majorRadius), std::fabs(m_minorRadius));
  SampleEvenly(*this, fromParam, toParam, ArcSteps(radius, toParam - fromParam, approxEps), points, params);
  return Acad::eOk;
}
