// Circular and elliptical arcs: construction, evaluation, transforms, closedness and exact boxes.
#include <GeoCore/GeCurveMath.h>
#include <KvGeL/KvGeCurves.h>

#include <algorithm>
#include <cmath>

namespace {

// Both arc kinds store a centre, unit in-plane axes, radii and a start and end angle in radians,
// and the curve parameter is that angle. The circle keeps a normal and a reference vector and
// derives its second axis as their cross product, while the ellipse stores both axes. The setters
// finish in setAngles(), which passes the end angle through NormalizedEnd(), so the other methods
// can read the two angles as one range. TrigBox() and TransformAxes() serve both kinds, because
// each evaluates as centre plus a cosine term and a sine term.
constexpr double kTwoPi = kvs::standin::kGeTwoPi;

// Both arc kinds take their end angle from here, so a circle and an ellipse made from it follow
// the same range rule.
double NormalizedEnd(double startAngle, double endAngle) {
  return kvs::standin::GeNormalizedEndAngle(startAngle, endAngle);
}

// The box of centre + a·cos t·u + b·sin t·v over [t0, t1]: the ends and every interior extreme of
// each coordinate (where a·u_k·sin t = b·v_k·cos t).
kvsBoundBlock TrigBox(const KvGePoint3d& c, const KvGeVector3d& u, const KvGeVector3d& v, double a, double b,
                      double t0, double t1) {
  auto at = [&](double t) { return c + u * (a * std::cos(t)) + v * (b * std::sin(t)); };
  kvsBoundBlock block;
  block.extend(at(t0));
  block.extend(at(t1));
  for (unsigned k = 0; k < 3; ++k) {
    // The angle where the coordinate's derivative is zero. With a = 2, b = 1, u along x and v
    // along y, x gives atan2(0, 2) = 0 and y gives atan2(1, 0) = pi/2. A coordinate that does not
    // vary gives atan2(0, 0) = 0, which only adds another point of the same value.
    double base = std::atan2(b * v[k], a * u[k]);
    // Extremes repeat every half turn, maximum and minimum in alternation. The base lies within
    // -pi to pi, so these seven candidates cover at least -pi to 3 pi, and the arc's angles must
    // stay in that range for each interior extreme to be found.
    for (int turn = -2; turn <= 4; ++turn) {
      double t = base + turn * (kTwoPi / 2.0);
      if (t > t0 && t < t1) block.extend(at(t));
    }
  }
  return block;
}

// The image of unit axis vectors u, v under the matrix: lengths (the new radii factors) and units.
void TransformAxes(const KvGeMatrix3d& m, KvGeVector3d& u, KvGeVector3d& v, double& su, double& sv) {
  // Copies are transformed because transformBy() changes its object in place. The inputs are unit
  // vectors, so the new lengths are the stretch factors themselves: a uniform scale by 3 gives su
  // = sv = 3 and leaves the directions alone.
  KvGeVector3d tu = KvGeVector3d(u).transformBy(m);
  KvGeVector3d tv = KvGeVector3d(v).transformBy(m);
  su = tu.length();
  sv = tv.length();
  u = tu.normal();
  v = tv.normal();
}

}  // namespace

// ---- Circular arc ----------------------------------------------------------------------------------

KvGeCircArc3d::KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, double radius) {
  set(center, normal, radius);
}

KvGeCircArc3d::KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal,
                             const KvGeVector3d& refVec, double radius, double startAngle, double endAngle) {
  set(center, normal, refVec, radius, startAngle, endAngle);
}

KvGeCircArc3d& KvGeCircArc3d::set(const KvGePoint3d& center, const KvGeVector3d& normal, double radius) {
  // A full turn whose angle zero points along normal.perpVector(), since the caller gives no
  // reference direction.
  return set(center, normal, normal.perpVector(), radius, 0.0, kTwoPi);
}

KvGeCircArc3d& KvGeCircArc3d::set(const KvGePoint3d& center, const KvGeVector3d& normal,
                                  const KvGeVector3d& refVec, double radius, double startAngle,
                                  double endAngle) {
  m_center = center;
  m_normal = normal.normal();
  // Takes away the part of refVec along the normal, which is why the normal is made unit first.
  // Normal (0, 0, 1) and refVec (3, 0, 4) leave (3, 0, 0), stored as (1, 0, 0).
  KvGeVector3d inPlane = refVec - m_normal * refVec.dotProduct(m_normal);
  // A refVec parallel to the normal leaves nothing in the plane, so a perpendicular of the normal
  // takes its place.
  m_refVec = inPlane.isZeroLength() ? m_normal.perpVector().normal() : inPlane.normal();
  m_radius = radius;
  setAngles(startAngle, endAngle);
  return *this;
}

// Returns false, with the arc unchanged, when no arc can be found for the three points.
bool KvGeCircArc3d::set(const KvGePoint3d& start, const KvGePoint3d& middle, const KvGePoint3d& end) {
  KvGePoint3d center;
  KvGeVector3d normal;
  double sweep = 0.0;
  if (!kvs::standin::GeArcThroughPoints(start, middle, end, center, normal, sweep)) return false;
  // Measuring angles from the start point makes the start angle 0 and the end angle the sweep
  // itself. The vector's length is the radius: centre (2, 0, 0) and start (5, 0, 0) give radius 3.
  const KvGeVector3d ref = start - center;
  set(center, normal, ref, ref.length(), 0.0, sweep);
  return true;
}

