// Arc lengths, the parameter at a length, the parameter of a point and splitting, for every curve kind.
#include <KvGeL/KvGeCurves.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Lengths in the base come from integrating the speed, the length of the derivative, and
// paramAtLength() inverts that by a root search. The segment and the circular arc replace both
// with direct formulas, and the NURBS curve asks its own evaluator first. The splitting overrides
// all start with SplitAtEnd(), which clears both results and settles parameters at an end or
// without a usable range. What they return are new curves that the caller owns.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Deepest halving of the adaptive integration.
constexpr int kMaxDepth = 20;

// Five-point Gauss-Legendre over [a, b].
template <class F>
double Gauss5(const F& f, double a, double b) {
  static constexpr double x[5] = {0.0, 0.5384693101056831, -0.5384693101056831, 0.9061798459386640,
                                  -0.9061798459386640};
  static constexpr double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                  0.2369268850561891, 0.2369268850561891};
  // The nodes belong to -1 to 1 and are mapped to a to b by mid and half. The weights add up to 2,
  // so f = 1 on 0 to 4 gives 2 * 2 = 4.
  const double half = 0.5 * (b - a);
  const double mid = 0.5 * (a + b);
  double sum = 0.0;
  for (int i = 0; i < 5; ++i) sum += w[i] * f(mid + half * x[i]);
  return sum * half;
}

// Adaptive halving until the two halves agree with the whole within tol.
template <class F>
double Integrate(const F& f, double a, double b, double whole, double tol, int depth) {
  const double mid = 0.5 * (a + b);
  const double left = Gauss5(f, a, mid);
  const double right = Gauss5(f, mid, b);
  // A speed that is not finite cannot converge: answered at once rather than halved to the depth limit.
  if (depth >= kMaxDepth || !std::isfinite(left + right) || std::fabs(left + right - whole) <= tol)
    return left + right;
  // Each half passes its own estimate down as the next whole, which saves computing it again.
  // Halving tol keeps the sum of the errors within the tolerance first asked for.
  return Integrate(f, a, mid, left, 0.5 * tol, depth + 1) + Integrate(f, mid, b, right, 0.5 * tol, depth + 1);
}

// A missing bound is held as infinity, so clamping and comparing need no separate case for
// unbounded curves.
struct Bounds {
  double lower = -kInf;
  double upper = kInf;
};

Bounds BoundsOf(const KvGeCurve3d& curve) {
  KvGeInterval interval;
  curve.getInterval(interval);
  Bounds bounds;
  if (interval.isBoundedBelow()) bounds.lower = interval.lowerBound();
  if (interval.isBoundedAbove()) bounds.upper = interval.upperBound();
  return bounds;
}

// How near an end a split parameter must lie to count as that end.
double EndTolerance(const Bounds& bounds) {
  const double span = std::isfinite(bounds.upper - bounds.lower) ? bounds.upper - bounds.lower : 1.0;
  // Scales with the span but never falls below 1e-9: a span of 1000 gives 1e-6 and a span of 0.01
  // gives 1e-9.
  return 1e-9 * std::max(1.0, std::fabs(span));
}

// The two parts of an arc between its start angle and param and between param and its end angle.
template <class Arc>
void SplitArcAt(const Arc& arc, double startAngle, double endAngle, double param, KvGeCurve3d*& piece1,
                KvGeCurve3d*& piece2) {
  // Both parts are copies that keep the centre, axes and radii, so an angle means the same point
  // on either part as on the whole arc.
  auto* first = new Arc(arc);
  first->setAngles(startAngle, param);
  auto* second = new Arc(arc);
  second->setAngles(param, endAngle);
  piece1 = first;
  piece2 = second;
}

}  // namespace

// ---- The base ------------------------------------------------------------------------------------------

