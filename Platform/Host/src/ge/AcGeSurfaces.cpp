// The host's surfaces: the common evaluation of the base, the plane as a surface, the analytic surfaces
// over GeoCore's values, the NURBS surface through GeoCore's evaluation and the external bounded surface.
#include <GeoCore/GeNurbSurfaceEval.h>
#include <Host/AcGeSurfaces.h>

namespace {

namespace ge = kvs::standin;

// Converts between GeoCore's range and the host's interval, together with RangeOf. A range without
// bounds becomes a default interval, so its stored limits are not passed on as if they counted.
AcGeInterval IntervalOf(const ge::GeRange& range) {
  return range.bounded ? AcGeInterval(range.lower, range.upper) : AcGeInterval();
}
// An interval that is not bounded becomes a default range; its bounds are read only after the
// test.
ge::GeRange RangeOf(const AcGeInterval& interval) {
  return interval.isBounded() ? ge::GeRange::Of(interval.lowerBound(), interval.upperBound()) : ge::GeRange{};
}
// With the interval 0 to 1 a value of 1.5 becomes 1, while an unbounded interval lets it through.
// The lower bound must not exceed the upper one, as std::clamp requires.
double ClampTo(const AcGeInterval& interval, double value) {
  return interval.isBounded() ? std::clamp(value, interval.lowerBound(), interval.upperBound()) : value;
}

template <class Value>
bool FromEval(const Value& value, const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du,
              AcGeVector3d& dv, AcGeVector3d& normal) {
  // One evaluation supplies the point, both derivatives and the normal for the sphere, cylinder,
  // torus and cone. It reports no failure, so their kvsEvaluate returns true for whatever
  // parameters come in.
  const auto e = value.evaluate(param.x, param.y);
  point = e.point;
  du = e.du;
  dv = e.dv;
  normal = e.normal;
  return true;
}

}  // namespace

// ---- Base ------------------------------------------------------------------------------------------

bool AcGeSurface::isKindOf(AcGe::EntityId kind) const {
  return kind == AcGe::kSurface || AcGeEntity3d::isKindOf(kind);
}

AcGePoint3d AcGeSurface::evalPoint(const AcGePoint2d& param) const {
  AcGeVector3dArray derivatives;
  AcGeVector3d normal;
  // Asks for no derivatives and drops the normal, so it takes the same path as the full form.
  return evalPoint(param, 0, derivatives, normal);
}

AcGePoint3d AcGeSurface::evalPoint(const AcGePoint2d& param, int numDeriv, AcGeVector3dArray& derivatives,
                                   AcGeVector3d& normal) const {
  AcGePoint3d point;
  AcGeVector3d du, dv, own;
  // Emptied before evaluating, so that a reused array holds no old vectors even when the
  // evaluation fails.
  derivatives.setLogicalLength(0);
  // On failure the caller's normal stays untouched and the point is returned as kvsEvaluate left
  // it.
  if (!kvsEvaluate(param, point, du, dv, own)) return point;
  // The reversal is applied here, above the virtual call. An override of kvsEvaluate must
  // therefore return the surface's own normal without looking at its own flag, or the two turns
  // would cancel.
  normal = isNormalReversed() ? -own : own;
  // First derivatives are the highest supplied: a request for 2 or more still gets just du and dv,
  // in that order.
  if (numDeriv >= 1) {
    derivatives.append(du);
    derivatives.append(dv);
  }
  return point;
}

AcGeVector3d AcGeSurface::normalAt(const AcGePoint2d& param) const {
  AcGeVector3dArray derivatives;
  // Returned with its initial value if the evaluation fails, since evalPoint then does not write
  // it.
  AcGeVector3d normal;
  evalPoint(param, 0, derivatives, normal);
  return normal;
}

// ---- Plane -----------------------------------------------------------------------------------------

bool AcGePlaneSurface::isKindOf(AcGe::EntityId kind) const {
  return kind == AcGe::kPlane || AcGeSurface::isKindOf(kind);
}

AcGePoint2d AcGePlaneSurface::paramOf(const AcGePoint3d& point, const AcGeTol&) const {
  AcGePoint3d origin;
  AcGeVector3d xAxis, yAxis;
  getCoordSystem(origin, xAxis, yAxis);
  const AcGeVector3d d = point - origin;
  // Projects the offset onto both axes, so the part off the plane disappears. With origin (1, 1,
  // 0), axes X and Y and the point (4, 3, 7), the offset (3, 2, 7) gives (3, 2). The axes have to
  // be perpendicular unit vectors for evaluation to invert this.
  return AcGePoint2d(d.dotProduct(xAxis), d.dotProduct(yAxis));
}

void AcGePlaneSurface::getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const {
  // A plane has no limits, which a default interval expresses in both directions.
  intervalU = AcGeInterval();
  intervalV = AcGeInterval();
}