// Takes a frame as read from a file. One that is already unit and perpendicular within tol is kept
// bit for bit, and another is rebuilt. The fields are written only after the checks have passed,
// so false leaves the arc as it was.
bool KvGeCircArc3d::setFiled(const KvGePoint3d& center, const KvGeVector3d& normal,
                             const KvGeVector3d& refVec, double radius, double startAngle, double endAngle,
                             double tol) {
  for (const KvGeVector3d* v : {&normal, &refVec})
    if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) return false;
  // A vector's length and direction; one longer than the largest double is measured divided by its
  // largest coordinate, so that it still has a direction (and an infinite length to compare).
  auto direction = [](const KvGeVector3d& v, double& length) {
    length = v.length();
    // A zero vector comes back undivided with length 0, and the caller's length test then decides
    // on it.
    if (std::isfinite(length)) return length > 0.0 ? v / length : v;
    // For (1.5e308, 1.5e308, 0) the length exceeds the largest double. Dividing by the largest
    // coordinate gives (1, 1, 0), which can be measured and made unit.
    const KvGeVector3d shrunk = v / std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    return shrunk / shrunk.length();
  };
  double normalLength = 0.0;
  double refLength = 0.0;
  const KvGeVector3d n = direction(normal, normalLength);
  KvGeVector3d r = direction(refVec, refLength);
  // Here tol is the shortest length accepted as a direction. The negated comparisons also refuse
  // when tol is NaN.
  if (!(normalLength >= tol) || !(refLength >= tol)) return false;
  // Normalizing again could change the last bits, so a good frame skips the rebuild and repeated
  // reading and writing does not drift.
  if (std::fabs(normalLength - 1.0) <= tol && std::fabs(refLength - 1.0) <= tol &&
      std::fabs(normal.dotProduct(refVec)) <= tol) {
    m_center = center;
    m_normal = normal;
    m_refVec = refVec;
    m_radius = radius;
    setAngles(startAngle, endAngle);
    return true;
  }
  // The reference vector's part in the plane, projected twice: one projection of a vector close to the
  // normal leaves it off perpendicular by about the rounding over the angle between them (1e-7 for
  // 1e-9 rad), more than the kept-as-filed test allows, so the next read would move it again.
  r -= n * r.dotProduct(n);
  if (r.isZeroLength()) {
    r = n.perpVector();
  } else {
    // Made unit before the second projection, so that the error left by the first is removed at
    // full scale. At 1e-9 rad that takes the 1e-7 error down to about the rounding of a double.
    r /= r.length();
    r -= n * r.dotProduct(n);
  }
  r /= r.length();
  // What is built is what the next read keeps.
  if (!(std::fabs(n.length() - 1.0) <= tol && std::fabs(r.length() - 1.0) <= tol &&
        std::fabs(n.dotProduct(r)) <= tol))
    return false;
  m_center = center;
  m_normal = n;
  m_refVec = r;
  m_radius = radius;
  setAngles(startAngle, endAngle);
  return true;
}

void KvGeCircArc3d::setAngles(double startAngle, double endAngle) {
  m_startAngle = startAngle;
  // The end is normalized relative to the start, so the two angles have to be set together.
  m_endAngle = NormalizedEnd(startAngle, endAngle);
}

KvGePoint3d KvGeCircArc3d::evalPoint(double param) const {
  // The second axis is a unit vector because the normal and reference are unit and perpendicular.
  // With normal z, reference x and radius 2, param pi/2 gives centre + (0, 2, 0). The parameter is
  // not limited to the arc's range.
  KvGeVector3d y = m_normal.crossProduct(m_refVec);
  return m_center + m_refVec * (m_radius * std::cos(param)) + y * (m_radius * std::sin(param));
}

KvGeVector3d KvGeCircArc3d::evalDeriv(double param) const {
  KvGeVector3d y = m_normal.crossProduct(m_refVec);
  return m_refVec * (-m_radius * std::sin(param)) + y * (m_radius * std::cos(param));
}

KvGeCurve3d& KvGeCircArc3d::transformBy(const KvGeMatrix3d& matrix) {
  KvGeVector3d u = m_refVec;
  // Derived before m_refVec and m_normal are overwritten below, since it needs the old frame.
  KvGeVector3d v = m_normal.crossProduct(m_refVec);
  double su = 1.0;
  double sv = 1.0;
  TransformAxes(matrix, u, v, su, sv);
  m_center.transformBy(matrix);
  // One radius can take only one factor, so the matrix must stretch both in-plane axes alike.
  m_radius *= su;
  m_refVec = u;
  // Mirroring x turns u = x into -x and keeps v = y, so the normal becomes -z. Then normal cross
  // reference is y again, and the stored angles still trace the mirrored points.
  m_normal = u.crossProduct(v).normal();  // a mirror turns the normal, keeping the sense of the sweep
  return *this;
}

