// How the curves draw themselves, with the traits as the host set them from the entity: the line, the
// circle, the arc and the ellipse one primitive each, the spline a polyline through its sample points.
#include <Host/AcDbCurves.h>
#include <Host/AcGi.h>

#include "entities/EntitySupport.h"

#include <cmath>
#include <vector>

using namespace kvs::standin::host;

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

}  // namespace

Adesk::Boolean AcDbLine::subWorldDraw(AcGiWorldDraw* draw) {
  const AcGePoint3d points[2] = {m_data.start, m_data.end};
  draw->geometry().polyline(2, points, &m_data.normal);
  return Adesk::kTrue;
}

Adesk::Boolean AcDbCircle::subWorldDraw(AcGiWorldDraw* draw) {
  draw->geometry().circle(m_data.center, m_data.radius, m_data.normal);
  return Adesk::kTrue;
}

Adesk::Boolean AcDbArc::subWorldDraw(AcGiWorldDraw* draw) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_data.normal, xAxis, yAxis);
  const AcGeVector3d start = xAxis * std::cos(m_data.startAngle) + yAxis * std::sin(m_data.startAngle);
  // The sweep in (0, 2 pi]: equal angles make a whole turn, as the extents take them.
  double sweep = std::fmod(m_data.endAngle - m_data.startAngle, kTwoPi);
  if (sweep <= 0) sweep += kTwoPi;
  draw->geometry().circularArc(m_data.center, m_data.radius, m_data.normal, start, sweep);
  return Adesk::kTrue;
}

// The tilt turns the normal's perpendicular vector onto the major axis, counter-clockwise about the
// normal. The primitive takes the ellipse's parameters, into which the angles turn; equal angles make a
// whole ellipse, and the end is taken above the start.
Adesk::Boolean AcDbEllipse::subWorldDraw(AcGiWorldDraw* draw) {
  const AcGeVector3d normal = m_data.normal.normal();
  const AcGeVector3d reference = normal.perpVector().normal();
  const AcGeVector3d& major = m_data.majorAxis;
  const double tilt =
      std::atan2(major.dotProduct(normal.crossProduct(reference)), major.dotProduct(reference));
  const double majorRadius = major.length();
  double start = 0.0, sweep = 0.0;
  EllipseParameters(m_data.startAngle, m_data.endAngle, m_data.radiusRatio, start, sweep);
  draw->geometry().ellipticalArc(m_data.center, normal, majorRadius, majorRadius * m_data.radiusRatio, start,
                                 start + sweep, tilt);
  return Adesk::kTrue;
}

// Sampled over the curve's whole interval at the curve deviation the draw gives for its start point.
// A spline that is no curve (a fit that failed, too few points) or that the deviation cannot sample
// draws nothing.
Adesk::Boolean AcDbSpline::subWorldDraw(AcGiWorldDraw* draw) {
  using kvs::standin::GeNurbsStatus;
  double lower = 0.0, upper = 0.0;
  if (m_data.curve.getInterval(lower, upper) != GeNurbsStatus::kOk) return Adesk::kTrue;
  const double deviation = draw->deviation(kAcGiMaxDevForCurve, m_data.curve.evalPoint(lower));
  std::vector<AcGePoint3d> points;
  std::vector<double> params;
  if (m_data.curve.samplePoints(lower, upper, deviation, points, params) != GeNurbsStatus::kOk ||
      points.empty())
    return Adesk::kTrue;
  draw->geometry().polyline(static_cast<Adesk::UInt32>(points.size()), points.data());
  return Adesk::kTrue;
}
