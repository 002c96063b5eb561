// How the line, the circle and the arc draw themselves: one primitive each, with the traits as the host
// set them from the entity.
#include <Host/AcDbCurves.h>
#include <Host/AcGi.h>

#include "entities/EntitySupport.h"

#include <cmath>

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