double KvGeCurve3d::length(double fromParam, double toParam, double tol) const {
  // Tested first because NaN would pass through the clamping below with no meaningful order.
  if (std::isnan(fromParam) || std::isnan(toParam)) return 0.0;
  const Bounds bounds = BoundsOf(*this);
  double a = std::clamp(std::min(fromParam, toParam), bounds.lower, bounds.upper);
  double b = std::clamp(std::max(fromParam, toParam), bounds.lower, bounds.upper);
  // An empty range has no length, and a range that runs to infinity is answered with 0 as well.
  if (!(b > a) || !std::isfinite(b - a)) return 0.0;
  const auto speed = [this](double t) { return evalDeriv(t).length(); };
  const double whole = Gauss5(speed, a, b);
  // The tolerance is absolute for lengths up to 1 and relative above: tol 1e-6 on a length of 500
  // allows 5e-4. The floor of 1e-14 keeps a zero tol from demanding more than doubles can give.
  return Integrate(speed, a, b, whole, std::max(tol, 1e-14) * std::max(1.0, whole), 0);
}

double KvGeCurve3d::length() const {
  KvGeInterval interval;
  getInterval(interval);
  if (!interval.isBoundedBelow() || !interval.isBoundedAbove()) return 0.0;
  return length(interval.lowerBound(), interval.upperBound());
}

// Walks the given length from datumParam, up or down by posParamDir. A length of zero or less
// stays at the datum, and one beyond the rest of the curve stops at its end.
double KvGeCurve3d::paramAtLength(double datumParam, double length, bool posParamDir, double tol) const {
  const Bounds bounds = BoundsOf(*this);
  const double datum = std::clamp(datumParam, bounds.lower, bounds.upper);
  if (std::isnan(datum) || std::isnan(length)) return datum;
  const double end = posParamDir ? bounds.upper : bounds.lower;
  if (!(length > 0.0)) return datum;
  if (std::isfinite(end) && length >= this->length(datum, end, tol)) return end;
  // The root of L(t) = length between datum and t: Newton steps kept inside a shrinking bracket, with a
  // halving whenever a step leaves it.
  const double sense = posParamDir ? 1.0 : -1.0;
  double low = datum;  // L(low) <= length
  double high = end;   // L(high) >= length (may be infinite for an unbounded end)
  if (!std::isfinite(high)) {
    double step = 1.0;
    high = datum + sense * step;
    // Doubles the step until the length is bracketed. From datum 0 at unit speed, length 5 tries
    // 1, 2, 4 and 8 and leaves the bracket 4 to 8. The finite check ends the loop on a curve that
    // never gets that long.
    while (this->length(datum, high, tol) < length && std::isfinite(high)) {
      low = high;
      step *= 2.0;
      high = datum + sense * step;
    }
  }
  double t = low + 0.5 * (high - low);
  for (int i = 0; i < 200; ++i) {
    const double reached = this->length(datum, t, tol);
    const double miss = length - reached;
    if (std::fabs(miss) <= tol * std::max(1.0, length)) return t;
    // Too short moves low and too long moves high, so the root stays between them. When walking
    // down, low is the larger parameter.
    if (miss > 0.0)
      low = t;
    else
      high = t;
    const double speed = evalDeriv(t).length();
    // The length grows at the rate of the speed, so miss / speed is the Newton step. A point with
    // no speed gives none, and the bracket is halved instead.
    double next = speed > 0.0 ? t + sense * miss / speed : low + 0.5 * (high - low);
    // The product is negative only strictly between the two ends, whichever is larger, and the
    // negated test also catches NaN.
    if (!((next - low) * (next - high) < 0.0)) next = low + 0.5 * (high - low);
    // The parameter can no longer change in double precision, so further passes would repeat this
    // one.
    if (next == t) return t;
    t = next;
  }
  return t;
}

