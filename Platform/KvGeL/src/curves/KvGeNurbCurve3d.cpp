// The NURBS curve: its definition and fit data on GeoCore's value, evaluation and transforms.
#include <KvGeL/KvGeCurves.h>
#include <Windows/Testing/Faults.h>

#include <algorithm>
#include <cmath>

KvGeNurbCurve3d::KvGeNurbCurve3d(int degree, const std::vector<double>& knots,
                                 const std::vector<KvGePoint3d>& controlPoints,
                                 const std::vector<double>& weights, bool periodic) {
  set(degree, knots, controlPoints, weights, periodic);
}

void KvGeNurbCurve3d::set(int degree, const std::vector<double>& knots,
                          const std::vector<KvGePoint3d>& controlPoints, const std::vector<double>& weights,
                          bool periodic) {
  // Passes the current knot tolerance back in, so replacing the definition does not change it.
  m_curve.set(degree, knots, m_curve.knotTolerance(), controlPoints, weights, periodic);
}

void KvGeNurbCurve3d::setFitData(const std::vector<KvGePoint3d>& fitPoints, double fitTolerance,
                                 bool tangentsExist, const KvGeVector3d& startTangent,
                                 const KvGeVector3d& endTangent) {
  KvGeTol tol;
  // Only the point tolerance comes from the caller; the vector tolerance stays at its default.
  tol.setEqualPoint(fitTolerance);
  // Saved before the fit data is set and restored afterwards, so the curve's knot tolerance
  // survives whatever that call does to it.
  const double knotTol = m_curve.knotTolerance();
  m_curve.setFitData(fitPoints, m_curve.degree(), tol, tangentsExist, startTangent, endTangent);
  m_curve.setKnotTolerance(knotTol);
}

bool KvGeNurbCurve3d::getFitData(std::vector<KvGePoint3d>& fitPoints, double& fitTolerance,
                                 bool& tangentsExist, KvGeVector3d& startTangent,
                                 KvGeVector3d& endTangent) const {
  // On either false return the output arguments are left untouched, so callers must test the
  // result before reading them.
  if (!m_curve.hasFitData()) return false;
  // A fault check under this name can make the call fail even though fit data is present.
  if (kvs::testing::faults().check("kvgel.fitData")) return false;
  fitPoints = m_curve.fitPoints();
  fitTolerance = m_curve.fitTolerance().equalPoint();
  tangentsExist = m_curve.tangentsExist();
  startTangent = m_curve.startTangent();
  endTangent = m_curve.endTangent();
  return true;
}

bool KvGeNurbCurve3d::isKindOf(std::int32_t kind) const {
  return kind == KvGe::kSplineEnt3d || KvGeCurve3d::isKindOf(kind);
}

KvGeCurve3d& KvGeNurbCurve3d::transformBy(const KvGeMatrix3d& matrix) {
  // An affine map of a NURBS curve is the map of its control points, so knots, weights and degree
  // stay as they are. The fit points and end tangents must move too, or the fit data would
  // describe a different curve.
  for (KvGePoint3d& p : m_curve.controlPointsRef()) p.transformBy(matrix);
  for (KvGePoint3d& p : m_curve.fitPointsRef()) p.transformBy(matrix);
  m_curve.startTangentRef().transformBy(matrix);
  m_curve.endTangentRef().transformBy(matrix);
  return *this;
}

void KvGeNurbCurve3d::getInterval(KvGeInterval& interval) const {
  double lower = 0.0;
  double upper = 0.0;
  if (m_curve.getInterval(lower, upper) == kvs::standin::GeNurbsStatus::kOk) {
    interval.set(lower, upper);
    return;
  }
  // Without an interval from the definition, the parameter counts fit points: four points give 0
  // to 3, and one or none gives 0 to 0. The chord evaluation in evalPoint uses this same
  // numbering.
  const std::vector<KvGePoint3d>& fit = m_curve.fitPoints();
  interval.set(0.0, fit.empty() ? 0.0 : static_cast<double>(fit.size() - 1));
}

KvGePoint3d KvGeNurbCurve3d::evalPoint(double param) const {
  if (m_curve.isValid()) return m_curve.evalPoint(param);
  const std::vector<KvGePoint3d>& fit = m_curve.fitPoints();
  if (!fit.empty()) {
    // Chords through the fit points while no definition is known.
    const double last = static_cast<double>(fit.size() - 1);
    // NaN has to be replaced first: clamp would let it through, and converting it to an index is
    // undefined.
    const double t = std::isnan(param) ? 0.0 : std::clamp(param, 0.0, last);
    // The whole part picks the chord and the remainder the place on it. With three fit points,
    // 1.25 gives index 1 and a quarter of the way to the third point; 2.0 gives index 2, which has
    // no chord after it, so the last point is returned.
    const std::size_t i = std::min(static_cast<std::size_t>(t), fit.size() - 1);
    if (i + 1 >= fit.size()) return fit.back();
    return fit[i] + (fit[i + 1] - fit[i]) * (t - static_cast<double>(i));
  }
  // With neither a valid definition nor fit points, every parameter gives the first control point,
  // or a default point if there is none.
  const std::vector<KvGePoint3d>& points = m_curve.controlPoints();
  return points.empty() ? KvGePoint3d() : points.front();
}

kvsBoundBlock KvGeNurbCurve3d::boundBlock() const {
  kvsBoundBlock block;
  // With positive weights the curve lies inside the hull of its control points, so the block
  // encloses it but may be larger than the curve. The fit points also give a curve without control
  // points its extent.
  for (const KvGePoint3d& p : m_curve.controlPoints()) block.extend(p);
  for (const KvGePoint3d& p : m_curve.fitPoints()) block.extend(p);
  return block;
}

bool KvGeNurbCurve3d::isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol) const {
  // This check is what makes the cast below valid.
  if (other.type() != type()) return false;
  const Value& a = m_curve;
  const Value& b = static_cast<const KvGeNurbCurve3d&>(other).m_curve;
  if (a.degree() != b.degree() || a.isPeriodic() != b.isPeriodic()) return false;
  // Equal sizes must be established first, because the loops below index both curves by the counts
  // of the first.
  if (a.knots().size() != b.knots().size() || a.controlPoints().size() != b.controlPoints().size() ||
      a.weights().size() != b.weights().size())
    return false;
  // Knots are compared within this curve's own knot tolerance, while the tolerance passed in
  // governs control points and weights. Fit data takes no part in the comparison.
  for (std::size_t i = 0; i < a.knots().size(); ++i)
    if (std::fabs(a.knots()[i] - b.knots()[i]) > a.knotTolerance()) return false;
  for (std::size_t i = 0; i < a.controlPoints().size(); ++i)
    if (!a.controlPoints()[i].isEqualTo(b.controlPoints()[i], tol)) return false;
  for (std::size_t i = 0; i < a.weights().size(); ++i)
    if (std::fabs(a.weights()[i] - b.weights()[i]) > tol.equalVector()) return false;
  return true;
}