bool AcGePlaneSurface::kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du,
                                   AcGeVector3d& dv, AcGeVector3d& normal) const {
  AcGePoint3d origin;
  // The axes are read straight into du and dv, because the derivatives of origin + u·x + v·y are
  // the axes themselves.
  getCoordSystem(origin, du, dv);
  point = origin + du * param.x + dv * param.y;
  normal = Value::normal();
  return true;
}

// ---- Sphere, cylinder, torus, cone -----------------------------------------------------------------

void AcGeSphere::getAnglesInU(double& start, double& end) const {
  // The angles are the limits of the value's own parameter ranges, the same ones getEnvelope
  // reports as intervals.
  start = m_value.rangeU().lower;
  end = m_value.rangeU().upper;
}
void AcGeSphere::getAnglesInV(double& start, double& end) const {
  start = m_value.rangeV().lower;
  end = m_value.rangeV().upper;
}
AcGePoint2d AcGeSphere::paramOf(const AcGePoint3d& point, const AcGeTol&) const {
  return m_value.paramOf(point);
}
void AcGeSphere::getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const {
  intervalU = IntervalOf(m_value.rangeU());
  intervalV = IntervalOf(m_value.rangeV());
}
bool AcGeSphere::kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                             AcGeVector3d& normal) const {
  return FromEval(m_value, param, point, du, dv, normal);
}

// An unbounded height interval passes through RangeOf as a default range, and getHeight turns it
// back into a default interval.
AcGeCylinder::AcGeCylinder(double radius, const AcGePoint3d& origin, const AcGeVector3d& axisOfSymmetry,
                           const AcGeVector3d& refAxis, const AcGeInterval& height, double startAngle,
                           double endAngle)
    : m_value(radius, origin, axisOfSymmetry, refAxis, RangeOf(height), startAngle, endAngle) {}
void AcGeCylinder::getHeight(AcGeInterval& height) const {
  height = IntervalOf(m_value.height());
}
void AcGeCylinder::getAngles(double& start, double& end) const {
  start = m_value.angles().lower;
  end = m_value.angles().upper;
}
AcGePoint2d AcGeCylinder::paramOf(const AcGePoint3d& point, const AcGeTol&) const {
  return m_value.paramOf(point);
}
void AcGeCylinder::getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const {
  // U is the height and V the angle around the axis, so param.x runs along the cylinder. Swapping
  // the two here would put the envelope at odds with evaluation.
  intervalU = IntervalOf(m_value.height());
  intervalV = IntervalOf(m_value.angles());
}
bool AcGeCylinder::kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du,
                               AcGeVector3d& dv, AcGeVector3d& normal) const {
  return FromEval(m_value, param, point, du, dv, normal);
}

void AcGeTorus::getAnglesInU(double& start, double& end) const {
  start = m_value.rangeU().lower;
  end = m_value.rangeU().upper;
}
void AcGeTorus::getAnglesInV(double& start, double& end) const {
  start = m_value.rangeV().lower;
  end = m_value.rangeV().upper;
}
AcGePoint2d AcGeTorus::paramOf(const AcGePoint3d& point, const AcGeTol&) const {
  return m_value.paramOf(point);
}
void AcGeTorus::getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const {
  // Unlike the cylinder and the cone, both directions of the torus are angles, and the intervals
  // match getAnglesInU and getAnglesInV.
  intervalU = IntervalOf(m_value.rangeU());
  intervalV = IntervalOf(m_value.rangeV());
}
bool AcGeTorus::kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                            AcGeVector3d& normal) const {
  return FromEval(m_value, param, point, du, dv, normal);
}

AcGeCone::AcGeCone(double cosineAngle, double sineAngle, const AcGePoint3d& baseOrigin, double baseRadius,
                   const AcGeVector3d& axisOfSymmetry, const AcGeVector3d& refAxis,
                   const AcGeInterval& height, double startAngle, double endAngle)
    : m_value(cosineAngle, sineAngle, baseOrigin, baseRadius, axisOfSymmetry, refAxis, RangeOf(height),
              startAngle, endAngle) {}
void AcGeCone::getHeight(AcGeInterval& height) const {
  height = IntervalOf(m_value.height());
}
void AcGeCone::getAngles(double& start, double& end) const {
  start = m_value.angles().lower;
  end = m_value.angles().upper;
}
AcGePoint2d AcGeCone::paramOf(const AcGePoint3d& point, const AcGeTol&) const {
  return m_value.paramOf(point);
}
void AcGeCone::getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const {
  // Same order as the cylinder: height in U, angle in V.
  intervalU = IntervalOf(m_value.height());
  intervalV = IntervalOf(m_value.angles());
}
bool AcGeCone::kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                           AcGeVector3d& normal) const {
  return FromEval(m_value, param, point, du, dv, normal);
}

// ---- NURBS -----------------------------------------------------------------------------------------

