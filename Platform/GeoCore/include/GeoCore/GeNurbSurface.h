// A NURBS surface held as data, the value the host's and the platform's NURBS surfaces hold: degrees,
// properties, control point counts, control points (row by row: u varies fastest), weights (empty when
// not rational), both knot vectors with their tolerance and the reversed-normal flag. Nothing evaluates
// it here.
#pragma once

#include <GeoCore/GeNurbs.h>
#include <GeoCore/GePoint3d.h>

#include <cmath>
#include <vector>

namespace kvs::standin {

template <class Tag>
class GeNurbSurface {
 public:
  using Point = GePoint3d<Tag>;

  // Property bits of each direction, as the callers hand them on.
  enum Property : int { kOpen = 0x1, kClosed = 0x2, kPeriodic = 0x4, kRational = 0x8, kNoPoles = 0x10, kUniform = 0x20 };

  GeNurbSurface() = default;

  // Keeps what it is given; kOk when the counts fit one another (knots: count + degree + 1 in each
  // direction, count × count points, weights none or one per point) and the values are finite.
  GeNurbsStatus set(int degreeU, int degreeV, int propsU, int propsV, int countU, int countV,
                    const std::vector<Point>& controlPoints, const std::vector<double>& weights,
                    const std::vector<double>& knotsU, const std::vector<double>& knotsV,
                    double knotTol = kGePlatformKnotTolerance) {
    m_degreeU = degreeU;
    m_degreeV = degreeV;
    m_propsU = propsU;
    m_propsV = propsV;
    m_countU = countU;
    m_countV = countV;
    m_controlPoints = controlPoints;
    m_weights = weights;
    m_knotsU = knotsU;
    m_knotsV = knotsV;
    m_knotTol = knotTol;
    return status();
  }
  GeNurbsStatus status() const {
    if (m_degreeU < 1 || m_degreeV < 1 || m_degreeU > kGeNurbsMaxDegree || m_degreeV > kGeNurbsMaxDegree)
      return GeNurbsStatus::kBadDegree;
    if (m_countU <= m_degreeU || m_countV <= m_degreeV ||
        m_controlPoints.size() != static_cast<std::size_t>(m_countU) * static_cast<std::size_t>(m_countV))
      return GeNurbsStatus::kBadControlPoints;
    for (const Point& p : m_controlPoints)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return GeNurbsStatus::kBadControlPoints;
    if (!KnotsFit(m_knotsU, m_countU + m_degreeU + 1) || !KnotsFit(m_knotsV, m_countV + m_degreeV + 1))
      return GeNurbsStatus::kBadKnots;
    if (!m_weights.empty()) {
      if (m_weights.size() != m_controlPoints.size()) return GeNurbsStatus::kBadWeights;
      for (double w : m_weights)
        if (!std::isfinite(w) || !(w > 0.0)) return GeNurbsStatus::kBadWeights;
    }
    return GeNurbsStatus::kOk;
  }

  int degreeInU() const { return m_degreeU; }
  int degreeInV() const { return m_degreeV; }
  int propertiesInU() const { return m_propsU; }
  int propertiesInV() const { return m_propsV; }
  int numControlPointsInU() const { return m_countU; }
  int numControlPointsInV() const { return m_countV; }
  bool isRational() const { return !m_weights.empty(); }
  const std::vector<Point>& controlPoints() const { return m_controlPoints; }
  std::vector<Point>& controlPointsRef() { return m_controlPoints; }
  const std::vector<double>& weights() const { return m_weights; }
  const std::vector<double>& knotsInU() const { return m_knotsU; }
  const std::vector<double>& knotsInV() const { return m_knotsV; }
  double knotTolerance() const { return m_knotTol; }
  bool isNormalReversed() const { return m_normalReversed; }
  void setNormalReversed(bool reversed) { m_normalReversed = reversed; }
  void reverseNormal() { m_normalReversed = !m_normalReversed; }

 private:
  static bool KnotsFit(const std::vector<double>& knots, int count) {
    if (knots.size() != static_cast<std::size_t>(count)) return false;
    for (std::size_t i = 0; i < knots.size(); ++i)
      if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
    return true;
  }

  int m_degreeU = 0;
  int m_degreeV = 0;
  int m_propsU = 0;
  int m_propsV = 0;
  int m_countU = 0;
  int m_countV = 0;
  std::vector<Point> m_controlPoints;
  std::vector<double> m_weights;
  std::vector<double> m_knotsU;
  std::vector<double> m_knotsV;
  double m_knotTol = kGePlatformKnotTolerance;
  bool m_normalReversed = false;
};

}  // namespace kvs::standin
