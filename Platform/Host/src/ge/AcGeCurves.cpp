// The host's curve bases, lines, segments, rays and arcs.
#include <GeoCore/GeCurveDistance.h>
#include <GeoCore/GeCurveMath.h>
#include <Host/AcGeCurves.h>

#include <cmath>
#include <limits>

using kvs::standin::GeNormalizedEndAngle;
using kvs::standin::kGeTwoPi;

// The 2D and 3D classes differ only in their point and vector types; the arithmetic they share is here.
namespace {

// Both ends bounded and coincident within the tolerance.
template <class Point, class Curve>
bool EndsMeet(const Curve& curve, const AcGeTol& tol) {
  Point start;
  Point end;
  // A curve that reports no start or no end is open, and the comparison is then skipped. A full
  // circle passes because its angles 0 and 2π evaluate to the same place within the tolerance.
  return curve.hasStartPoint(start) && curve.hasEndPoint(end) && start.isEqualTo(end, tol);
}

// The point at parameter t of centre + ru·cos t·u + rv·sin t·v: an elliptical arc, or a circular one
// when both radii are the same.
template <class Point, class Vector>
Point ArcPoint(const Point& center, const Vector& u, const Vector& v, double ru, double rv, double t) {
  // The parameter is the polar angle only when both radii are equal. With perpendicular axes,
  // radii 4 and 2 and t = π/4 the point is about (2.83, 1.41), which lies at roughly 27 degrees,
  // not 45.
  return center + u * (ru * std::cos(t)) + v * (rv * std::sin(t));
}

// Stores an arc's angles: an end below the start gets whole turns added.
void StoreAngles(double& start, double& end, double startAngle, double endAngle) {
  start = startAngle;
  end = GeNormalizedEndAngle(startAngle, endAngle);
}

// A bounded curve's point at a parameter, answered as one of its ends.
template <class Point, class Curve>
bool EndAt(const Curve& curve, double param, Point& point) {
  // The arcs store no end points. Evaluating them on request keeps the ends in step with the
  // centre, radii and axes after a set or a transform.
  point = curve.evalPoint(param);
  return true;
}

}  // namespace

// ---- Bases -----------------------------------------------------------------------------------------

AcGeEntity2d::~AcGeEntity2d() = default;
// Last link of the isKindOf chain: an override tests the group kinds it adds and hands the rest to
// its base. The comparison with type() here is what lets a line or a segment match its own kind,
// which its override does not name.
bool AcGeEntity2d::isKindOf(AcGe::EntityId kind) const { return kind == AcGe::kEntity2d || kind == type(); }
bool AcGeCurve2d::isKindOf(AcGe::EntityId kind) const { return kind == AcGe::kCurve2d || AcGeEntity2d::isKindOf(kind); }

// Works through the virtual end queries, so closedness follows from the evaluated ends rather than
// from a stored flag.
bool AcGeCurve2d::isClosed(const AcGeTol& tol) const { return EndsMeet<AcGePoint2d>(*this, tol); }

AcGeEntity3d::~AcGeEntity3d() = default;
bool AcGeEntity3d::isKindOf(AcGe::EntityId kind) const { return kind == AcGe::kEntity3d || kind == type(); }
bool AcGeCurve3d::isKindOf(AcGe::EntityId kind) const { return kind == AcGe::kCurve3d || AcGeEntity3d::isKindOf(kind); }

bool AcGeCurve3d::isClosed(const AcGeTol& tol) const { return EndsMeet<AcGePoint3d>(*this, tol); }

// ---- Lines and segments ----------------------------------------------------------------------------

AcGeLine2d& AcGeLine2d::set(const AcGePoint2d& point, const AcGeVector2d& direction) {
  // The direction is kept with its length; nothing here normalizes it.
  m_point = point;
  m_direction = direction;
  return *this;
}
// Lines, segments and rays add the linear group between their own kind and the curve kind, so code
// can ask for that group without naming the three classes.
bool AcGeLine2d::isKindOf(AcGe::EntityId kind) const {
  return kind == AcGe::kLinearEnt2d || AcGeCurve2d::isKindOf(kind);
}

