// Parameters and points along lines, arcs and circles: start and end parameters, the point at a
// parameter and back, the first derivative and the closest point (clamped to the curve unless extended);
// for lines and arcs also the length at a parameter and back, and the split into pieces.
#include <Host/AcDbCurves.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "entities/EntitySupport.h"

using namespace kvs::standin::host;

namespace {

// Answers parameter, point, derivative, length and split queries by building a short-lived Segment
// or Round from the entity on each call and asking that. A line's parameter is the length from its
// start; an arc's is an angle that begins at its start angle, and a circle's runs from 0 to 2 pi.
// The base curve refuses these queries, except that its split at points turns the points into
// parameters and goes on to the parameter form. A split checks the whole list and builds all its
// pieces before the caller's array receives one.
constexpr double kTwoPi = 6.28318530717958647692;
// How far a point or parameter may lie off the curve, times the curve's size when that is above 1.
constexpr double kOnCurve = 1e-6;

// The floor of 1 keeps the tolerance from vanishing on small curves: size 0.01 still gives 1e-6,
// while size 500 gives 5e-4.
double Tolerance(double size) { return kOnCurve * std::max(1.0, size); }

// An accepted value may lie outside [low, high] by the tolerance, so callers that need it strictly
// inside clamp it afterwards.
bool InRange(double value, double low, double high, double tolerance) {
  return Finite(value) && value >= low - tolerance && value <= high + tolerance;
}

// A circle or arc in its plane: centre, radius, the plane's axes and the parameter range.
struct Round {
  AcGePoint3d center;
  double radius = 1.0;
  AcGeVector3d xAxis, yAxis;
  double start = 0.0, end = kTwoPi;

  AcGePoint3d At(double angle) const {
    return center + (xAxis * std::cos(angle) + yAxis * std::sin(angle)) * radius;
  }
  // The derivative by angle, so its length is the radius and not 1, unlike the line's.
  AcGeVector3d Deriv(double angle) const {
    return (xAxis * -std::sin(angle) + yAxis * std::cos(angle)) * radius;
  }
  // The angle of the point's projection on the plane, in [start, start + 2 pi); null on the axis.
  bool AngleOf(const AcGePoint3d& point, double& angle) const {
    // The two dot products drop the part of the offset along the normal, so a point above the
    // plane gets the angle of its foot. ParamAt has to check the real distance itself.
    const AcGeVector3d offset = point - center;
    const double x = offset.dotProduct(xAxis), y = offset.dotProduct(yAxis);
    // Near the axis the direction is only rounding noise. The angle is left as the caller set it.
    if (std::hypot(x, y) <= 1e-12 * std::max(1.0, radius)) return false;
    // fmod keeps the sign of its first argument, hence the added turn and the second fmod. With
    // start 3 pi/2 and a point at pi/4, the difference -5 pi/4 becomes 3 pi/4 and the angle 9
    // pi/4, which is pi/4 one turn on and comparable with an end above 2 pi.
    angle = start + std::fmod(std::fmod(std::atan2(y, x) - start, kTwoPi) + kTwoPi, kTwoPi);
    return true;
  }

