// The NURBS exchange between the host's spline entity and the platform's NURBS curve.
#include "EntCvt/CEntCvt.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbCurves.h>
#include <Host/AcGeNurbCurve.h>

#include <memory>
#include <vector>

namespace {

// The knot tolerance of the platform's NURBS curves.
constexpr double kPlatformKnotTol = 1e-9;

// Knots in a form other than the clamped full one (as many as the control points, one more for a
// periodic spline) rewritten as the clamped form of the same curve: the host curve built from them
// (closed first when the spline is closed and not periodic) is cut at the middle of its interval and
// joined again. False when the host refuses a step.
bool ToClampedForm(int degree, bool closed, bool periodic, AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                   AcGeDoubleArray& weights, bool rational) {
  AcGeNurbCurve3d curve(degree, AcGeKnotVector(knots, AcGeKnotVector::kGlobalTolerance), controlPoints,
                        rational ? weights : AcGeDoubleArray(), periodic);
  if (!curve.hasCompleteDefinition()) return false;
  if (closed && !periodic) curve.makeClosed();
  AcGeInterval interval(1e-12);
  curve.getInterval(interval);
  if (!interval.isBounded()) return false;
  AcGeNurbCurve3d* first = nullptr;
  AcGeNurbCurve3d* second = nullptr;
  curve.getSplitCurves(interval.lowerBound() + interval.length() / 2.0, first, second);
  const std::unique_ptr<AcGeNurbCurve3d> head(first), tail(second);
  if (!head || !tail) return false;
  Acad::ErrorStatus joined = Acad::eOk;
  head->joinWith(*tail, &joined);
  if (joined != Acad::eOk) return false;
  int joinedDegree = 0;
  bool joinedRational = false, joinedPeriodic = false;
  AcGeKnotVector joinedKnots;
  head->getDefinitionData(joinedDegree, joinedRational, joinedPeriodic, joinedKnots, controlPoints, weights);
  knots = AcGeDoubleArray();
  for (const double knot : joinedKnots.items()) knots.append(knot);
  return true;
}

}  // namespace

HRESULT CEntCvt::SplineToNurbs(KvGeNurbCurve3d& nurbs, const AcDbSpline* pS) {
  RETERRIF(!pS, E_FAIL);
  const bool closed = pS->isClosed();
  const bool periodic = pS->isPeriodic();
  int degree = 0;
  Adesk::Boolean rational = false, isClosed = false, isPeriodic = false;
  AcGePoint3dArray controlPoints;
  AcGeDoubleArray knots, weights;
  double controlPtTol = 0.0, knotTol = 0.0;
  RETERRIF(pS->getNurbsData(degree, rational, isClosed, isPeriodic, controlPoints, knots, weights, controlPtTol,
                            knotTol) != Acad::eOk,
           E_FAIL);

  const int count = controlPoints.length();
  if (count > 0 && knots.length() == (periodic ? count + 1 : count)) {
    RETERRIF(!ToClampedForm(degree, closed, periodic, controlPoints, knots, weights, rational), E_FAIL);
  }

  std::vector<KvGePoint3d> points;
  points.reserve(controlPoints.length());
  for (const AcGePoint3d& point : controlPoints.items()) points.push_back(ac2kv(point));
  KvGeNurbCurve3d result;
  result.set(degree, knots.items(), points, rational ? weights.items() : std::vector<double>{}, periodic);
  result.setKnotTolerance(kPlatformKnotTol);
  if (closed && !periodic) result.value().makeClosed();

  RETERRIF(result.numControlPoints() == 0 && count != 0, E_FAIL);
  RETERRIF(result.isPeriodic() != periodic, E_FAIL);
  RETERRIF(result.isClosed() != closed, E_FAIL);
  nurbs = result;
  return S_OK;
}

HRESULT CEntCvt::NurbsToSpline(AcDbSpline* pS, const KvGeNurbCurve3d& nurbs) {
  RETERRIF(!pS, E_FAIL);
  std::vector<KvGePoint3d> fitPoints;
  double fitTolerance = 0.0;
  bool tangentsExist = false;
  KvGeVector3d startTangent, endTangent;
  if (nurbs.getFitData(fitPoints, fitTolerance, tangentsExist, startTangent, endTangent)) {
    AcGePoint3dArray points;
    for (const KvGePoint3d& point : fitPoints) points.append(kv2ac(point));
    // Zero tangents stand for none.
    const AcGeVector3d start = tangentsExist ? kv2ac(startTangent) : AcGeVector3d();
    const AcGeVector3d end = tangentsExist ? kv2ac(endTangent) : AcGeVector3d();
    RETERRIF(pS->setFitData(points, nurbs.degree(), fitTolerance, start, end) != Acad::eOk, E_FAIL);
    return S_OK;
  }
  AcGePoint3dArray points;
  for (const KvGePoint3d& point : nurbs.controlPoints()) points.append(kv2ac(point));
  AcGeDoubleArray knots, weights;
  for (const double knot : nurbs.knots()) knots.append(knot);
  for (const double weight : nurbs.weights()) weights.append(weight);
  // The curve's fit tolerance gives the spline's control point (its point) and knot (its vector) tolerance.
  const KvGeTol& tolerance = nurbs.value().fitTolerance();
  // A host spline refuses a definition it cannot hold; the caller must not take it as filled.
  RETERRIF(pS->setNurbsData(nurbs.degree(), nurbs.isRational(), nurbs.isClosed(), nurbs.isPeriodic(), points,
                            knots, weights, tolerance.equalPoint(), tolerance.equalVector()) != Acad::eOk,
           E_FAIL);
  return S_OK;
}
