// evaluateHatch: the pattern lines of a user-defined or file pattern clipped to the loops, even-odd, by
// a scan over each family of lines in its own frame; dashed families are cut into their dashes.
#include <Host/AcDbHatch.h>

#include "hatch/HatchTrace.h"
#include "hatch/PatternFile.h"

#include <GeoCore/GeCurveMath.h>
#include <Host/AcGeNurbCurve.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Segment = kvs::standin::host::HatchSegment;

// A double because line numbers and repeat counts stay doubles, so a huge count can be compared
// with the limit before anything is cast. It limits separately the lines of the families together,
// the dash repeats and the pieces put out.
constexpr double kMaxLines = 100000.0;
// Arcs are traced as chords at most this angle apart.
constexpr double kChordAngle = kvs::standin::kGeTwoPi / 128.0;

// Samples the curve at equal parameter steps and joins the samples by chords. The sweep may be
// negative, which walks the curve backwards. A quarter turn gives 32 chords and a full turn 128.
template <class Curve>
void TraceCurve(const Curve& curve, double from, double to, std::vector<Segment>& out) {
  const double sweep = to - from;
  // At least one step, so a zero sweep still yields one segment. The upper bound is reached at
  // eight turns, beyond which the chords grow wider than kChordAngle.
  const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / kChordAngle)), 1, 1024);
  AcGePoint2d previous = curve.evalPoint(from);
  for (int i = 1; i <= steps; ++i) {
    // Each parameter is worked out from the start instead of by adding steps, so rounding does not
    // pile up towards the end.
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
  // Control points spanning 30 by 40 have an extent of 50 and get a deviation of 0.05. When they
  // all coincide the extent is 0, and the fixed value keeps the tolerance positive.
  const double deviation = extent > 0.0 ? extent * 1e-3 : 1e-6;
  if (Acad::ErrorStatus status = spline.getSamplePoints(interval.lowerBound(), interval.upperBound(), deviation, points, params);
      status != Acad::eOk)
    return status;
  for (int i = 1; i < points.length(); ++i) out.emplace_back(points[i - 1], points[i]);
  return Acad::eOk;
}

bool Finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

namespace kvs::standin::host {

// Edges are traced one by one as stored, and nothing joins the end of one to the start of the
// next. On an error, out keeps the segments appended so far, so a caller must drop them.
Acad::ErrorStatus TraceHatchLoop(const AcDbHatch::Loop& loop, std::vector<Segment>& out) {
  if (loop.polyline) {
    const std::size_t n = loop.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
      const AcGePoint2d& from = loop.vertices[i];
      // The index wraps to close the loop: with four vertices, i = 3 pairs vertex 3 with vertex 0.
      const AcGePoint2d& to = loop.vertices[(i + 1) % n];
      // Bulges are either absent, which makes each side straight, or one per vertex, where bulge i
      // bends the side that leaves vertex i.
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
    // edgeTypes runs parallel to edges and alone decides the casts below, so the two lists must
    // stay in step.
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
        // The curve's own type is tested before the cast, because the stored edge type does not
        // tell a NURBS from another spline.
        if (!edge || edge->type() != AcGe::kNurbCurve2d) return Acad::eNotImplementedYet;
        if (Acad::ErrorStatus status = TraceSpline(*static_cast<const AcGeNurbCurve2d*>(edge), out); status != Acad::eOk)
          return status;
        break;
    }
  }
  return Acad::eOk;
}

}  // namespace kvs::standin::host

