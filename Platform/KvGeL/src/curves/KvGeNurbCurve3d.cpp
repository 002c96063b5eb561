// The NURBS curve: its definition, fit data, de Boor evaluation and transforms.
#include <GeoCore/GeCurveMath.h>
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
  m_degree = degree;
  m_knots = knots;
  m_controlPoints = controlPoints;
  m_weights = weights;
  m_periodic = periodic;
}

void KvGeNurbCurve3d::setFitData(const std::vector<KvGePoint3d>& fitPoints, double fitTolerance,
                                 bool tangentsExist, const KvGeVector3d& startTangent,
                                 const KvGeVector3d& endTangent) {
  m_fitPoints = fitPoints;
  m_fitTolerance = fitTolerance;
  m_tangentsExist = tangentsExist;
  m_startTangent = startTangent;
  m_endTangent = endTangent;
}

bool KvGeNurbCurve3d::getFitData(std::vector<KvGePoint3d>& fitPoints, double& fitTolerance,
                                 bool& tangentsExist, KvGeVector3d& startTangent,
                                 KvGeVector3d& endTangent) const {
  if (m_fitPoints.empty()) return false;
  if (kvs::testing::faults().check("kvgel.fitData")) return false;
  fitPoints = m_fitPoints;
  fitTolerance = m_fitTolerance;
  tangentsExist = m_tangentsExist;
  startTangent = m_startTangent;
  endTangent = m_endTangent;
  return true;
}

bool KvGeNurbCurve3d::isKindOf(std::int32_t kind) const {
  return kind == KvGe::kSplineEnt3d || KvGeCurve3d::isKindOf(kind);
}

bool KvGeNurbCurve3d::isComplete() const {
  return kvs::standin::GeNurbsComplete(m_degree, m_knots.size(), m_controlPoints.size(), m_weights.size());
}

KvGeCurve3d& KvGeNurbCurve3d::transformBy(const KvGeMatrix3d& matrix) {
  for (KvGePoint3d& p : m_controlPoints) p.transformBy(matrix);
  for (KvGePoint3d& p : m_fitPoints) p.transformBy(matrix);
  m_startTangent.transformBy(matrix);
  m_endTangent.transformBy(matrix);
  return *this;
}

void KvGeNurbCurve3d::getInterval(KvGeInterval& interval) const {
  if (!isComplete()) {
    interval.set(0.0, m_fitPoints.empty() ? 0.0 : static_cast<double>(m_fitPoints.size() - 1));
    return;
  }
  interval.set(m_knots[m_degree], m_knots[m_controlPoints.size()]);
}

KvGePoint3d KvGeNurbCurve3d::evalPoint(double param) const {
  if (!isComplete() && !m_fitPoints.empty()) {
    // Chords through the fit points until the curve is fitted.
    const double last = static_cast<double>(m_fitPoints.size() - 1);
    const double t = std::isnan(param) ? 0.0 : std::clamp(param, 0.0, last);
    const std::size_t i = std::min(static_cast<std::size_t>(t), m_fitPoints.size() - 1);
    if (i + 1 >= m_fitPoints.size()) return m_fitPoints.back();
    return m_fitPoints[i] + (m_fitPoints[i + 1] - m_fitPoints[i]) * (t - static_cast<double>(i));
  }
  if (!isComplete()) return m_controlPoints.empty() ? KvGePoint3d() : m_controlPoints.front();
  return kvs::standin::GeDeBoorPoint<3>(m_degree, m_knots, m_controlPoints, m_weights, param);
}

kvsBoundBlock KvGeNurbCurve3d::boundBlock() const {
  kvsBoundBlock block;
  for (const KvGePoint3d& p : m_controlPoints) block.extend(p);
  for (const KvGePoint3d& p : m_fitPoints) block.extend(p);
  return block;
}

bool KvGeNurbCurve3d::isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const auto& curve = static_cast<const KvGeNurbCurve3d&>(other);
  if (m_degree != curve.m_degree || m_periodic != curve.m_periodic) return false;
  if (m_knots.size() != curve.m_knots.size() || m_controlPoints.size() != curve.m_controlPoints.size() ||
      m_weights.size() != curve.m_weights.size())
    return false;
  for (std::size_t i = 0; i < m_knots.size(); ++i)
    if (std::fabs(m_knots[i] - curve.m_knots[i]) > m_knotTol) return false;
  for (std::size_t i = 0; i < m_controlPoints.size(); ++i)
    if (!m_controlPoints[i].isEqualTo(curve.m_controlPoints[i], tol)) return false;
  for (std::size_t i = 0; i < m_weights.size(); ++i)
    if (std::fabs(m_weights[i] - curve.m_weights[i]) > tol.equalVector()) return false;
  return true;
}