  Acad::ErrorStatus PointAt(double param, AcGePoint3d& point) const {
    // The parameter is not wrapped: an arc running from 3 pi/2 to 5 pi/2 takes 2 pi but refuses 0,
    // though both name the same direction. Nor is it clamped, so the point may lie up to 1e-6
    // radians past an end.
    if (!InRange(param, start, end, kOnCurve)) return Acad::eInvalidInput;
    point = At(param);
    return Acad::eOk;
  }
  Acad::ErrorStatus DerivAt(double param, AcGeVector3d& deriv) const {
    if (!InRange(param, start, end, kOnCurve)) return Acad::eInvalidInput;
    deriv = Deriv(param);
    return Acad::eOk;
  }
  // The parameter of a point on the curve; a point just before the start (within the tolerance along
  // the curve) takes the start.
  Acad::ErrorStatus ParamAt(const AcGePoint3d& point, double& param) const {
    double angle = 0.0;
    if (!Finite(point) || !AngleOf(point, angle)) return Acad::eInvalidInput;
    // The tolerance is a length along the curve, turned into an angle here: radius 10 gives 1e-5 /
    // 10 = 1e-6 radians, radius 0.5 gives 2e-6.
    const double angular = Tolerance(radius) / radius;
    // AngleOf puts a point just before the start almost a whole turn after it. On an arc from 0 to
    // pi/2, a point at -1e-7 comes back as 2 pi - 1e-7; the gap to the full turn is within the
    // tolerance, so it counts as the start. This must come before the refusal below.
    if (angle > end + angular && start + kTwoPi - angle <= angular) angle = start;
    if (angle > end + angular) return Acad::eInvalidInput;
    // The angle says nothing about height over the plane or distance from the centre, so the point
    // is compared with the curve's own point at that angle.
    if (At(angle).distanceTo(point) > Tolerance(radius)) return Acad::eInvalidInput;
    // An angle accepted slightly past the end is brought back to it, so the result never exceeds
    // the end parameter.
    param = std::min(angle, end);
    return Acad::eOk;
  }
  Acad::ErrorStatus Closest(const AcGePoint3d& given, AcGePoint3d& closest, bool extend) const {
    if (!Finite(given)) return Acad::eInvalidInput;
    double angle = start;
    const bool offAxis = AngleOf(given, angle);
    // On the axis the points of the circle are all equally far, so the start stands for them. With
    // extend, the whole circle that carries the arc counts and the end is not looked at.
    if (!offAxis || extend || angle <= end) {
      closest = At(offAxis ? angle : start);
      return Acad::eOk;
    }
    // Past the end: the nearer end of the arc.
    const AcGePoint3d first = At(start), last = At(end);
    // A tie goes to the start.
    closest = given.distanceTo(first) <= given.distanceTo(last) ? first : last;
    return Acad::eOk;
  }
};

// The axes come from PlaneAxes, as in the arc's drawing and extension, so angles mean the same in
// all of them. The end is start + sweep and may pass 2 pi.
Round RoundOf(const AcGePoint3d& center, double radius, const AcGeVector3d& normal, double start, double sweep) {
  Round round;
  round.center = center;
  round.radius = radius;
  PlaneAxes(normal, round.xAxis, round.yAxis);
  round.start = start;
  round.end = start + sweep;
  return round;
}

Round ArcRound(const AcDbArc& arc) {
  // Brings the sweep into (0, 2 pi], so the end lies above the start even when the arc crosses
  // angle 0. From 3 pi/2 to pi/2 the difference is -pi, the sweep pi and the end 5 pi/2. Equal
  // angles make a whole turn.
  double sweep = std::fmod(arc.endAngle() - arc.startAngle(), kTwoPi);
  if (sweep <= 0) sweep += kTwoPi;
  return RoundOf(arc.center(), arc.radius(), arc.normal(), arc.startAngle(), sweep);
}

Round CircleRound(const AcDbCircle& circle) {
  return RoundOf(circle.center(), circle.radius(), circle.normal(), 0.0, kTwoPi);
}

// A line as its start, unit direction and length.
struct Segment {
  AcGePoint3d start;
  AcGeVector3d unit;
  double length = 0.0;