namespace {

// One family of parallel lines in its frame: u along the lines, v across; line k passes through
// base + k · (shift · along + spacing · across) and its dashes start there.
struct Family {
  AcGePoint2d base;
  AcGeVector2d along, across;
  double shift = 0.0, spacing = 1.0;
  // A positive entry is drawn, a negative one is a gap and zero is a dot. An empty list means an
  // unbroken line.
  std::vector<double> dashes;
  // The default range is empty, so a family whose range is not set draws nothing.
  double firstLine = 0.0, lastLine = -1.0;
};

Family MakeFamily(const AcGePoint2d& base, double angle, double shift, double spacing, std::vector<double> dashes) {
  Family family;
  family.base = base;
  family.along = AcGeVector2d(std::cos(angle), std::sin(angle));
  family.across = AcGeVector2d(-std::sin(angle), std::cos(angle));
  family.shift = shift;
  family.spacing = spacing;
  // computeLines divides by the spacing to find the first and last line, and a negative one would
  // swap them. Flipping both signs leaves line k in place: 3 · -2 · (0, 1) and 3 · 2 · (0, -1) are
  // both (0, -6). The shift stays because k is not renumbered.
  if (spacing < 0.0) {  // the same lines, counted the other way across
    family.across = -family.across;
    family.spacing = -spacing;
  }
  family.dashes = std::move(dashes);
  return family;
}

// Appends the dashes of the part [u0, u1] of a line whose dash pattern starts at phase; false when
// the line count or the number of pattern repeats passes the limit.
bool AppendDashes(const Family& family, const AcGePoint2d& lineBase, double u0, double u1, double phase,
                  std::vector<AcGePoint2d>& starts, std::vector<AcGePoint2d>& ends, double& repeats) {
  double period = 0.0;
  // Gaps count towards the period too: dashes of 3 and -1 repeat every 4.
  for (double dash : family.dashes) period += std::fabs(dash);
  // Finds the repeats that hold the two ends. With period 4, phase 0 and the part from 5 to 10,
  // these are repeats 1 and 2, and a dash of 3 followed by a gap of 1 is drawn from 5 to 7 and
  // from 8 to 10.
  const double first = std::floor((u0 - phase) / period);
  const double last = std::floor((u1 - phase) / period);
  // A pattern of zeros only has period 0, and the division then gives an infinity or NaN, which
  // ends here.
  if (!std::isfinite(first) || !std::isfinite(last)) return false;
  // The caller's counter runs on over all lines and families. It is tested before the loop, so a
  // tiny period is refused instead of being stepped through.
  repeats += last - first + 1.0;
  if (repeats > kMaxLines) return false;
  for (double n = first; n <= last; n += 1.0) {
    double position = phase + n * period;
    for (double dash : family.dashes) {
      const double from = std::max(position, u0);
      const double to = std::min(position + std::max(dash, 0.0), u1);
      // A dash that merely touches an end of the part has from equal to to and is dropped, while a
      // dot inside the part is kept with equal ends. Gaps fail the first test.
      if (dash >= 0.0 && from <= to && (dash == 0.0 || from < to)) {
        if (static_cast<double>(starts.size()) >= kMaxLines) return false;
        starts.push_back(lineBase + family.along * from);
        ends.push_back(lineBase + family.along * to);
      }
      position += std::fabs(dash);
    }
  }
  return true;
}

}  // namespace