bool KvGeCircArc3d::isClosed(const KvGeTol& tol) const {
  // Measures the missing stretch of the circle as a length instead of comparing end points. A tiny
  // arc whose ends nearly coincide is therefore not taken for a closed one.
  return (kTwoPi - (m_endAngle - m_startAngle)) * m_radius <= tol.equalPoint();
}

kvsBoundBlock KvGeCircArc3d::boundBlock() const {
  return TrigBox(m_center, m_refVec, m_normal.crossProduct(m_refVec), m_radius, m_radius, m_startAngle,
                 m_endAngle);
}

bool KvGeCircArc3d::isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol) const {
  // The type must match before the cast below is valid.
  if (other.type() != type()) return false;
  const auto& arc = static_cast<const KvGeCircArc3d&>(other);
  // Compares the stored form, not the point set. A quarter from x to y held as reference x, 0 to
  // pi/2 differs from the same quarter held as reference y, -pi/2 to 0. Angles are held to the
  // vector tolerance, the radius to the point tolerance.
  return m_center.isEqualTo(arc.m_center, tol) && m_normal.isEqualTo(arc.m_normal, tol) &&
         m_refVec.isEqualTo(arc.m_refVec, tol) && std::fabs(m_radius - arc.m_radius) <= tol.equalPoint() &&
         std::fabs(m_startAngle - arc.m_startAngle) <= tol.equalVector() &&
         std::fabs(m_endAngle - arc.m_endAngle) <= tol.equalVector();
}

// ---- Elliptical arc --------------------------------------------------------------------------------

KvGeEllipArc3d::KvGeEllipArc3d(const KvGeCircArc3d& arc) {
  set(arc.center(), arc.refVec(), arc.normal().crossProduct(arc.refVec()), arc.radius(), arc.radius(),
      arc.startAng(), arc.endAng());
}

KvGeEllipArc3d::KvGeEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                               const KvGeVector3d& minorAxis, double majorRadius, double minorRadius,
                               double startAngle, double endAngle) {
  set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

KvGeEllipArc3d& KvGeEllipArc3d::set(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                                    const KvGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                    double startAngle, double endAngle) {
  m_center = center;
  // Only the directions of the axes are used, as the size comes from the radii. They are not made
  // perpendicular to each other.
  m_majorAxis = majorAxis.normal();
  m_minorAxis = minorAxis.normal();
  m_majorRadius = majorRadius;
  m_minorRadius = minorRadius;
  setAngles(startAngle, endAngle);
  return *this;
}

void KvGeEllipArc3d::setAngles(double startAngle, double endAngle) {
  m_startAngle = startAngle;
  m_endAngle = NormalizedEnd(startAngle, endAngle);
}

KvGePoint3d KvGeEllipArc3d::evalPoint(double param) const {
  return m_center + m_majorAxis * (m_majorRadius * std::cos(param)) +
         m_minorAxis * (m_minorRadius * std::sin(param));
}

KvGeVector3d KvGeEllipArc3d::evalDeriv(double param) const {
  return m_majorAxis * (-m_majorRadius * std::sin(param)) + m_minorAxis * (m_minorRadius * std::cos(param));
}

KvGeCurve3d& KvGeEllipArc3d::transformBy(const KvGeMatrix3d& matrix) {
  double su = 1.0;
  double sv = 1.0;
  // Each axis brings its own factor, so uneven scaling stays exact: doubling x turns a radius of 3
  // along x into 6 and leaves the y radius alone. A shear may leave the axes skewed, and the
  // evaluation formula still holds for them.
  TransformAxes(matrix, m_majorAxis, m_minorAxis, su, sv);
  m_center.transformBy(matrix);
  m_majorRadius *= su;
  m_minorRadius *= sv;
  return *this;
}

bool KvGeEllipArc3d::isClosed(const KvGeTol& tol) const {
  // The larger radius is looked up because a transform can leave the minor one longer than the
  // major.
  return (kTwoPi - (m_endAngle - m_startAngle)) * std::max(m_majorRadius, m_minorRadius) <= tol.equalPoint();
}

kvsBoundBlock KvGeEllipArc3d::boundBlock() const {
  return TrigBox(m_center, m_majorAxis, m_minorAxis, m_majorRadius, m_minorRadius, m_startAngle, m_endAngle);
}

bool KvGeEllipArc3d::isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const auto& arc = static_cast<const KvGeEllipArc3d&>(other);
  return m_center.isEqualTo(arc.m_center, tol) && m_majorAxis.isEqualTo(arc.m_majorAxis, tol) &&
         m_minorAxis.isEqualTo(arc.m_minorAxis, tol) &&
         std::fabs(m_majorRadius - arc.m_majorRadius) <= tol.equalPoint() &&
         std::fabs(m_minorRadius - arc.m_minorRadius) <= tol.equalPoint() &&
         std::fabs(m_startAngle - arc.m_startAngle) <= tol.equalVector() &&
         std::fabs(m_endAngle - arc.m_endAngle) <= tol.equalVector();
}