  explicit Segment(const AcDbLine& line) : start(line.startPoint()) {
    const AcGeVector3d along = line.endPoint() - line.startPoint();
    length = along.length();
    // A line of no length gets a zero direction instead of a division by zero; its points then all
    // fall on the start.
    unit = length > 0.0 ? along / length : AcGeVector3d(0, 0, 0);
  }
  Acad::ErrorStatus PointAt(double param, AcGePoint3d& point) const {
    if (!InRange(param, 0.0, length, Tolerance(length))) return Acad::eInvalidInput;
    // A parameter accepted within the tolerance is clamped, so the point never leaves the line.
    point = start + unit * std::clamp(param, 0.0, length);
    return Acad::eOk;
  }
  Acad::ErrorStatus ParamAt(const AcGePoint3d& point, double& param) const {
    if (!Finite(point)) return Acad::eInvalidInput;
    const double along = (point - start).dotProduct(unit);
    if (!InRange(along, 0.0, length, Tolerance(length))) return Acad::eInvalidInput;
    const double t = std::clamp(along, 0.0, length);
    // The projection ignores the sideways distance, so a point beside the line is refused here. On
    // a line of no length, where the projection is 0 for any finite point, this is the check that
    // does the work.
    if ((start + unit * t).distanceTo(point) > Tolerance(length)) return Acad::eInvalidInput;
    param = t;
    return Acad::eOk;
  }
  Acad::ErrorStatus Closest(const AcGePoint3d& given, AcGePoint3d& closest, bool extend) const {
    if (!Finite(given)) return Acad::eInvalidInput;
    const double along = (given - start).dotProduct(unit);
    // With extend the projection is not clamped, so the line runs on past both ends.
    closest = start + unit * (extend ? along : std::clamp(along, 0.0, length));
    return Acad::eOk;
  }
};

// The cuts of a split over [start, end]: the given parameters, which must be finite, inside the range
// and ascending (within the tolerance), less those at an end or repeating the cut before them. False
// for a list that breaks a rule.
bool CutsOf(const AcGeDoubleArray& params, double start, double end, double tolerance, std::vector<double>& cuts) {
  double last = start;
  for (int i = 0; i < params.length(); ++i) {
    const double param = params[i];
    if (!InRange(param, start, end, tolerance) || param < last - tolerance) return false;
    // The order is checked against each given value, also those dropped as cuts.
    last = param;
    const double previous = cuts.empty() ? start : cuts.back();
    // Over 0 to 10, the list 0, 4, 4, 10 leaves the single cut 4: the first and last lie at an
    // end, and the second 4 repeats the cut before it. This keeps out pieces shorter than the
    // tolerance.
    if (param - previous > tolerance && end - param > tolerance) cuts.push_back(param);
  }
  return true;
}

// Makes one piece per range between consecutive bounds (start, the cuts, end), each given the curve's
// entity properties, and appends them; none is appended when a piece cannot be made.
template <class Make>
Acad::ErrorStatus SplitInto(const AcDbCurve& curve, const AcGeDoubleArray& params, double start, double end,
                            double tolerance, AcDbVoidPtrArray& curveSegments, Make make) {
  std::vector<double> bounds;
  if (!CutsOf(params, start, end, tolerance, bounds)) return Acad::eInvalidInput;
  // An empty list succeeds with no pieces, whereas a list whose values were all dropped still
  // gives one piece over the whole range.
  if (params.isEmpty()) return Acad::eOk;
  bounds.insert(bounds.begin(), start);
  bounds.push_back(end);
  std::vector<std::unique_ptr<AcDbCurve>> pieces;
  // Bounds 0, 4, 10 make two pieces, 0 to 4 and 4 to 10.
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    std::unique_ptr<AcDbCurve> piece(make(bounds[i], bounds[i + 1]));
    // The pieces made so far are owned by the vector, so this return deletes them and leaves the
    // caller's array as it was.
    if (!piece || piece->setPropertiesFrom(&curve) != Acad::eOk) return Acad::eInvalidInput;
    pieces.push_back(std::move(piece));
  }
  // Ownership passes to the caller here. The pointers go in as AcDbCurve pointers made void, so
  // they should be cast back to that type.
  for (std::unique_ptr<AcDbCurve>& piece : pieces) curveSegments.append(piece.release());
  return Acad::eOk;
}

}  // namespace

// ---- Any other curve ----