AcGeLineSeg2d& AcGeLineSeg2d::set(const AcGePoint2d& start, const AcGePoint2d& end) {
  m_start = start;
  m_end = end;
  return *this;
}
bool AcGeLineSeg2d::isKindOf(AcGe::EntityId kind) const {
  return kind == AcGe::kLinearEnt2d || AcGeCurve2d::isKindOf(kind);
}
// A segment is bounded by its stored points, so both end queries succeed, even when the two points
// coincide.
bool AcGeLineSeg2d::hasStartPoint(AcGePoint2d& point) const {
  point = m_start;
  return true;
}
bool AcGeLineSeg2d::hasEndPoint(AcGePoint2d& point) const {
  point = m_end;
  return true;
}

// A zero direction is accepted without complaint; isDegenerate is where it shows up, since it
// measures the length stored here.
AcGeLine3d& AcGeLine3d::set(const AcGePoint3d& point, const AcGeVector3d& direction) {
  m_point = point;
  m_direction = direction;
  return *this;
}
bool AcGeLine3d::isKindOf(AcGe::EntityId kind) const {
  return kind == AcGe::kLinearEnt3d || AcGeCurve3d::isKindOf(kind);
}

AcGeLineSeg3d& AcGeLineSeg3d::set(const AcGePoint3d& start, const AcGePoint3d& end) {
  m_start = start;
  m_end = end;
  return *this;
}
bool AcGeLineSeg3d::isKindOf(AcGe::EntityId kind) const {
  return kind == AcGe::kLinearEnt3d || AcGeCurve3d::isKindOf(kind);
}
bool AcGeLineSeg3d::hasStartPoint(AcGePoint3d& point) const {
  point = m_start;
  return true;
}
bool AcGeLineSeg3d::hasEndPoint(AcGePoint3d& point) const {
  point = m_end;
  return true;
}

AcGeRay2d& AcGeRay2d::set(const AcGePoint2d& point, const AcGeVector2d& direction) {
  m_point = point;
  m_direction = direction;
  return *this;
}
bool AcGeRay2d::isKindOf(AcGe::EntityId kind) const {
  return kind == AcGe::kLinearEnt2d || AcGeCurve2d::isKindOf(kind);
}
// The base point is the ray's bounded end, matching parameter 0 of the direction.
bool AcGeRay2d::hasStartPoint(AcGePoint2d& point) const {
  point = m_point;
  return true;
}

AcGeRay3d& AcGeRay3d::set(const AcGePoint3d& point, const AcGeVector3d& direction) {
  m_point = point;
  m_direction = direction;
  return *this;
}
bool AcGeRay3d::isKindOf(AcGe::EntityId kind) const {
  return kind == AcGe::kLinearEnt3d || AcGeCurve3d::isKindOf(kind);
}
// The same point is the lower limit in distanceTo, where the ray's parameter runs from 0 upward.
bool AcGeRay3d::hasStartPoint(AcGePoint3d& point) const {
  point = m_point;
  return true;
}

// ---- 2D circular arc -------------------------------------------------------------------------------

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& center, double radius) { set(center, radius); }

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& center, double radius, double startAngle, double endAngle,
                             const AcGeVector2d& refVec, bool isClockWise) {
  set(center, radius, startAngle, endAngle, refVec, isClockWise);
}

// When the three points give no arc, the new object keeps the initial values of its members,
// because set then returns without storing.
AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& start, const AcGePoint2d& point, const AcGePoint2d& end) {
  set(start, point, end);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& start, const AcGePoint2d& end, double bulge, bool bulgeFlag) {
  set(start, end, bulge, bulgeFlag);
}