// Works in three stages: the loops become one list of segments, the pattern becomes families of
// parallel lines, and each line is cut where it crosses the segments. The member data is only
// read; evaluateHatch stores the result.
Acad::ErrorStatus AcDbHatch::computeLines(std::vector<AcGePoint2d>& starts, std::vector<AcGePoint2d>& ends) const {
  starts.clear();
  ends.clear();
  if (m_data.objectType == kGradientObject) return Acad::eOk;
  const double scale = m_data.patternScale;
  // Written as a negated comparison so that NaN is refused as well. The scale must be valid even
  // for a user-defined pattern, which does not use it.
  if (!(scale > 0.0) || !std::isfinite(scale)) return Acad::eInvalidInput;

  std::vector<Segment> boundary;
  for (const Loop& loop : m_data.loops)
    if (Acad::ErrorStatus status = kvs::standin::host::TraceHatchLoop(loop, boundary); status != Acad::eOk)
      return status;
  for (const Segment& segment : boundary)
    if (!Finite(segment.first) || !Finite(segment.second)) return Acad::eInvalidInput;
  // A solid fill has no lines, but it gets here only after its loops were traced, so a loop that
  // cannot be traced is still reported.
  if (isSolidFill()) return Acad::eOk;
  if (!std::isfinite(m_data.patternAngle)) return Acad::eInvalidInput;

  const AcGePoint2d origin = m_data.origin;
  const double angle = m_data.patternAngle;
  std::vector<Family> families;
  if (m_data.patternType == kUserDefined) {
    const double spacing = m_data.patternSpace;
    if (!(spacing > 0.0) || !std::isfinite(spacing)) return Acad::eInvalidInput;
    families.push_back(MakeFamily(origin, angle, 0.0, spacing, {}));
    // The second family crosses the first at a right angle through the same origin.
    if (m_data.patternDouble)
      families.push_back(MakeFamily(origin, angle + kvs::standin::kGeTwoPi / 4.0, 0.0, spacing, {}));
  } else {
    // Predefined and custom patterns: the definition turned by the pattern angle and scaled.
    kvs::standin::host::HatchPatternDefinition definition;
    if (Acad::ErrorStatus status = kvs::standin::host::LoadHatchPattern(m_data.patternName, definition);
        status != Acad::eOk)
      return status;
    const double c = std::cos(angle), s = std::sin(angle);
    for (const kvs::standin::host::HatchPatternLine& line : definition.lines) {
      // The line's base is turned by the pattern angle, scaled and moved to the origin. With
      // origin (10, 0), base (1, 0), a quarter turn and scale 2 it lands on (10, 2).
      const AcGePoint2d base(origin.x + (c * line.x - s * line.y) * scale, origin.y + (s * line.x + c * line.y) * scale);
      std::vector<double> dashes;
      for (double dash : line.dashes) dashes.push_back(dash * scale);
      // The deltas are scaled but not turned, because they are measured along and across the line
      // and the family's axes already carry the angle.
      families.push_back(MakeFamily(base, line.angle + angle, line.deltaX * scale, line.deltaY * scale, dashes));
    }
  }

  double total = 0.0;
  for (Family& family : families) {
    // Without segments low and high would stay infinite and be refused below; skipping leaves the
    // empty range and the result is eOk.
    if (boundary.empty()) continue;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const Segment& segment : boundary)
      for (const AcGePoint2d& p : {segment.first, segment.second}) {
        // A straight segment is furthest across at one of its ends, so testing the ends is enough.
        const double v = (p - family.base).dotProduct(family.across);
        low = std::min(low, v);
        high = std::max(high, v);
      }
    family.firstLine = std::ceil(low / family.spacing);
    family.lastLine = std::floor(high / family.spacing);
    if (!std::isfinite(family.firstLine) || !std::isfinite(family.lastLine)) return Acad::eInvalidInput;
    total += std::max(0.0, family.lastLine - family.firstLine + 1.0);
    if (total > kMaxLines) return Acad::eInvalidInput;
  }

  std::vector<double> crossings;
  double repeats = 0.0;
  for (const Family& family : families) {
    for (double k = family.firstLine; k <= family.lastLine; k += 1.0) {
      const double v = k * family.spacing;
      crossings.clear();
      for (const Segment& segment : boundary) {
        const AcGeVector2d a = segment.first - family.base;
        const AcGeVector2d b = segment.second - family.base;
        const double va = a.dotProduct(family.across), vb = b.dotProduct(family.across);
        // Half-open: a vertex on the line counts once for the two segments meeting there.
        if ((va <= v && v < vb) || (vb <= v && v < va)) {
          // The half-open test fails when va equals vb, so the divisor is not zero and a segment
          // lying along the line adds no crossing. With va 1, vb 5 and v 2, t is 0.25.
          const double t = (v - va) / (vb - va);
          const double ua = a.dotProduct(family.along), ub = b.dotProduct(family.along);
          crossings.push_back(ua + (ub - ua) * t);
        }
      }
      std::sort(crossings.begin(), crossings.end());
      const AcGePoint2d lineBase = family.base + family.across * v;
      // Even-odd filling pairs the sorted crossings: 1, 4, 6, 9 fill 1 to 4 and 6 to 9. As the
      // loops share one list, a loop inside another leaves a hole.
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        if (crossings[i + 1] - crossings[i] <= 0.0) continue;
        if (family.dashes.empty()) {
          if (static_cast<double>(starts.size()) >= kMaxLines) return Acad::eInvalidInput;
          starts.push_back(lineBase + family.along * crossings[i]);
          ends.push_back(lineBase + family.along * crossings[i + 1]);
        } else if (!AppendDashes(family, lineBase, crossings[i], crossings[i + 1], k * family.shift, starts, ends,
                                 repeats)) {
          starts.clear();
          ends.clear();
          return Acad::eInvalidInput;
        }
      }
    }
  }
  return Acad::eOk;
}

// On failure both lists are emptied, so lines of an earlier evaluation do not outlive it. The two
// lists are replaced together because they are read by the same index.
Acad::ErrorStatus AcDbHatch::evaluateHatch(bool) {
  assertWriteEnabled();
  std::vector<AcGePoint2d> starts, ends;
  const Acad::ErrorStatus status = computeLines(starts, ends);
  m_data.lineStarts = status == Acad::eOk ? std::move(starts) : std::vector<AcGePoint2d>();
  m_data.lineEnds = status == Acad::eOk ? std::move(ends) : std::vector<AcGePoint2d>();
  return status;
}

int AcDbHatch::numHatchLines() const { return static_cast<int>(m_data.lineStarts.size()); }

// A bad index leaves both output points untouched.
Acad::ErrorStatus AcDbHatch::getHatchLineDataAt(int index, AcGePoint2d& startPoint, AcGePoint2d& endPoint) const {
  if (index < 0 || index >= numHatchLines()) return Acad::eInvalidInput;
  startPoint = m_data.lineStarts[static_cast<std::size_t>(index)];
  endPoint = m_data.lineEnds[static_cast<std::size_t>(index)];
  return Acad::eOk;
}

// Replaces what the arrays held with the stored lines. Nothing is computed here, so a hatch with
// no stored lines gives empty arrays and eOk.
Acad::ErrorStatus AcDbHatch::getHatchLinesData(AcGePoint2dArray& startPoints, AcGePoint2dArray& endPoints) const {
  startPoints.removeAll();
  endPoints.removeAll();
  for (std::size_t i = 0; i < m_data.lineStarts.size(); ++i) {
    startPoints.append(m_data.lineStarts[i]);
    endPoints.append(m_data.lineEnds[i]);
  }
  return Acad::eOk;
}
