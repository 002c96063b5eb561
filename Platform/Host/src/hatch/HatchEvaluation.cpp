// evaluateHatch: the pattern lines of a user-defined pattern clipped to the loops, even-odd, by a scan
// over the lines in the pattern's own frame.
#include <Host/AcDbHatch.h>

#include <GeoCore/GeCurveMath.h>
#include <Host/AcGeNurbCurve.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Segment = std::pair<AcGePoint2d, AcGePoint2d>;

constexpr double kMaxLines = 100000.0;
// Arcs are traced as chords at most this angle apart.
constexpr double kChordAngle = kvs::standin::kGeTwoPi / 128.0;

template <class Curve>
void TraceCurve(const Curve& curve, double from, double to, std::vector<Segment>& out) {
  const double sweep = to - from;
  const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / kChordAngle)), 1, 1024);
  AcGePoint2d previous = curve.evalPoint(from);
  for (int i = 1; i <= steps; ++i) {
    const AcGePoint2d next = curve.evalPoint(from + sweep * i / steps);
    out.emplace_back(previous, next);
    previous = next;
  }
}

// A NURBS edge as chords no further from it than a thousandth of its control points' extent.
// eInvalidInput for an edge that is no curve (a definition that does not fit, fit data that fits none).
Acad::ErrorStatus TraceSpline(const AcGeNurbCurve2d& spline, std::vector<Segment>& out) {
  AcGeInterval interval;
  spline.getInterval(interval);
  if (!interval.isBounded()) return Acad::eInvalidInput;
  double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
  for (int i = 0; i < spline.numControlPoints(); ++i) {
    const AcGePoint2d p = spline.controlPointAt(i);
    for (unsigned k = 0; k < 2; ++k) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  }
  const double extent = std::hypot(high[0] - low[0], high[1] - low[1]);
  AcGePoint2dArray points;
  AcGeDoubleArray params;
  const double deviation = extent > 0.0 ? extent * 1e-3 : 1e-6;
  if (Acad::ErrorStatus status = spline.getSamplePoints(interval.lowerBound(), interval.upperBound(), deviation, points, params);
      status != Acad::eOk)
    return status;
  for (int i = 1; i < points.length(); ++i) out.emplace_back(points[i - 1], points[i]);
  return Acad::eOk;
}

// The loop's boundary as straight segments (a polyline loop closed back to its first vertex);
// eNotImplementedYet for a spline edge other than NURBS.
Acad::ErrorStatus TraceLoop(const AcDbHatch::Loop& loop, std::vector<Segment>& out) {
  if (loop.polyline) {
    const std::size_t n = loop.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
      const AcGePoint2d& from = loop.vertices[i];
      const AcGePoint2d& to = loop.vertices[(i + 1) % n];
      const double bulge = loop.bulges.empty() ? 0.0 : loop.bulges[i];
      if (kvs::standin::GeArcFromBulge(from, to, bulge).valid) {
        const AcGeCircArc2d arc(from, to, bulge);
        TraceCurve(arc, arc.startAng(), arc.endAng(), out);
      } else {
        out.emplace_back(from, to);
      }
    }
    return Acad::eOk;
  }
  for (std::size_t i = 0; i < loop.edges.size(); ++i) {
    const AcGeCurve2d* edge = loop.edges[i].get();
    switch (loop.edgeTypes[i]) {
      case AcDbHatch::kLine: {
        const auto* line = static_cast<const AcGeLineSeg2d*>(edge);
        out.emplace_back(line->startPoint(), line->endPoint());
        break;
      }
      case AcDbHatch::kCirArc: {
        const auto* arc = static_cast<const AcGeCircArc2d*>(edge);
        TraceCurve(*arc, arc->startAng(), arc->endAng(), out);
        break;
      }
      case AcDbHatch::kEllArc: {
        const auto* arc = static_cast<const AcGeEllipArc2d*>(edge);
        TraceCurve(*arc, arc->startAng(), arc->endAng(), out);
        break;
      }
      default:
        if (!edge || edge->type() != AcGe::kNurbCurve2d) return Acad::eNotImplementedYet;
        if (Acad::ErrorStatus status = TraceSpline(*static_cast<const AcGeNurbCurve2d*>(edge), out); status != Acad::eOk)
          return status;
        break;
    }
  }
  return Acad::eOk;
}