// A full circle is an arc from 0 to 2π; the reference vector and the sense of travel come from the
// defaults of the longer overload.
AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& center, double radius) {
  return set(center, radius, 0.0, kGeTwoPi);
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& center, double radius, double startAngle, double endAngle,
                                  const AcGeVector2d& refVec, bool isClockWise) {
  m_center = center;
  m_radius = radius;
  // Angles are measured from this vector, and evalPoint multiplies it by the radius, so it has to
  // be of unit length. A zero vector has no direction to normalize and is replaced by the X axis.
  m_refVec = refVec.isZeroLength() ? AcGeVector2d::kXAxis : refVec.normal();
  m_clockwise = isClockWise;
  // Goes through setAngles so that the end angle gets the same normalization as when the angles
  // are changed later.
  setAngles(startAngle, endAngle);
  return *this;
}

// Lifts the points to the plane z = 0 to reuse the 3D construction. If that fails, the arc keeps
// its former centre, radius and angles.
AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& start, const AcGePoint2d& point, const AcGePoint2d& end) {
  using Point3 = kvs::standin::GePoint3d<kvs::standin::AcGeTag>;
  AcGePoint3d center;
  AcGeVector3d normal;
  double sweep = 0.0;
  if (!kvs::standin::GeArcThroughPoints(Point3(start.x, start.y, 0.0), Point3(point.x, point.y, 0.0),
                                        Point3(end.x, end.y, 0.0), center, normal, sweep))
    return *this;
  const AcGePoint2d c(center.x, center.y);
  // With the reference vector aimed at the start point, the start lies at angle 0 and the end at
  // the sweep, and the length of the vector is the radius.
  const AcGeVector2d ref = start - c;
  // The sense of start → point → end: clockwise when the plane's normal points down.
  return set(c, ref.length(), 0.0, sweep, ref, normal.z < 0.0);
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& start, const AcGePoint2d& end, double bulge, bool bulgeFlag) {
  // An included angle of θ is the bulge tan(θ/4).
  const double value = bulgeFlag ? bulge : std::tan(bulge / 4.0);
  // With bulgeFlag set the number is taken as a bulge, otherwise as an included angle: π becomes
  // tan(π/4) = 1, the bulge of a half circle.
  const auto arc = kvs::standin::GeArcFromBulge(start, end, value);
  // An invalid result leaves the arc as it was, just as in the three-point form.
  if (!arc.valid) return *this;
  // The angles of the bulge form count from the X axis, unlike the three-point form, which counts
  // from the start point.
  return set(arc.center, arc.radius, arc.startAngle, arc.endAngle, AcGeVector2d::kXAxis, arc.clockwise);
}

void AcGeCircArc2d::setAngles(double startAngle, double endAngle) {
  StoreAngles(m_startAngle, m_endAngle, startAngle, endAngle);
}

AcGePoint2d AcGeCircArc2d::evalPoint(double param) const {
  // The sense of travel lives in the second axis, not in the angles. With the reference on X and
  // radius 1, π/2 gives (0, 1) counterclockwise and (0, -1) clockwise, so a growing parameter
  // moves along the arc in either sense.
  const AcGeVector2d y = m_clockwise ? -m_refVec.perpVector() : m_refVec.perpVector();
  return ArcPoint(m_center, m_refVec, y, m_radius, m_radius, param);
}

bool AcGeCircArc2d::hasStartPoint(AcGePoint2d& point) const { return EndAt(*this, m_startAngle, point); }
bool AcGeCircArc2d::hasEndPoint(AcGePoint2d& point) const { return EndAt(*this, m_endAngle, point); }

// ---- 2D elliptical arc -----------------------------------------------------------------------------

