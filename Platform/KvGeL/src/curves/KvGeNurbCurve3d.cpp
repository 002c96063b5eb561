// The NURBS curve: its definition, fit data, de Boor evaluation and transforms.
#include <KvGeL/KvGeCurves.h>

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
  const std::size_t n = m_controlPoints.size();
  if (m_degree < 1 || n < static_cast<std::size_t>(m_degree) + 1) return false;
  if (m_knots.size() != n + m_degree + 1) return false;
  return m_weights.empty() || m_weights.size() == n;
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
    interval.set(0.0, 0.0);
    return;
  }
  interval.set(m_knots[m_degree], m_knots[m_controlPoints.size()]);
}

KvGePoint3d KvGeNurbCurve3d::evalPoint(double param) const {
  if (!isComplete()) return m_controlPoints.empty() ? KvGePoint3d() : m_controlPoints.front();
  const int p = m_degree;
  const int n = numControlPoints();
  param = std::clamp(param, m_knots[p], m_knots[n]);
  int span = p;
  while (span < n - 1 && param >= m_knots[span + 1]) ++span;
  // de Boor in homogeneous coordinates (x·w, y·w, z·w, w).
  std::vector<double> h(4 * (p + 1));
  for (int j = 0; j <= p; ++j) {
    const int i = span - p + j;
    const double w = weightAt(i);
    h[4 * j] = m_controlPoints[i].x * w;
    h[4 * j + 1] = m_controlPoints[i].y * w;
    h[4 * j + 2] = m_controlPoints[i].z * w;
    h[4 * j + 3] = w;
  }
  for (int r = 1; r <= p; ++r) {
    for (int j = p; j >= r; --j) {
      const int i = span - p + j;
      const double denominator = m_knots[i + p - r + 1] - m_knots[i];
      const double alpha = denominator == 0.0 ? 0.0 : (param - m_knots[i]) / denominator;
      for (int k = 0; k < 4; ++k) h[4 * j + k] = (1.0 - alpha) * h[4 * (j - 1) + k] + alpha * h[4 * j + k];
    }
  }
  const double w = h[4 * p + 3] == 0.0 ? 1.0 : h[4 * p + 3];
  return KvGePoint3d(h[4 * p] / w, h[4 * p + 1] / w, h[4 * p + 2] / w);
}

kvsBoundBlock KvGeNurbCurve3d::boundBlock() const {
  kvsBoundBlock block;
  for (const KvGePoint3d& p : m_controlPoints) block.extend(p);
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
