// Intersections and on-curve tests of the platform's lines, segments and circular arcs (the arithmetic
// is GeoCore's).
#include <KvGeL/KvGeIntersect.h>

#include <GeoCore/GeCurveDistance.h>
#include <GeoCore/GeCurveIntersect.h>

#include <cmath>

namespace {

// The parameter lies in the interval, widened by tol.equalPoint() measured along a direction of the
// given length.
bool WithinInterval(const KvGeInterval& interval, double param, double directionLength, const KvGeTol& tol) {
  // Converts the distance tolerance into parameter units, since one unit of parameter covers the
  // direction's length: a tolerance of 0.001 along a direction of length 10 gives a slack of
  // 0.0001. A zero direction gets no slack, which also avoids the division by zero.
  const double slack = directionLength > 0.0 ? tol.equalPoint() / directionLength : 0.0;
  if (interval.isBoundedBelow() && param < interval.lowerBound() - slack) return false;
  if (interval.isBoundedAbove() && param > interval.upperBound() + slack) return false;
  return true;
}

}  // namespace

bool kvgeIntersectWith(const KvGeLine3d& line1, const KvGeLine3d& line2, KvGePoint3d& point, const KvGeTol& tol) {
  double s = 0.0, t = 0.0;
  if (!kvs::standin::GeLineLineParams(line1.pointOnLine(), line1.direction(), line2.pointOnLine(), line2.direction(),
                                      tol, s, t))
    return false;
  // The parameters were solved from points and directions alone, so the bounds of a segment or ray
  // are applied here. Both parameters must pass, and the output point stays unchanged when either
  // fails.
  KvGeInterval first, second;
  line1.getInterval(first);
  line2.getInterval(second);
  if (!WithinInterval(first, s, line1.direction().length(), tol) ||
      !WithinInterval(second, t, line2.direction().length(), tol))
    return false;
  point = line1.evalPoint(s);
  return true;
}

bool kvgeIsColinearTo(const KvGeLine3d& line1, const KvGeLine3d& line2, const KvGeTol& tol) {
  return kvs::standin::GeLinesColinear(line1.pointOnLine(), line1.direction(), line2.pointOnLine(), line2.direction(),
                                       tol);
}

bool kvgeIsOn(const KvGeLineSeg3d& segment, const KvGePoint3d& point, const KvGeTol& tol) {
  // The bounds 0 and 1 are the segment's own parameters for its start and end, measured along the
  // unnormalised direction.
  return kvs::standin::GeLinearDistance(point, segment.startPoint(), segment.direction(), 0.0, 1.0) <=
         tol.equalPoint();
}

bool kvgeIsOn(const KvGeCircArc3d& arc, const KvGePoint3d& point, const KvGeTol& tol) {
  // Completes the arc's frame with the direction of angle π/2: normal (0,0,1) and reference
  // (1,0,0) give (0,1,0).
  const KvGeVector3d across = arc.normal().crossProduct(arc.refVec());
  return kvs::standin::GeCircArcDistance(point, arc.center(), arc.refVec(), across, arc.radius(), arc.startAng(),
                                         arc.endAng()) <= tol.equalPoint();
}

bool kvgeIntersectWith(const KvGeCircArc3d& arc, const KvGeLine3d& line, int& count, KvGePoint3d& first,
                       KvGePoint3d& second, const KvGeTol& tol) {
  count = 0;
  double params[2] = {0.0, 0.0};
  // The circle is solved whole, without the arc's angles, so each root still has to pass the
  // line's interval and then the arc test below.
  const int found = kvs::standin::GeLineCircleParams(line.pointOnLine(), line.direction(), arc.center(), arc.normal(),
                                                     arc.radius(), tol, params);
  KvGeInterval interval;
  line.getInterval(interval);
  const double directionLength = line.direction().length();
  for (int i = 0; i < found; ++i) {
    if (!WithinInterval(interval, params[i], directionLength, tol)) continue;
    const KvGePoint3d point = line.evalPoint(params[i]);
    // Accepted points fill the outputs in order. If the first root is rejected and the second
    // passes, that point lands in first with a count of 1, and second is left as the caller had
    // it.
    if (!kvgeIsOn(arc, point, tol)) continue;
    (count == 0 ? first : second) = point;
    ++count;
  }
  return count > 0;
}
