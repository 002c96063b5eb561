// The NURBS exchange between the host's spline entity and the platform's NURBS curve.
#include "EntCvt/CEntCvt.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbCurves.h>

#include <vector>

namespace {

// The knot tolerance of the platform's NURBS curves.
constexpr double kPlatformKnotTol = 1e-9;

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

  std::vector<KvGePoint3d> points;
  points.reserve(controlPoints.length());
  for (const AcGePoint3d& point : controlPoints.items()) points.push_back(ac2kv(point));
  KvGeNurbCurve3d result;
  result.set(degree, knots.items(), points, rational ? weights.items() : std::vector<double>{}, periodic);
  result.setKnotTolerance(kPlatformKnotTol);

  RETERRIF(result.numControlPoints() == 0 && controlPoints.length() != 0, E_FAIL);
  RETERRIF(result.isPeriodic() != periodic, E_FAIL);
  RETERRIF(!periodic && result.isClosed() != closed, E_FAIL);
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
  // A host spline refuses a definition it cannot hold; the caller must not take it as filled.
  RETERRIF(pS->setNurbsData(nurbs.degree(), nurbs.isRational(), nurbs.isClosed(), nurbs.isPeriodic(), points,
                            knots, weights, fitTolerance, fitTolerance) != Acad::eOk,
           E_FAIL);
  return S_OK;
}