AcGeEllipArc2d::AcGeEllipArc2d(const AcGePoint2d& center, const AcGeVector2d& majorAxis,
                               const AcGeVector2d& minorAxis, double majorRadius, double minorRadius,
                               double startAngle, double endAngle) {
  set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

// The axes give directions and the radii give sizes, so the lengths of the vectors passed in are
// dropped. The minor axis is not made perpendicular to the major one; the caller has to pass a
// suitable pair. Its side also decides the sense of travel.
AcGeEllipArc2d& AcGeEllipArc2d::set(const AcGePoint2d& center, const AcGeVector2d& majorAxis,
                                    const AcGeVector2d& minorAxis, double majorRadius, double minorRadius,
                                    double startAngle, double endAngle) {
  m_center = center;
  m_majorAxis = majorAxis.normal();
  m_minorAxis = minorAxis.normal();
  m_majorRadius = majorRadius;
  m_minorRadius = minorRadius;
  setAngles(startAngle, endAngle);
  return *this;
}

void AcGeEllipArc2d::setAngles(double startAngle, double endAngle) {
  StoreAngles(m_startAngle, m_endAngle, startAngle, endAngle);
}

// The parameter goes straight into cosine and sine along the two axes, so 0 is the end of the
// major axis and π/2 the end of the minor axis.
AcGePoint2d AcGeEllipArc2d::evalPoint(double param) const {
  return ArcPoint(m_center, m_majorAxis, m_minorAxis, m_majorRadius, m_minorRadius, param);
}

bool AcGeEllipArc2d::hasStartPoint(AcGePoint2d& point) const { return EndAt(*this, m_startAngle, point); }
bool AcGeEllipArc2d::hasEndPoint(AcGePoint2d& point) const { return EndAt(*this, m_endAngle, point); }

// ---- 3D arcs ---------------------------------------------------------------------------------------

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, double radius) {
  set(center, normal, radius);
}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                             double radius, double startAngle, double endAngle) {
  set(center, normal, refVec, radius, startAngle, endAngle);
}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& start, const AcGePoint3d& point, const AcGePoint3d& end) {
  set(start, point, end);
}

// The caller names no zero direction here, so a perpendicular of the normal serves as one; the
// angles cover a full turn from it.
AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& center, const AcGeVector3d& normal, double radius) {
  return set(center, normal, normal.perpVector(), radius, 0.0, kGeTwoPi);
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                                  double radius, double startAngle, double endAngle) {
  m_center = center;
  m_normal = normal.normal();
  // Takes out the part of refVec along the normal. For normal (0, 0, 1) and refVec (3, 0, 4) the
  // product is 4, which leaves (3, 0, 0) and the unit vector (1, 0, 0).
  const AcGeVector3d inPlane = refVec - m_normal * refVec.dotProduct(m_normal);
  // A refVec that is zero or parallel to the normal leaves nothing in the plane, and a
  // perpendicular of the normal takes its place. This keeps the reference a unit vector at right
  // angles to the normal, as evalPoint requires.
  m_refVec = inPlane.isZeroLength() ? m_normal.perpVector().normal() : inPlane.normal();
  m_radius = radius;
  setAngles(startAngle, endAngle);
  return *this;
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& start, const AcGePoint3d& point, const AcGePoint3d& end) {
  AcGePoint3d center;
  AcGeVector3d normal;
  double sweep = 0.0;
  // On failure the arc stays unchanged. On success no clockwise flag is needed as in 2D, because
  // the normal carries the sense of start, point and end.
  if (!kvs::standin::GeArcThroughPoints(start, point, end, center, normal, sweep)) return *this;
  const AcGeVector3d ref = start - center;
  return set(center, normal, ref, ref.length(), 0.0, sweep);
}

void AcGeCircArc3d::setAngles(double startAngle, double endAngle) {
  StoreAngles(m_startAngle, m_endAngle, startAngle, endAngle);
}

AcGePoint3d AcGeCircArc3d::evalPoint(double param) const {
  // The cross product is the second in-plane axis. It needs no normalizing because the normal and
  // the reference are unit vectors at right angles.
  return ArcPoint(m_center, m_refVec, m_normal.crossProduct(m_refVec), m_radius, m_radius, param);
}

