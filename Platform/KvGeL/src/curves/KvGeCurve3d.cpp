// The curve base: intervals, end points, closedness, sampling and the box; the line and the ray.
#include <KvGeL/KvGeCurves.h>

#include <cmath>

// Intervals keep two bounds with a flag for each, and the curve base builds its general answers on
// them. End points, closedness, samples and the box come from getInterval() and evalPoint() alone,
// so a curve kind that supplies those two gets the rest and overrides only what it can do better.
// The line, ray and segment at the end supply their intervals, transforms and comparisons.
void KvGeInterval::set(double lower, double upper) {
  m_lower = lower;
  m_upper = upper;
  m_boundedBelow = m_boundedAbove = true;
}

void KvGeInterval::setUnbounded() {
  // The zeros are only fillers, so the flags have to be asked before a bound is used.
  m_lower = m_upper = 0.0;
  m_boundedBelow = m_boundedAbove = false;
}

void KvGeInterval::setUnboundedAbove(double lower) {
  m_lower = m_upper = lower;
  m_boundedBelow = true;
  m_boundedAbove = false;
}

bool KvGeInterval::contains(double value, double tol) const {
  // An unbounded side sets no limit, and tol widens a bounded one: 0 to 1 with tol 0.1 accepts
  // 1.05.
  if (m_boundedBelow && value < m_lower - tol) return false;
  if (m_boundedAbove && value > m_upper + tol) return false;
  return true;
}

KvGeCurve3d::~KvGeCurve3d() = default;

bool KvGeCurve3d::isKindOf(std::int32_t kind) const {
  return kind == type() || kind == KvGe::kCurve3d || kind == KvGe::kEntity3d;
}

KvGeVector3d KvGeCurve3d::evalDeriv(double param) const {
  // A central difference for curves without a formula of their own. At an end of the interval it
  // evaluates h beyond it, so evalPoint() must accept such a parameter.
  const double h = 1e-7;
  return (evalPoint(param + h) - evalPoint(param - h)) / (2.0 * h);
}

bool KvGeCurve3d::hasStartPoint(KvGePoint3d& point) const {
  KvGeInterval interval;
  getInterval(interval);
  // Without a lower bound there is no start, and point is left untouched.
  if (!interval.isBoundedBelow()) return false;
  point = evalPoint(interval.lowerBound());
  return true;
}

bool KvGeCurve3d::hasEndPoint(KvGePoint3d& point) const {
  KvGeInterval interval;
  getInterval(interval);
  if (!interval.isBoundedAbove()) return false;
  point = evalPoint(interval.upperBound());
  return true;
}

bool KvGeCurve3d::isClosed(const KvGeTol& tol) const {
  KvGePoint3d start;
  KvGePoint3d end;
  // A curve open to infinity on either side lacks an end point and so is never closed.
  if (!hasStartPoint(start) || !hasEndPoint(end)) return false;
  return start.isEqualTo(end, tol);
}

void KvGeCurve3d::samplePoints(int n, std::vector<KvGePoint3d>& points) const {
  points.clear();
  KvGeInterval interval;
  getInterval(interval);
  if (n < 1 || !interval.isBoundedBelow() || !interval.isBoundedAbove()) return;
  // Gives n + 1 points with both ends included: n = 4 on 0 to 2 gives 0, 0.5, 1, 1.5 and 2. An
  // unbounded curve or n below 1 leaves the list empty.
  for (int i = 0; i <= n; ++i) points.push_back(evalPoint(interval.lowerBound() + interval.length() * i / n));
}

kvsBoundBlock KvGeCurve3d::boundBlock() const {
  kvsBoundBlock block;
  std::vector<KvGePoint3d> points;
  // The box holds 65 points of the curve, so a bend between two of them may reach slightly past
  // it. The arcs override this with exact extremes.
  samplePoints(64, points);
  for (const KvGePoint3d& p : points) block.extend(p);
  return block;
}

// ---- Line and ray ----------------------------------------------------------------------------------

KvGeLine3d& KvGeLine3d::set(const KvGePoint3d& point, const KvGeVector3d& direction) {
  m_point = point;
  // The direction keeps its length and is not made unit.
  m_direction = direction;
  return *this;
}

bool KvGeLine3d::isKindOf(std::int32_t kind) const {
  return kind == KvGe::kLinearEnt3d || KvGeCurve3d::isKindOf(kind);
}

KvGeCurve3d& KvGeLine3d::transformBy(const KvGeMatrix3d& matrix) {
  m_point.transformBy(matrix);
  m_direction.transformBy(matrix);
  return *this;
}

void KvGeLine3d::getInterval(KvGeInterval& interval) const {
  interval.setUnbounded();
}

bool KvGeLine3d::isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const auto& line = static_cast<const KvGeLine3d&>(other);
  // Compares the stored point and direction, so one infinite line described from two different
  // points is not equal.
  return m_point.isEqualTo(line.m_point, tol) && m_direction.isEqualTo(line.m_direction, tol);
}

void KvGeRay3d::getInterval(KvGeInterval& interval) const {
  // A ray starts at parameter 0, its stored point, and has no end.
  interval.setUnboundedAbove(0.0);
}

bool KvGeRay3d::isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol) const {
  return KvGeLine3d::isEqualTo(other, tol);
}

// ---- Segment ---------------------------------------------------------------------------------------

KvGeLineSeg3d& KvGeLineSeg3d::set(const KvGePoint3d& start, const KvGePoint3d& end) {
  m_start = start;
  m_end = end;
  return *this;
}

bool KvGeLineSeg3d::isKindOf(std::int32_t kind) const {
  return kind == KvGe::kLinearEnt3d || KvGeCurve3d::isKindOf(kind);
}

KvGeCurve3d& KvGeLineSeg3d::transformBy(const KvGeMatrix3d& matrix) {
  m_start.transformBy(matrix);
  m_end.transformBy(matrix);
  return *this;
}

bool KvGeLineSeg3d::isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const auto& segment = static_cast<const KvGeLineSeg3d&>(other);
  // Direction counts: a segment and its reverse are not equal.
  return m_start.isEqualTo(segment.m_start, tol) && m_end.isEqualTo(segment.m_end, tol);
}
