// kvsDbObject's curve queries: parameters, points, lengths, plane and closest points, each answered from
// the curve of the platform object's sink.
#include "kvsBaseObject/kvsDbObject.h"

#include "kvsBaseObject/kvsDbObjectCurveSink.h"

#include <KvGeL/KvGeCurveShape.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

namespace {

// The interval of a curve with the tolerance the queries use.
KvGeInterval IntervalOf(const KvGeCurve3d& curve) {
  // The parameter bounds and both distance queries read their interval here, so distance 0 falls
  // on the same parameter that getStartParam reports.
  KvGeInterval interval(1e-12);
  curve.getInterval(interval);
  return interval;
}

// The plane a curve spans: a polyline's by its own planarity test (its own plane when every point lies
// in it), once it is neither straight nor shrunk to a point; other curves' by the geometry library.
bool PlaneOf(const KvGeCurve3d& curve, KvGePlane& plane) {
  // The type check is what makes the cast to kvsPline3d below valid.
  if (curve.type() != KvGe::kPline3d) return KvGeIsPlanar(curve, plane, KvGeContext::gTol);
  const auto& pline = static_cast<const kvsPline3d&>(curve);
  KvGeLine3d line;
  KvGePoint3d origin;
  KvGeVector3d normal;
  // Straightness is tested first because collinear points lie in infinitely many planes and give
  // no definite normal. A polyline through (0,0,0), (1,0,0) and (3,0,0) returns false here, and
  // getPlane then reports it as linear.
  if (KvGeIsLinear(pline, line, KvGeContext::gTol) || !pline.isPlanar(origin, normal, KvGeContext::gTol.equalPoint()))
    return false;
  plane.set(origin, normal);
  return true;
}

void TraceClosestPointExtend() {
  TraceToDebugMonitor("Method kvsDbObject::getClosestPointTo is not implemented", KVS_CATEGORY_TRACE,
                      KVS_COLOUR_NOT_IMPLEMENTED, __FILE__, __LINE__);
}

}  // namespace

// The returned curve is obtained from item, so the caller declares item itself and keeps it in
// scope while using the pointer. Null stands for a missing platform object, a missing sink, a
// failed query or a sink geometry that is no curve; the queries below turn it into their own
// refusal.
KvGeCurve3d* kvsDbObject::sinkCurve(KvsEntityGeometry& item, KvGeomExtendedPropArray* properties) const {
  RETERRIF3(!m_pDbObject || !m_pDbObject->m_pSink.p, E_FAIL, nullptr);
  ERRRET3(GetSinkCurve(m_pDbObject->m_pSink.p, item, properties), nullptr);
  KvGeCurve3d* pCurve = item.asCurve();
  RETERRIF3(!pCurve, E_FAIL, nullptr);
  return pCurve;
}

// False also when there is no curve, so the answer alone does not prove that an open curve exists.
bool kvsDbObject::isClosed() const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  return curve && curve->isClosed(KvGeContext::gTol);
}

// Without a curve both outputs stay as the caller passed them.
Acad::ErrorStatus kvsDbObject::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  KvGePlane curvePlane;
  KvGeLine3d line;
  if (PlaneOf(*curve, curvePlane)) {
    planarity = AcDb::kPlanar;
    // The host plane is rebuilt from a point and the normal; the platform plane's own axes are not
    // carried over.
    plane.set(kv2ac(curvePlane.pointOnPlane()), kv2ac(curvePlane.normal()));
  } else if (KvGeIsLinear(*curve, line, KvGeContext::gTol)) {
    planarity = AcDb::kLinear;
    // A line fixes no single plane. With a normal perpendicular to its direction, the plane
    // through one of its points contains the whole line, but its rotation about the line is
    // arbitrary.
    plane.set(kv2ac(line.pointOnLine()), kv2ac(line.direction().perpVector()));
  } else {
    // The status is still eOk and plane is not written, so callers must look at planarity before
    // using plane.
    planarity = AcDb::kNonPlanar;
  }
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getStartParam(double& param) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  // The bound is in the curve's own parameters and need not be 0.
  param = IntervalOf(*curve).lowerBound();
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getEndParam(double& param) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  param = IntervalOf(*curve).upperBound();
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getStartPoint(AcGePoint3d& point) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  KvGePoint3d start;
  // A curve that has no start point is refused like a missing curve, and point stays unwritten.
  if (!curve || !curve->hasStartPoint(start)) return Acad::eNotApplicable;
  point = kv2ac(static_cast<const KvGePoint3d&>(start));
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getEndPoint(AcGePoint3d& point) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  KvGePoint3d end;
  if (!curve || !curve->hasEndPoint(end)) return Acad::eNotApplicable;
  point = kv2ac(static_cast<const KvGePoint3d&>(end));
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getPointAtParam(double param, AcGePoint3d& point) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  point = kv2ac(curve->evalPoint(param));
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getParamAtPoint(const AcGePoint3d& point, double& param) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  param = curve->paramOf(ac2kv(point), KvGeContext::gTol);
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getDistAtParam(double param, double& dist) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  // Length is measured from the curve's lower bound, not from parameter 0. On a line of unit speed
  // over [2, 5], parameter 4 gives 2 and parameter 2 gives 0.
  dist = curve->length(IntervalOf(*curve).lowerBound(), param, KvGeContext::gTol.equalPoint());
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getParamAtDist(double dist, double& param) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  // The inverse of getDistAtParam: on the same line over [2, 5], distance 2 gives parameter 4.
  // Both must keep the same starting bound and tolerance, or a round trip drifts.
  param = curve->paramAtLength(IntervalOf(*curve).lowerBound(), dist, true, KvGeContext::gTol.equalPoint());
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                                 Adesk::Boolean extend) const {
  // Extension is refused before the curve is looked up, so this status comes back even without a
  // platform object, and pointOnCurve is untouched.
  if (extend) {
    TraceClosestPointExtend();
    return Acad::eNotImplementedYet;
  }
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  pointOnCurve = kv2ac(KvGeClosestPointTo(*curve, ac2kv(givenPoint), KvGeContext::gTol));
  return Acad::eOk;
}

// A failure answers eNotApplicable, as the point form does: a failed projection is no closest point.
Acad::ErrorStatus kvsDbObject::getClosestPointTo(const AcGePoint3d& givenPoint, const AcGeVector3d& direction,
                                                 AcGePoint3d& pointOnCurve, Adesk::Boolean extend) const {
  // Set before any return, so every refusal leaves the given point in the output; the form without
  // a direction leaves its output alone instead.
  pointOnCurve = givenPoint;
  if (extend) {
    TraceClosestPointExtend();
    return Acad::eNotImplementedYet;
  }
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  KvGePoint3d closest;
  // The projection writes to a local point, so a failed one cannot overwrite the given point
  // already stored in pointOnCurve.
  RETERRIF3(!KvGeProjClosestPointTo(*curve, ac2kv(givenPoint), ac2kv(direction), closest, KvGeContext::gTol),
            E_FAIL, Acad::eNotApplicable);
  pointOnCurve = kv2ac(static_cast<const KvGePoint3d&>(closest));
  return Acad::eOk;
}
