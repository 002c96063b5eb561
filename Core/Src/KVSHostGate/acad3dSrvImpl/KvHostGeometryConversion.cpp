// Host face surfaces and edge curves as platform geometry.
#include "acad3dSrvImpl/KvHostGeometryConversion.h"

#include <KvGeL/KvGeSimplify.h>
#include <KvGeL/KvGeSurfaces.h>
#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcGeExternalCurve3d.h>
#include <Host/AcGeNurbCurve.h>
#include <Host/AcGeNurbSurface.h>
#include <Host/AcGeSurfaces.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The knot tolerance of the platform's NURBS data rebuilt from the host's.
constexpr double kKnotTolerance = 1e-9;

// The point of the line (through origin along a unit direction) nearest to a point.
AcGePoint3d NearestOnAxis(const AcGePoint3d& point, const AcGePoint3d& origin, const AcGeVector3d& unit) {
  return origin + unit * (point - origin).dotProduct(unit);
}

bool ConvertPlane(const AcGePlaneSurface& plane, KvsEntityGeometry& geometry, bool orient) {
  AcGePoint3d origin;
  AcGeVector3d xAxis, yAxis;
  plane.getCoordSystem(origin, xAxis, yAxis);
  AcGeVector3d normal = plane.normal();
  if (plane.isNormalReversed()) normal = -normal;
  if (!orient) normal = -normal;
  return geometry.setSurface(kvsPlane(ac2kv(origin), ac2kv(xAxis.normal()), ac2kv(yAxis.normal()), ac2kv(normal)));
}

bool ConvertCylinder(const AcGeCylinder& cylinder, KvsEntityGeometry& geometry, bool orient) {
  AcGeInterval height;
  cylinder.getHeight(height);
  double startAngle = 0.0, endAngle = 0.0;
  cylinder.getAngles(startAngle, endAngle);
  const AcGeVector3d axis = cylinder.axisOfSymmetry().normal();
  const AcGePoint3d lowPoint = cylinder.evalPoint(AcGePoint2d(height.lowerBound(), startAngle));
  const AcGePoint3d base = NearestOnAxis(lowPoint, cylinder.origin(), axis);
  const double length = std::fabs(cylinder.heightAt(height.upperBound()) - cylinder.heightAt(height.lowerBound()));
  return geometry.setSurface(kvsCylinder(ac2kv(base), ac2kv(axis), cylinder.radius(), length, !orient));
}

bool ConvertTorus(const AcGeTorus& torus, KvsEntityGeometry& geometry, bool orient) {
  double startV = 0.0, endV = 0.0;
  torus.getAnglesInV(startV, endV);
  const KvGeCircArc3d circle(ac2kv(torus.center()), ac2kv(torus.axisOfSymmetry().normal()),
                             ac2kv(torus.refAxis().normal()), torus.majorRadius(), startV, endV);
  return geometry.setSurface(kvsTorus(circle, torus.minorRadius(), !orient));
}

bool ConvertCone(const AcGeCone& cone, KvsEntityGeometry& geometry, bool orient) {
  const AcGeVector3d axis = cone.axisOfSymmetry().normal();
  AcGeInterval u, v;
  cone.getEnvelope(u, v);
  if (u.isBounded()) {
    // The end circles through the envelope's corners: their centres on the axis, their radii the
    // corners' distances from it.
    const AcGePoint3d first = cone.evalPoint(AcGePoint2d(u.lowerBound(), v.lowerBound()));
    const AcGePoint3d second = cone.evalPoint(AcGePoint2d(u.upperBound(), v.upperBound()));
    const AcGePoint3d firstOnAxis = NearestOnAxis(first, cone.baseCenter(), axis);
    const AcGePoint3d secondOnAxis = NearestOnAxis(second, cone.baseCenter(), axis);
    return geometry.setSurface(kvsCone::Bounded(ac2kv(firstOnAxis), ac2kv(axis), first.distanceTo(firstOnAxis),
                                                second.distanceTo(secondOnAxis),
                                                firstOnAxis.distanceTo(secondOnAxis), !orient));
  }
  double cosine = 1.0, sine = 0.0;
  cone.getHalfAngle(cosine, sine);
  return geometry.setSurface(kvsCone::Unbounded(ac2kv(cone.baseCenter()), ac2kv(axis), cone.baseRadius(),
                                                std::atan2(sine, cosine), !orient));
}

std::vector<double> KnotValues(const AcGeKnotVector& knots) {
  return std::vector<double>(knots.items().begin(), knots.items().end());
}

bool ConvertNurbSurface(const AcGeNurbSurface& surface, KvsEntityGeometry& geometry, bool orient) {
  using Value = KvGeNurbSurface::Value;
  double period = 0.0;
  const int rational = surface.isRational() ? Value::kRational : 0;
  const int propsU = rational | (surface.isPeriodicInU(period) ? Value::kPeriodic : 0);
  const int propsV = rational | (surface.isPeriodicInV(period) ? Value::kPeriodic : 0);
  AcGePoint3dArray hostPoints;
  surface.getControlPoints(hostPoints);
  std::vector<KvGePoint3d> points;
  for (int i = 0; i < hostPoints.length(); ++i) points.push_back(ac2kv(hostPoints[i]));
  std::vector<double> weights;
  if (surface.isRational()) {
    AcGeDoubleArray hostWeights;
    surface.getWeights(hostWeights);
    for (int i = 0; i < hostWeights.length(); ++i) weights.push_back(hostWeights[i]);
  }
  AcGeKnotVector uKnots, vKnots;
  surface.getUKnots(uKnots);
  surface.getVKnots(vKnots);
  KvGeNurbSurface nurbs;
  if (nurbs.value().set(surface.degreeInU(), surface.degreeInV(), propsU, propsV, surface.numControlPointsInU(),
                        surface.numControlPointsInV(), points, weights, KnotValues(uKnots), KnotValues(vKnots),
                        kKnotTolerance) != kvs::standin::GeNurbsStatus::kOk)
    return false;
  if (surface.isNormalReversed()) nurbs.reverseNormal();
  if (!orient) nurbs.reverseNormal();
  return geometry.setSurface(nurbs);
}