bool AcGeCircArc3d::hasStartPoint(AcGePoint3d& point) const { return EndAt(*this, m_startAngle, point); }
bool AcGeCircArc3d::hasEndPoint(AcGePoint3d& point) const { return EndAt(*this, m_endAngle, point); }

AcGeEllipArc3d::AcGeEllipArc3d(const AcGePoint3d& center, const AcGeVector3d& majorAxis,
                               const AcGeVector3d& minorAxis, double majorRadius, double minorRadius,
                               double startAngle, double endAngle) {
  set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

AcGeEllipArc3d& AcGeEllipArc3d::set(const AcGePoint3d& center, const AcGeVector3d& majorAxis,
                                    const AcGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                    double startAngle, double endAngle) {
  m_center = center;
  m_majorAxis = majorAxis.normal();
  m_minorAxis = minorAxis.normal();
  m_majorRadius = majorRadius;
  m_minorRadius = minorRadius;
  setAngles(startAngle, endAngle);
  return *this;
}

void AcGeEllipArc3d::setAngles(double startAngle, double endAngle) {
  StoreAngles(m_startAngle, m_endAngle, startAngle, endAngle);
}

AcGePoint3d AcGeEllipArc3d::evalPoint(double param) const {
  return ArcPoint(m_center, m_majorAxis, m_minorAxis, m_majorRadius, m_minorRadius, param);
}

bool AcGeEllipArc3d::hasStartPoint(AcGePoint3d& point) const { return EndAt(*this, m_startAngle, point); }
bool AcGeEllipArc3d::hasEndPoint(AcGePoint3d& point) const { return EndAt(*this, m_endAngle, point); }

// ---- Transforming, degenerate curves and distances (3D) ---------------------------------------------

namespace {

using kvs::standin::GeCircArcDistance;
using kvs::standin::GeEllipArcDistance;
using kvs::standin::GeLinearDistance;

// Parameter limit for the open ends of lines and rays in the distance calls below.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Shared answer of the degenerate tests: a collapsed curve is reported as a position, and
// otherwise the curve's own type is written, so degenerateType is set in both cases.
bool Degenerate(bool collapsed, AcGe::EntityId own, AcGe::EntityId& degenerateType) {
  degenerateType = collapsed ? AcGe::kPosition3d : own;
  return collapsed;
}

}  // namespace

// The direction is transformed along with its length, so a scaling also scales it.
AcGeCurve3d& AcGeLine3d::transformBy(const AcGeMatrix3d& transform) {
  m_point.transformBy(transform);
  m_direction.transformBy(transform);
  return *this;
}
bool AcGeLine3d::isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol) const {
  // Written as "not greater" rather than "less or equal" so that a NaN length counts as collapsed
  // too. The vector tolerance applies because a direction is measured, not a distance between
  // points.
  return Degenerate(!(m_direction.length() > tol.equalVector()), type(), degenerateType);
}
double AcGeLine3d::distanceTo(const AcGePoint3d& point, const AcGeTol&) const {
  // Lines, segments and rays share one distance routine and differ in the parameter range they
  // pass; a line is open in both directions.
  return GeLinearDistance(point, m_point, m_direction, -kInfinity, kInfinity);
}

AcGeCurve3d& AcGeLineSeg3d::transformBy(const AcGeMatrix3d& transform) {
  m_start.transformBy(transform);
  m_end.transformBy(transform);
  return *this;
}
bool AcGeLineSeg3d::isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol) const {
  // Here the distance between two points is measured, hence the point tolerance.
  return Degenerate(!(m_start.distanceTo(m_end) > tol.equalPoint()), type(), degenerateType);
}
double AcGeLineSeg3d::distanceTo(const AcGePoint3d& point, const AcGeTol&) const {
  // The direction is the whole vector from start to end, so the range 0 to 1 covers exactly the
  // segment.
  return GeLinearDistance(point, m_start, m_end - m_start, 0.0, 1.0);
}