bool Finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Acad::ErrorStatus AcDbHatch::evaluateHatch(bool) {
  assertWriteEnabled();
  m_data.lineStarts.clear();
  m_data.lineEnds.clear();
  if (m_data.objectType == kGradientObject) return Acad::eOk;
  if (!(m_data.patternScale > 0.0) || !std::isfinite(m_data.patternScale)) return Acad::eInvalidInput;

  std::vector<Segment> boundary;
  for (const Loop& loop : m_data.loops)
    if (Acad::ErrorStatus status = TraceLoop(loop, boundary); status != Acad::eOk) return status;
  for (const Segment& segment : boundary)
    if (!Finite(segment.first) || !Finite(segment.second)) return Acad::eInvalidInput;
  if (isSolidFill()) return Acad::eOk;
  if (m_data.patternType != kUserDefined) return Acad::eNotImplementedYet;

  const double spacing = m_data.patternSpace;
  if (!(spacing > 0.0) || !std::isfinite(spacing) || !std::isfinite(m_data.patternAngle)) return Acad::eInvalidInput;
  std::vector<double> angles{m_data.patternAngle};
  if (m_data.patternDouble) angles.push_back(m_data.patternAngle + kvs::standin::kGeTwoPi / 4.0);

  // Each family of lines in its frame: u along the lines, v across (v = k · spacing for line k).
  struct Family {
    AcGeVector2d along, across;
    double firstLine = 0.0, lastLine = -1.0;
  };
  std::vector<Family> families;
  double total = 0.0;
  const AcGePoint2d origin = m_data.origin;
  for (double angle : angles) {
    Family family{AcGeVector2d(std::cos(angle), std::sin(angle)), AcGeVector2d(-std::sin(angle), std::cos(angle))};
    if (!boundary.empty()) {
      double low = HUGE_VAL, high = -HUGE_VAL;
      for (const Segment& segment : boundary)
        for (const AcGePoint2d& p : {segment.first, segment.second}) {
          const double v = (p - origin).dotProduct(family.across);
          low = std::min(low, v);
          high = std::max(high, v);
        }
      family.firstLine = std::ceil(low / spacing);
      family.lastLine = std::floor(high / spacing);
      if (!std::isfinite(family.firstLine) || !std::isfinite(family.lastLine)) return Acad::eInvalidInput;
      total += std::max(0.0, family.lastLine - family.firstLine + 1.0);
      if (total > kMaxLines) return Acad::eInvalidInput;
    }
    families.push_back(family);
  }

  std::vector<double> crossings;
  for (const Family& family : families) {
    for (double k = family.firstLine; k <= family.lastLine; k += 1.0) {
      const double v = k * spacing;
      crossings.clear();
      for (const Segment& segment : boundary) {
        const AcGeVector2d a = segment.first - origin;
        const AcGeVector2d b = segment.second - origin;
        const double va = a.dotProduct(family.across), vb = b.dotProduct(family.across);
        // Half-open: a vertex on the line counts once for the two segments meeting there.
        if ((va <= v && v < vb) || (vb <= v && v < va)) {
          const double t = (v - va) / (vb - va);
          const double ua = a.dotProduct(family.along), ub = b.dotProduct(family.along);
          crossings.push_back(ua + (ub - ua) * t);
        }
      }
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        if (crossings[i + 1] - crossings[i] <= 0.0) continue;
        const AcGePoint2d base = origin + family.across * v;
        m_data.lineStarts.push_back(base + family.along * crossings[i]);
        m_data.lineEnds.push_back(base + family.along * crossings[i + 1]);
      }
    }
  }
  return Acad::eOk;
}

int AcDbHatch::numHatchLines() const { return static_cast<int>(m_data.lineStarts.size()); }

Acad::ErrorStatus AcDbHatch::getHatchLineDataAt(int index, AcGePoint2d& startPoint, AcGePoint2d& endPoint) const {
  if (index < 0 || index >= numHatchLines()) return Acad::eInvalidInput;
  startPoint = m_data.lineStarts[static_cast<std::size_t>(index)];
  endPoint = m_data.lineEnds[static_cast<std::size_t>(index)];
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getHatchLinesData(AcGePoint2dArray& startPoints, AcGePoint2dArray& endPoints) const {
  startPoints.removeAll();
  endPoints.removeAll();
  for (std::size_t i = 0; i < m_data.lineStarts.size(); ++i) {
    startPoints.append(m_data.lineStarts[i]);
    endPoints.append(m_data.lineEnds[i]);
  }
  return Acad::eOk;
}
