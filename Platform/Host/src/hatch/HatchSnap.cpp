// The hatch's nearest snap point per loop: the nearest point of each boundary curve, found on a dense
// sampling of its parameter range and refined by golden-section search around the best sample.
#include <Host/AcDbHatch.h>
#include <Host/AcGeNurbCurve.h>

#include <GeoCore/GeCurveMath.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Counts intervals, so a curve is measured at 257 points. The refinement looks only next to the
// best sample, so this also sets how finely separate dips in the distance are told apart.
constexpr int kSamples = 256;

// One object is passed through all the curves of a loop and keeps the best point so far. An
// infinite distance means that nothing was accepted.
struct Nearest {
  AcGePoint2d pick;
  AcGePoint2d point;
  double distance = std::numeric_limits<double>::infinity();

  void Consider(const AcGePoint2d& candidate) {
    const double d = (candidate - pick).length();
    // The strict comparison keeps the first of equally near points, and a NaN distance is not
    // accepted.
    if (d < distance) {
      distance = d;
      point = candidate;
    }
  }
};

// The nearest point of a curve over [from, to] (either order).
template <class Curve>
void NearestOnCurve(const Curve& curve, double from, double to, Nearest& nearest) {
  auto distanceAt = [&](double t) { return (curve.evalPoint(t) - nearest.pick).length(); };
  // The step is negative when to lies before from. The search still works, since low and high then
  // only name the two ends of the bracket.
  const double step = (to - from) / kSamples;
  int best = 0;
  double bestDistance = distanceAt(from);
  for (int i = 1; i <= kSamples; ++i) {
    const double d = distanceAt(from + step * i);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  // The bracket reaches one sample to each side of the best: samples 9 to 11 for best 10, but 0 to
  // 1 for best 0, so it stays within the range.
  double low = from + step * std::max(best - 1, 0), high = from + step * std::min(best + 1, kSamples);
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  // Each pass keeps about 0.618 of the bracket. The cap on passes ends the search where rounding
  // stops it from shrinking.
  for (int i = 0; i < 100 && std::fabs(high - low) > 1e-15 * (1.0 + std::fabs(low)); ++i) {
    const double a = high - ratio * (high - low), b = low + ratio * (high - low);
    if (distanceAt(a) < distanceAt(b))
      high = b;
    else
      low = a;
  }
  // The sample is offered besides the refined point, because a minimum at the end of the range is
  // approached by the midpoint but not quite reached.
  nearest.Consider(curve.evalPoint(from + step * best));
  nearest.Consider(curve.evalPoint((low + high) / 2.0));
}

void NearestOnLine(const AcGePoint2d& start, const AcGePoint2d& end, Nearest& nearest) {
  const AcGeVector2d along = end - start;
  const double length2 = along.x * along.x + along.y * along.y;
  // A side without length has no direction to project on, and the division below would be by zero.
  if (!(length2 > 0.0)) return nearest.Consider(start);
  const AcGeVector2d toPick = nearest.pick - start;
  // Projects the pick on the line and holds it between the ends: for (0, 0) to (10, 0) and pick
  // (13, 4), t is 1.3, becomes 1 and gives (10, 0).
  const double t = std::clamp((toPick.x * along.x + toPick.y * along.y) / length2, 0.0, 1.0);
  nearest.Consider(start + along * t);
}

// false for an edge that cannot be measured (a spline other than NURBS, a NURBS that is no curve).
bool NearestOnLoop(const AcDbHatch::Loop& loop, Nearest& nearest) {
  // Walks the loop as TraceHatchLoop does, but measures the curves themselves and not their
  // chords.
  if (loop.polyline) {
    const std::size_t n = loop.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
      const AcGePoint2d& from = loop.vertices[i];
      const AcGePoint2d& to = loop.vertices[(i + 1) % n];
      const double bulge = loop.bulges.empty() ? 0.0 : loop.bulges[i];
      if (kvs::standin::GeArcFromBulge(from, to, bulge).valid) {
        const AcGeCircArc2d arc(from, to, bulge);
        NearestOnCurve(arc, arc.startAng(), arc.endAng(), nearest);
      } else {
        NearestOnLine(from, to, nearest);
      }
    }
    return true;
  }
  for (std::size_t i = 0; i < loop.edges.size(); ++i) {
    const AcGeCurve2d* edge = loop.edges[i].get();
    switch (loop.edgeTypes[i]) {
      case AcDbHatch::kLine: {
        const auto* line = static_cast<const AcGeLineSeg2d*>(edge);
        NearestOnLine(line->startPoint(), line->endPoint(), nearest);
        break;
      }
      case AcDbHatch::kCirArc: {
        const auto* arc = static_cast<const AcGeCircArc2d*>(edge);
        NearestOnCurve(*arc, arc->startAng(), arc->endAng(), nearest);
        break;
      }
      case AcDbHatch::kEllArc: {
        const auto* arc = static_cast<const AcGeEllipArc2d*>(edge);
        NearestOnCurve(*arc, arc->startAng(), arc->endAng(), nearest);
        break;
      }
      default: {
        if (!edge || edge->type() != AcGe::kNurbCurve2d) return false;
        const auto* spline = static_cast<const AcGeNurbCurve2d*>(edge);
        AcGeInterval interval;
        spline->getInterval(interval);
        if (!interval.isBounded()) return false;
        NearestOnCurve(*spline, interval.lowerBound(), interval.upperBound(), nearest);
        break;
      }
    }
  }
  return true;
}

}  // namespace

Acad::ErrorStatus AcDbHatch::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark,
                                            const AcGePoint3d& pickPoint, const AcGePoint3d&, const AcGeMatrix3d&,
                                            AcGePoint3dArray& snapPoints, AcGeIntArray&) const {
  if (mode != AcDb::kOsModeNear) return Acad::eNotImplementedYet;
  // Marks count from 1, so mark 1 means loops[0].
  if (gsSelectionMark < 1 || gsSelectionMark > static_cast<Adesk::IntPtr>(m_data.loops.size()))
    return Acad::eInvalidInput;
  Nearest nearest;
  nearest.pick = AcGePoint2d(pickPoint.x, pickPoint.y);
  // A loop without edges succeeds with the distance still infinite, which the second test refuses.
  if (!NearestOnLoop(m_data.loops[static_cast<std::size_t>(gsSelectionMark - 1)], nearest) ||
      !std::isfinite(nearest.distance))
    return Acad::eInvalidInput;
  // The point is appended, so earlier entries stay. The pick's z was dropped, and the result lies
  // at z 0.
  snapPoints.append(AcGePoint3d(nearest.point.x, nearest.point.y, 0.0));
  return Acad::eOk;
}