double KvGeCurve3d::paramOf(const KvGePoint3d& point, const KvGeTol& /*tol*/) const {
  const Bounds bounds = BoundsOf(*this);
  const auto distance = [&](double t) { return evalPoint(t).distanceTo(point); };
  if (!std::isfinite(bounds.lower) || !std::isfinite(bounds.upper)) {
    // An unbounded curve is a line or a ray: the foot of the perpendicular, clamped to a bounded end.
    const KvGePoint3d origin = evalPoint(0.0);
    const KvGeVector3d direction = evalDeriv(0.0);
    const double squared = direction.lengthSqrd();
    // Dividing by the squared length gives a parameter, not a distance. With direction (2, 0, 0)
    // and a point 6 along x from the origin, t = 12 / 4 = 3. A zero direction gives 0.
    const double t = squared > 0.0 ? (point - origin).dotProduct(direction) / squared : 0.0;
    return std::clamp(t, bounds.lower, bounds.upper);
  }
  // The nearest of 64 samples, then a golden-section search between its neighbours.
  constexpr int kSamples = 64;
  const double step = (bounds.upper - bounds.lower) / kSamples;
  int best = 0;
  double bestDistance = distance(bounds.lower);
  for (int i = 1; i <= kSamples; ++i) {
    const double d = distance(bounds.lower + step * i);
    // Strictly less, so of equally near samples the one with the lowest parameter wins.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  // The limits keep the bracket on the curve when the nearest sample is an end: best = 0 searches
  // only the first step.
  double a = bounds.lower + step * std::max(0, best - 1);
  double b = bounds.lower + step * std::min(kSamples, best + 1);
  constexpr double kRatio = 0.6180339887498949;
  // Each pass keeps about 0.618 of the bracket. The width limit grows with the parameter, because
  // doubles lie farther apart at large values.
  for (int i = 0; i < 100 && b - a > 1e-15 * std::max(1.0, std::fabs(a)); ++i) {
    const double c = b - kRatio * (b - a);
    const double d = a + kRatio * (b - a);
    if (distance(c) < distance(d))
      b = d;
    else
      a = c;
  }
  // The search pins the distance's minimum only to about the root of the precision; Gauss-Newton steps
  // on (C(t) - p)·C'(t) = 0 finish it, kept inside the bounds.
  double t = 0.5 * (a + b);
  for (int i = 0; i < 8; ++i) {
    const KvGeVector3d tangent = evalDeriv(t);
    const double squared = tangent.lengthSqrd();
    // Without a tangent there is no step to take, so the search result stands.
    if (!(squared > 0.0)) break;
    const double next = std::clamp(t - (evalPoint(t) - point).dotProduct(tangent) / squared, bounds.lower, bounds.upper);
    // A step that would move farther from the point is refused, so this stage cannot worsen the
    // result of the search.
    if (!(distance(next) <= distance(t))) break;
    if (next == t) break;
    t = next;
  }
  return t;
}

// True means the split is settled: both pieces null for NaN or an unbounded curve, or one copy of
// the whole when param is at or beyond an end. False means param lies inside, and the caller still
// has to cut, with both pieces null so far.
bool KvGeCurve3d::SplitAtEnd(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const {
  piece1 = piece2 = nullptr;
  if (std::isnan(param)) return true;
  const Bounds bounds = BoundsOf(*this);
  if (!std::isfinite(bounds.lower) || !std::isfinite(bounds.upper)) return true;
  const double tol = EndTolerance(bounds);
  // The upper end is tested first, so a curve shorter than the tolerance goes whole into piece1
  // when param lies on it.
  if (param >= bounds.upper - tol) {
    piece1 = copy();
    return true;
  }
  if (param <= bounds.lower + tol) {
    piece2 = copy();
    return true;
  }
  return false;
}

void KvGeCurve3d::getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const {
  // A kind without a cut of its own leaves both pieces null for an inner parameter, which the
  // composite reads as a piece that cannot be split.
  SplitAtEnd(param, piece1, piece2);
}

// ---- Segment -------------------------------------------------------------------------------------------

double KvGeLineSeg3d::length(double fromParam, double toParam, double /*tol*/) const {
  if (std::isnan(fromParam) || std::isnan(toParam)) return 0.0;
  const double a = std::clamp(fromParam, 0.0, 1.0);
  const double b = std::clamp(toParam, 0.0, 1.0);
  // The parameter runs evenly from 0 to 1, so length is a plain share: 0.25 to 2 on a segment of
  // length 8 is clamped to 0.25 to 1 and gives 6. The order of the two parameters does not matter.
  return std::fabs(b - a) * length();
}

double KvGeLineSeg3d::paramAtLength(double datumParam, double length, bool posParamDir, double /*tol*/) const {
  const double datum = std::clamp(datumParam, 0.0, 1.0);
  const double total = this->length();
  // A segment with no length would cause a division by zero below.
  if (!(length > 0.0) || !(total > 0.0)) return datum;
  // Turns the length into a share of the whole: 2 on a segment of 8 moves the parameter by 0.25.
  const double t = datum + (posParamDir ? 1.0 : -1.0) * length / total;
  return std::clamp(t, 0.0, 1.0);
}

void KvGeLineSeg3d::getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const {
  if (SplitAtEnd(param, piece1, piece2)) return;
  // Both parts use this one point, so they meet exactly.
  const KvGePoint3d middle = evalPoint(param);
  piece1 = new KvGeLineSeg3d(m_start, middle);
  piece2 = new KvGeLineSeg3d(middle, m_end);
}

// ---- Circular arc --------------------------------------------------------------------------------------

double KvGeCircArc3d::length(double fromParam, double toParam, double /*tol*/) const {
  if (std::isnan(fromParam) || std::isnan(toParam)) return 0.0;
  // std::clamp requires the start angle to be no greater than the end, an order that setAngles()
  // has to provide.
  const double a = std::clamp(fromParam, m_startAngle, m_endAngle);
  const double b = std::clamp(toParam, m_startAngle, m_endAngle);
  // The absolute radius keeps the length from going negative when the radius is.
  return std::fabs(b - a) * std::fabs(m_radius);
}

double KvGeCircArc3d::paramAtLength(double datumParam, double length, bool posParamDir, double /*tol*/) const {
  const double datum = std::clamp(datumParam, m_startAngle, m_endAngle);
  const double radius = std::fabs(m_radius);
  if (!(length > 0.0) || !(radius > 0.0)) return datum;
  // An arc's length divided by its radius is an angle: 3 along radius 2 moves 1.5 rad.
  const double t = datum + (posParamDir ? 1.0 : -1.0) * length / radius;
  return std::clamp(t, m_startAngle, m_endAngle);
}

void KvGeCircArc3d::getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const {
  if (SplitAtEnd(param, piece1, piece2)) return;
  SplitArcAt(*this, m_startAngle, m_endAngle, param, piece1, piece2);
}

// ---- Elliptical arc ------------------------------------------------------------------------------------

void KvGeEllipArc3d::getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const {
  if (SplitAtEnd(param, piece1, piece2)) return;
  SplitArcAt(*this, m_startAngle, m_endAngle, param, piece1, piece2);
}

// ---- NURBS ---------------------------------------------------------------------------------------------

double KvGeNurbCurve3d::length(double fromParam, double toParam, double tol) const {
  if (std::isnan(fromParam) || std::isnan(toParam)) return 0.0;
  KvGeInterval interval;
  getInterval(interval);
  const double a = std::clamp(std::min(fromParam, toParam), interval.lowerBound(), interval.upperBound());
  const double b = std::clamp(std::max(fromParam, toParam), interval.lowerBound(), interval.upperBound());
  double result = 0.0;
  if (m_curve.length(a, b, result) == kvs::standin::GeNurbsStatus::kOk) return result;
  // Integration takes over when the curve's own evaluator reports failure, with the range already
  // ordered and clamped.
  return KvGeCurve3d::length(a, b, tol);
}

void KvGeNurbCurve3d::getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const {
  if (SplitAtEnd(param, piece1, piece2)) return;
  Value first;
  Value second;
  // On failure both pieces stay null as SplitAtEnd() left them, and nothing has been allocated
  // yet.
  if (m_curve.split(param, first, second) != kvs::standin::GeNurbsStatus::kOk) return;
  auto* a = new KvGeNurbCurve3d;
  a->value() = first;
  auto* b = new KvGeNurbCurve3d;
  b->value() = second;
  piece1 = a;
  piece2 = b;
}