Acad::ErrorStatus AcDbCurve::getStartParam(double&) const { return Acad::eNotApplicable; }
// These base answers leave their output untouched, so the status has to be read first.
Acad::ErrorStatus AcDbCurve::getArea(double&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getEndParam(double&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getPointAtParam(double, AcGePoint3d&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d&, double&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getFirstDeriv(double, AcGeVector3d&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getFirstDeriv(const AcGePoint3d&, AcGeVector3d&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d&, AcGePoint3d&, Adesk::Boolean) const {
  return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d&, const AcGeVector3d&, AcGePoint3d&,
                                               Adesk::Boolean) const {
  return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getDistAtParam(double, double&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getParamAtDist(double, double&) const { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGeDoubleArray&, AcDbVoidPtrArray&) const {
  return Acad::eNotApplicable;
}

// Through the parameter form with the points' parameters in ascending order.
Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGePoint3dArray& points, AcDbVoidPtrArray& curveSegments) const {
  std::vector<double> sorted;
  for (int i = 0; i < points.length(); ++i) {
    double param = 0.0;
    const Acad::ErrorStatus status = getParamAtPoint(points[i], param);
    // Passed on as it is, to tell a curve without parameters from a point that is not on the
    // curve, which becomes eInvalidInput.
    if (status == Acad::eNotApplicable) return status;
    if (status != Acad::eOk) return Acad::eInvalidInput;
    sorted.push_back(param);
  }
  // The points may come in any order, but CutsOf refuses parameters that descend by more than the
  // tolerance.
  std::sort(sorted.begin(), sorted.end());
  AcGeDoubleArray params;
  for (double param : sorted) params.append(param);
  return getSplitCurves(params, curveSegments);
}

// ---- Line ----

Acad::ErrorStatus AcDbLine::getStartParam(double& param) const {
  assertReadEnabled();
  param = 0.0;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getEndParam(double& param) const {
  assertReadEnabled();
  // A line from (0, 0, 0) to (3, 4, 0) ends at parameter 5.
  param = Segment(*this).length;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getStartPoint(AcGePoint3d& point) const {
  assertReadEnabled();
  point = m_data.start;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getEndPoint(AcGePoint3d& point) const {
  assertReadEnabled();
  point = m_data.end;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getPointAtParam(double param, AcGePoint3d& point) const {
  assertReadEnabled();
  return Segment(*this).PointAt(param, point);
}
Acad::ErrorStatus AcDbLine::getParamAtPoint(const AcGePoint3d& point, double& param) const {
  assertReadEnabled();
  return Segment(*this).ParamAt(point, param);
}
Acad::ErrorStatus AcDbLine::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const {
  assertReadEnabled();
  const Segment segment(*this);
  AcGePoint3d point;
  // Called only for its range check; the point is not used.
  if (const Acad::ErrorStatus status = segment.PointAt(param, point); status != Acad::eOk) return status;
  // As the parameter is a length, the derivative is the unit direction at every point, or the zero
  // vector for a line of no length.
  firstDeriv = segment.unit;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const {
  double param = 0.0;
  // The point has to lie on the line; its parameter then goes through the form above.
  if (const Acad::ErrorStatus status = getParamAtPoint(point, param); status != Acad::eOk) return status;
  return getFirstDeriv(param, firstDeriv);
}
Acad::ErrorStatus AcDbLine::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                              Adesk::Boolean extend) const {
  assertReadEnabled();
  return Segment(*this).Closest(givenPoint, pointOnCurve, extend);
}

Acad::ErrorStatus AcDbLine::getDistAtParam(double param, double& dist) const {
  assertReadEnabled();
  const Segment segment(*this);
  if (!InRange(param, 0.0, segment.length, Tolerance(segment.length))) return Acad::eInvalidInput;
  dist = std::clamp(param, 0.0, segment.length);
  return Acad::eOk;
}
// A line's parameter is its length from the start.
Acad::ErrorStatus AcDbLine::getParamAtDist(double dist, double& param) const { return getDistAtParam(dist, param); }
Acad::ErrorStatus AcDbLine::getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const {
  assertReadEnabled();
  const Segment segment(*this);
  return SplitInto(*this, params, 0.0, segment.length, Tolerance(segment.length), curveSegments,
                   [&](double from, double to) {
                     auto* piece = new AcDbLine(segment.start + segment.unit * from, segment.start + segment.unit * to);
                     // SplitInto copies the entity properties; the normal and the thickness are
                     // set on the piece here.
                     piece->setNormal(normal());
                     piece->setThickness(thickness());
                     return piece;
                   });
}

// ---- Arc ----

Acad::ErrorStatus AcDbArc::getStartParam(double& param) const {
  assertReadEnabled();
  param = ArcRound(*this).start;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getEndParam(double& param) const {
  assertReadEnabled();
  // This may differ from the end angle by whole turns: an arc from 3 pi/2 to pi/2 ends at
  // parameter 5 pi/2.
  param = ArcRound(*this).end;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getStartPoint(AcGePoint3d& point) const {
  assertReadEnabled();
  const Round round = ArcRound(*this);
  point = round.At(round.start);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getEndPoint(AcGePoint3d& point) const {
  assertReadEnabled();
  const Round round = ArcRound(*this);
  point = round.At(round.end);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getPointAtParam(double param, AcGePoint3d& point) const {
  assertReadEnabled();
  return ArcRound(*this).PointAt(param, point);
}
Acad::ErrorStatus AcDbArc::getParamAtPoint(const AcGePoint3d& point, double& param) const {
  assertReadEnabled();
  return ArcRound(*this).ParamAt(point, param);
}
Acad::ErrorStatus AcDbArc::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const {
  assertReadEnabled();
  return ArcRound(*this).DerivAt(param, firstDeriv);
}
Acad::ErrorStatus AcDbArc::getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const {
  double param = 0.0;
  if (const Acad::ErrorStatus status = getParamAtPoint(point, param); status != Acad::eOk) return status;
  return getFirstDeriv(param, firstDeriv);
}
Acad::ErrorStatus AcDbArc::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                             Adesk::Boolean extend) const {
  assertReadEnabled();
  return ArcRound(*this).Closest(givenPoint, pointOnCurve, extend);
}

Acad::ErrorStatus AcDbArc::getDistAtParam(double param, double& dist) const {
  assertReadEnabled();
  const Round round = ArcRound(*this);
  if (!InRange(param, round.start, round.end, kOnCurve)) return Acad::eInvalidInput;
  // Length is angle times radius, counted from the start: radius 2, start pi/2 and parameter pi
  // give pi/2 * 2 = pi.
  dist = (std::clamp(param, round.start, round.end) - round.start) * round.radius;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getParamAtDist(double dist, double& param) const {
  assertReadEnabled();
  const Round round = ArcRound(*this);
  const double length = (round.end - round.start) * round.radius;
  // The tolerance here is a length that grows with the arc, while getDistAtParam checks an angle
  // against a fixed 1e-6.
  if (!InRange(dist, 0.0, length, Tolerance(length))) return Acad::eInvalidInput;
  param = round.start + std::clamp(dist, 0.0, length) / round.radius;
  return Acad::eOk;
}
// The pieces keep the centre, radius and normal; their angles are taken into [0, 2 pi).
Acad::ErrorStatus AcDbArc::getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const {
  assertReadEnabled();
  const Round round = ArcRound(*this);
  // Parameters can pass 2 pi: an arc from 3 pi/2 to 5 pi/2 cut at 2 pi gives pieces with angles 3
  // pi/2 to 0 and 0 to pi/2. ArcRound reads the first one's sweep as pi/2 again.
  const auto angle = [](double param) { return std::fmod(std::fmod(param, kTwoPi) + kTwoPi, kTwoPi); };
  return SplitInto(*this, params, round.start, round.end, kOnCurve, curveSegments, [&](double from, double to) {
    auto* piece = new AcDbArc(center(), normal(), radius(), angle(from), angle(to));
    piece->setThickness(thickness());
    return piece;
  });
}

// ---- Circle ----

Acad::ErrorStatus AcDbCircle::getStartParam(double& param) const {
  assertReadEnabled();
  param = 0.0;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getEndParam(double& param) const {
  assertReadEnabled();
  param = kTwoPi;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getStartPoint(AcGePoint3d& point) const {
  assertReadEnabled();
  point = CircleRound(*this).At(0.0);
  return Acad::eOk;
}
// Taken from the start and not computed at 2 pi, so rounding cannot make the two points differ.
Acad::ErrorStatus AcDbCircle::getEndPoint(AcGePoint3d& point) const { return getStartPoint(point); }
Acad::ErrorStatus AcDbCircle::getPointAtParam(double param, AcGePoint3d& point) const {
  assertReadEnabled();
  return CircleRound(*this).PointAt(param, point);
}
Acad::ErrorStatus AcDbCircle::getParamAtPoint(const AcGePoint3d& point, double& param) const {
  assertReadEnabled();
  // A point exactly at the seam gives 0, not the end parameter 2 pi.
  return CircleRound(*this).ParamAt(point, param);
}
Acad::ErrorStatus AcDbCircle::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const {
  assertReadEnabled();
  return CircleRound(*this).DerivAt(param, firstDeriv);
}
Acad::ErrorStatus AcDbCircle::getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const {
  double param = 0.0;
  if (const Acad::ErrorStatus status = getParamAtPoint(point, param); status != Acad::eOk) return status;
  return getFirstDeriv(param, firstDeriv);
}
Acad::ErrorStatus AcDbCircle::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                                Adesk::Boolean extend) const {
  assertReadEnabled();
  // The range is a whole turn, so extend makes no difference to the result.
  return CircleRound(*this).Closest(givenPoint, pointOnCurve, extend);
}