bool ConvertNurbCurve(const AcGeNurbCurve3d& curve, KvsEntityGeometry& geometry, bool simplify) {
  std::vector<double> knots;
  for (int i = 0; i < curve.numKnots(); ++i) knots.push_back(curve.knotAt(i));
  std::vector<KvGePoint3d> points;
  for (int i = 0; i < curve.numControlPoints(); ++i) points.push_back(ac2kv(curve.controlPointAt(i)));
  std::vector<double> weights;
  if (curve.isRational())
    for (int i = 0; i < curve.numControlPoints(); ++i) weights.push_back(curve.weightAt(i));
  KvGeNurbCurve3d nurbs;
  nurbs.set(curve.degree(), knots, points, weights, curve.isPeriodic());
  nurbs.setKnotTolerance(kKnotTolerance);
  if (curve.isClosed()) nurbs.value().makeClosed();
  if (simplify) {
    const double tolerance = gp3dSite ? gp3dSite->GetTolerance().equalPoint() : DEF_TOL;
    if (const std::unique_ptr<KvGeCurve3d> simpler(SimplifyNurb(nurbs, tolerance)); simpler)
      return geometry.setCurve(*simpler);
  }
  return geometry.setCurve(nurbs);
}

}  // namespace

bool KvConvertHostSurface(const AcGeSurface* pAcSurf, KvsEntityGeometry& geometry, bool orientToSurface) {
  geometry.setNull();
  RETERRIF3(!pAcSurf, E_FAIL, false);
  bool done = false;
  switch (static_cast<int>(pAcSurf->type())) {
    case AcGe::kPlane:
      done = ConvertPlane(*static_cast<const AcGePlaneSurface*>(pAcSurf), geometry, orientToSurface);
      break;
    case AcGe::kSphere: {
      const auto& sphere = *static_cast<const AcGeSphere*>(pAcSurf);
      done = geometry.setSurface(kvsSphere(ac2kv(sphere.center()), sphere.radius(), !orientToSurface));
      break;
    }
    case AcGe::kCylinder:
      done = ConvertCylinder(*static_cast<const AcGeCylinder*>(pAcSurf), geometry, orientToSurface);
      break;
    case AcGe::kTorus:
      done = ConvertTorus(*static_cast<const AcGeTorus*>(pAcSurf), geometry, orientToSurface);
      break;
    case AcGe::kCone:
      done = ConvertCone(*static_cast<const AcGeCone*>(pAcSurf), geometry, orientToSurface);
      break;
    case AcGe::kNurbSurface:
      done = ConvertNurbSurface(*static_cast<const AcGeNurbSurface*>(pAcSurf), geometry, orientToSurface);
      break;
    default: break;
  }
  if (!done) geometry.setNull();
  return done;
}

bool KvConvertBoundedSurface(const AcGeExternalBoundedSurface* pSurface, KvsEntityGeometry& geometry,
                             bool orientToSurface) {
  geometry.setNull();
  AcGeSurface* base = nullptr;
  if (pSurface) pSurface->getBaseSurface(base);
  const std::unique_ptr<AcGeSurface> _pAcSurf(base);
  RETERRIF3(!_pAcSurf, E_FAIL, false);
  return KvConvertHostSurface(_pAcSurf.get(), geometry, orientToSurface);
}

bool KvConvertHostCurve(const AcGeExternalCurve3d* pCurve, KvsEntityGeometry& geometry, bool simplify) {
  geometry.setNull();
  AcGeCurve3d* native = nullptr;
  if (pCurve) pCurve->isNativeCurve(native);
  const std::unique_ptr<AcGeCurve3d> _pAcCrv(native);
  RETERRIF3(!_pAcCrv, E_FAIL, false);
  bool done = false;
  switch (static_cast<int>(_pAcCrv->type())) {
    case AcGe::kLineSeg3d: {
      const auto& line = *static_cast<const AcGeLineSeg3d*>(_pAcCrv.get());
      done = geometry.setCurve(KvGeLineSeg3d(ac2kv(line.startPoint()), ac2kv(line.endPoint())));
      break;
    }
    case AcGe::kCircArc3d: {
      const auto& arc = *static_cast<const AcGeCircArc3d*>(_pAcCrv.get());
      done = geometry.setCurve(KvGeCircArc3d(ac2kv(arc.center()), ac2kv(arc.normal()), ac2kv(arc.refVec()),
                                             arc.radius(), arc.startAng(), arc.endAng()));
      break;
    }
    case AcGe::kEllipArc3d: {
      const auto& arc = *static_cast<const AcGeEllipArc3d*>(_pAcCrv.get());
      done = geometry.setCurve(KvGeEllipArc3d(ac2kv(arc.center()), ac2kv(arc.majorAxis()), ac2kv(arc.minorAxis()),
                                              arc.majorRadius(), arc.minorRadius(), arc.startAng(), arc.endAng()));
      break;
    }
    case AcGe::kNurbCurve3d:
      done = ConvertNurbCurve(*static_cast<const AcGeNurbCurve3d*>(_pAcCrv.get()), geometry, simplify);
      break;
    default:
      LOGERR(E_NOTIMPL);
      break;
  }
  if (!done) geometry.setNull();
  return done;
}