AcGePoint2d AcGeNurbSurface::paramOf(const AcGePoint3d& point, const AcGeTol&) const {
  const double xyz[3] = {point.x, point.y, point.z};
  double u = 0.0, v = 0.0;
  // If no parameters are found, the answer is the lower corner of the envelope, since this
  // signature has no way to report failure. Callers who need certainty have to evaluate the result
  // and compare it with their point.
  if (ge::GeNurbsSurfaceParamOf(ge::GeNurbsSurfaceDefOf(m_value), xyz, u, v) != ge::GeNurbsStatus::kOk) {
    AcGeInterval intervalU, intervalV;
    getEnvelope(intervalU, intervalV);
    return AcGePoint2d(intervalU.lowerBound(), intervalV.lowerBound());
  }
  return AcGePoint2d(u, v);
}

void AcGeNurbSurface::getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const {
  intervalU = AcGeInterval();
  intervalV = AcGeInterval();
  // Checked before the knots are indexed, because a value that is not in order may not hold enough
  // of them. Both intervals then stay at their defaults.
  if (m_value.status() != ge::GeNurbsStatus::kOk) return;
  const auto& ku = m_value.knotsInU();
  const auto& kv = m_value.knotsInV();
  // The domain runs from the knot at the degree to the knot at the number of control points. For
  // degree 3, four points and knots 0, 0, 0, 0, 1, 1, 1, 1 these are entries 3 and 4, giving 0 to
  // 1.
  intervalU.set(ku[static_cast<std::size_t>(degreeInU())],
                ku[static_cast<std::size_t>(numControlPointsInU())]);
  intervalV.set(kv[static_cast<std::size_t>(degreeInV())],
                kv[static_cast<std::size_t>(numControlPointsInV())]);
}

bool AcGeNurbSurface::kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du,
                                  AcGeVector3d& dv, AcGeVector3d& normal) const {
  double p[3], a[3], b[3], n[3];
  // Results go to local arrays first, so the caller's outputs are untouched when the evaluation
  // fails.
  if (ge::GeNurbsSurfaceEvaluate(ge::GeNurbsSurfaceDefOf(m_value), param.x, param.y, p, a, b, n) !=
      ge::GeNurbsStatus::kOk)
    return false;
  point = AcGePoint3d(p[0], p[1], p[2]);
  du = AcGeVector3d(a[0], a[1], a[2]);
  dv = AcGeVector3d(b[0], b[1], b[2]);
  normal = AcGeVector3d(n[0], n[1], n[2]);
  return true;
}

// ---- External bounded surface ----------------------------------------------------------------------

AcGeExternalBoundedSurface::AcGeExternalBoundedSurface(AcGeSurface* base, const AcGeInterval& intervalU,
                                                       const AcGeInterval& intervalV)
    : m_base(base), m_u(intervalU), m_v(intervalV) {}

// Copies the base surface as well, so the two objects share nothing and each deletes its own.
AcGeExternalBoundedSurface::AcGeExternalBoundedSurface(const AcGeExternalBoundedSurface& other)
    : AcGeSurface(other),
      m_base(other.m_base ? static_cast<AcGeSurface*>(other.m_base->copy()) : nullptr),
      m_u(other.m_u),
      m_v(other.m_v) {}

AcGeExternalBoundedSurface& AcGeExternalBoundedSurface::operator=(const AcGeExternalBoundedSurface& other) {
  if (this != &other) {
    // Carries over the state of the surface base class, which copying the members below would
    // miss.
    AcGeSurface::operator=(other);
    m_base.reset(other.m_base ? static_cast<AcGeSurface*>(other.m_base->copy()) : nullptr);
    m_u = other.m_u;
    m_v = other.m_v;
  }
  return *this;
}

AcGePoint2d AcGeExternalBoundedSurface::paramOf(const AcGePoint3d& point, const AcGeTol& tol) const {
  if (!m_base) return AcGePoint2d();
  const AcGePoint2d param = m_base->paramOf(point, tol);
  // The base knows nothing of the bounds, so its parameters are clamped here, U and V separately.
  // For a point beyond the patch this gives parameters on its edge, not necessarily those of the
  // closest edge point.
  return AcGePoint2d(ClampTo(m_u, param.x), ClampTo(m_v, param.y));
}

void AcGeExternalBoundedSurface::getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const {
  intervalU = m_u;
  intervalV = m_v;
}

bool AcGeExternalBoundedSurface::kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du,
                                             AcGeVector3d& dv, AcGeVector3d& normal) const {
  // Parameters are passed on unclamped, so evaluating outside the intervals continues on the base
  // surface. Without a base the evaluation fails.
  if (!m_base || !m_base->kvsEvaluate(param, point, du, dv, normal)) return false;
  // Calling the base's kvsEvaluate directly bypasses its evalPoint, where its reversal would have
  // been applied, so it is made up for here. This surface's own flag is added later by evalPoint;
  // with both set, the two turns cancel.
  if (m_base->isNormalReversed()) normal = -normal;
  return true;
}