AcGeCurve3d& AcGeRay3d::transformBy(const AcGeMatrix3d& transform) {
  m_point.transformBy(transform);
  m_direction.transformBy(transform);
  return *this;
}
bool AcGeRay3d::isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol) const {
  return Degenerate(!(m_direction.length() > tol.equalVector()), type(), degenerateType);
}
double AcGeRay3d::distanceTo(const AcGePoint3d& point, const AcGeTol&) const {
  // The lower limit 0 stops the ray at its base point, so a point behind it is measured to that
  // base.
  return GeLinearDistance(point, m_point, m_direction, 0.0, kInfinity);
}

AcGeCurve3d& AcGeCircArc3d::transformBy(const AcGeMatrix3d& transform) {
  // The ends' directions follow the reference vector and the normal; a mirror turns the normal over,
  // which keeps the sense of travel in space.
  AcGeVector3d ref = m_refVec * m_radius;
  // Both in-plane axes are scaled by the radius before the transform, so that the new size can be
  // read back from them: radius 2 under a scale of 3 gives a vector of length 6.
  AcGeVector3d across = m_normal.crossProduct(m_refVec) * m_radius;
  ref.transformBy(transform);
  across.transformBy(transform);
  m_center.transformBy(transform);
  m_radius = ref.length();
  m_refVec = ref.normal();
  // Recomputed from the transformed axes. Mirroring X turns ref (1, 0, 0) into (-1, 0, 0) and
  // leaves across at (0, 1, 0), so the normal becomes (0, 0, -1); evalPoint then rebuilds the same
  // across axis, and the stored angles remain valid.
  m_normal = ref.crossProduct(across).normal();
  return *this;
}
bool AcGeCircArc3d::isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol) const {
  // An arc also collapses when its angles span nothing. Both tests are negated comparisons, so NaN
  // counts as collapsed.
  return Degenerate(!(m_radius > tol.equalPoint()) || !(m_endAngle - m_startAngle > 0.0), type(), degenerateType);
}
double AcGeCircArc3d::distanceTo(const AcGePoint3d& point, const AcGeTol&) const {
  // The second axis is built as in evalPoint, so the distance is measured to the same arc that
  // evaluation yields.
  return GeCircArcDistance(point, m_center, m_refVec, m_normal.crossProduct(m_refVec), m_radius, m_startAngle,
                           m_endAngle);
}

AcGeCurve3d& AcGeEllipArc3d::transformBy(const AcGeMatrix3d& transform) {
  // Each axis carries its own radius through the transform, so they may scale differently: radii 4
  // and 2 stretched by 3 along the major axis become 12 and 2. No normal is stored, so a mirror
  // needs no further step and the angles stay.
  AcGeVector3d major = m_majorAxis * m_majorRadius;
  AcGeVector3d minor = m_minorAxis * m_minorRadius;
  major.transformBy(transform);
  minor.transformBy(transform);
  m_center.transformBy(transform);
  m_majorRadius = major.length();
  m_minorRadius = minor.length();
  m_majorAxis = major.normal();
  m_minorAxis = minor.normal();
  return *this;
}
bool AcGeEllipArc3d::isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol) const {
  // The major radius alone decides the size test; a flat arc with a zero minor radius is still
  // reported as a curve.
  return Degenerate(!(m_majorRadius > tol.equalPoint()) || !(m_endAngle - m_startAngle > 0.0), type(),
                    degenerateType);
}
double AcGeEllipArc3d::distanceTo(const AcGePoint3d& point, const AcGeTol&) const {
  return GeEllipArcDistance(point, m_center, m_majorAxis, m_minorAxis, m_majorRadius, m_minorRadius, m_startAngle,
                            m_endAngle);
}
