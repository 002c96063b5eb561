// A NURBS curve over typed points, the value the host's AcGeNurbCurve2d/3d and the platform's
// KvGeNurbCurve3d hold: a definition (degree, knots with their tolerance, control points, weights, the
// periodic flag) and optional fit data (fit points, degree, fit tolerance, end tangents). Knot forms and
// tolerances are those of GeoCore/GeNurbs.h; the operations answer its statuses.
//
// - set keeps whatever it is given (a caller may hold an incomplete definition) and answers whether it
//   is a curve; the operations answer the check's status for one that is not.
// - setFitData keeps the fit data and computes the definition from it (GeNurbsFit); when fitting
//   fails the definition is emptied and the status says why. setting a definition keeps fit data.
// - Split, join and closing answer the clamped full form (GeNurbsSplit, GeNurbsJoin, GeNurbsMakeClosed).
#pragma once

#include <GeoCore/GeCurveMath.h>
#include <GeoCore/GeNurbs.h>
#include <GeoCore/GePoint2d.h>
#include <GeoCore/GePoint3d.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace kvs::standin {

template <class Tag, unsigned Dim>
class GeNurbCurve {
 public:
  static_assert(Dim == 2 || Dim == 3);
  using Point = std::conditional_t<Dim == 2, GePoint2d<Tag>, GePoint3d<Tag>>;
  using Vector = typename Point::Vector;
  using Tol = GeTol<Tag>;

  GeNurbCurve() = default;

  // ---- Definition ----
  GeNurbsStatus set(int degree, const std::vector<double>& knots, double knotTol, const std::vector<Point>& controlPoints,
                    const std::vector<double>& weights = {}, bool periodic = false) {
    m_degree = degree;
    m_knots = knots;
    m_knotTol = knotTol;
    m_controlPoints = controlPoints;
    m_weights = weights;
    m_periodic = periodic;
    return status();
  }
  // The definition's check (GeNurbsCheck).
  GeNurbsStatus status() const { return GeNurbsCheck(def()); }
  bool isValid() const { return status() == GeNurbsStatus::kOk; }

  int degree() const { return m_degree; }
  bool isPeriodic() const { return m_periodic; }
  bool isRational() const { return !m_weights.empty(); }
  double knotTolerance() const { return m_knotTol; }
  void setKnotTolerance(double tol) { m_knotTol = tol; }
  const std::vector<double>& knots() const { return m_knots; }
  const std::vector<Point>& controlPoints() const { return m_controlPoints; }
  const std::vector<double>& weights() const { return m_weights; }
  // Direct access for transforms and edits; the caller keeps the definition's counts.
  std::vector<Point>& controlPointsRef() { return m_controlPoints; }
  std::vector<double>& knotsRef() { return m_knots; }

  // ---- Fit data ----
  GeNurbsStatus setFitData(const std::vector<Point>& fitPoints, int degree, const Tol& fitTol, bool tangentsExist = false,
                           const Vector& startTangent = Vector(), const Vector& endTangent = Vector()) {
    m_fitPoints = fitPoints;
    m_fitDegree = degree;
    m_fitTol = fitTol;
    m_tangentsExist = tangentsExist;
    m_startTangent = tangentsExist ? startTangent : Vector();
    m_endTangent = tangentsExist ? endTangent : Vector();
    return refit();
  }
  // Computes the definition from the fit data again (after the fit points or tangents were moved).
  GeNurbsStatus refit() {
    GeNurbsFitDef fit;
    fit.dim = Dim;
    fit.degree = m_fitDegree;
    for (const Point& p : m_fitPoints)
      for (unsigned k = 0; k < Dim; ++k) fit.points.push_back(p[k]);
    fit.tangentsExist = m_tangentsExist;
    for (unsigned k = 0; k < Dim; ++k) {
      fit.startTangent[k] = m_startTangent[k];
      fit.endTangent[k] = m_endTangent[k];
    }
    GeNurbsDef out;
    const GeNurbsStatus fitted = GeNurbsFit(fit, out);
    const double tol = m_knotTol;
    if (fitted == GeNurbsStatus::kOk) {
      assign(out);
      m_knotTol = tol;
    } else {
      m_knots.clear();
      m_controlPoints.clear();
      m_weights.clear();
      m_periodic = false;
      m_degree = m_fitDegree;
    }
    return fitted;
  }
  bool hasFitData() const { return !m_fitPoints.empty(); }
  void purgeFitData() {
    m_fitPoints.clear();
    m_tangentsExist = false;
    m_startTangent = Vector();
    m_endTangent = Vector();
  }
  const std::vector<Point>& fitPoints() const { return m_fitPoints; }
  std::vector<Point>& fitPointsRef() { return m_fitPoints; }
  int fitDegree() const { return m_fitDegree; }
  const Tol& fitTolerance() const { return m_fitTol; }
  void setFitTolerance(const Tol& tol) { m_fitTol = tol; }
  bool tangentsExist() const { return m_tangentsExist; }
  const Vector& startTangent() const { return m_startTangent; }
  const Vector& endTangent() const { return m_endTangent; }
  Vector& startTangentRef() { return m_startTangent; }
  Vector& endTangentRef() { return m_endTangent; }

  // ---- Curve ----
  GeNurbsStatus getInterval(double& lower, double& upper) const { return GeNurbsInterval(def(), lower, upper); }
  // The point at a parameter (clamped to the interval); the first control point (or origin) when the
  // definition is not a curve.
  Point evalPoint(double param) const {
    if (isFullForm()) return FullFormPoint(param);
    Point result;
    double xyz[3] = {0, 0, 0};
    if (GeNurbsEvaluate(def(), param, xyz) != GeNurbsStatus::kOk)
      return m_controlPoints.empty() ? Point() : m_controlPoints.front();
    for (unsigned k = 0; k < Dim; ++k) result[k] = xyz[k];
    return result;
  }
  bool startPoint(Point& point) const { return endPoint(point, true); }
  bool endPoint(Point& point) const { return endPoint(point, false); }
  // Both ends within tol.equalPoint() of each other; false for a definition that is not a curve.
  bool isClosed(const Tol& tol = GeContext<Tag>::gTol) const {
    Point start;
    Point end;
    return startPoint(start) && endPoint(end) && start.distanceTo(end) <= tol.equalPoint();
  }
  GeNurbsStatus makeClosed(const Tol& tol = GeContext<Tag>::gTol) {
    GeNurbsDef d = def();
    const GeNurbsStatus result = GeNurbsMakeClosed(d, tol.equalPoint());
    if (result == GeNurbsStatus::kOk) assign(d);
    return result;
  }
  GeNurbsStatus split(double param, GeNurbCurve& first, GeNurbCurve& second) const {
    GeNurbsDef a;
    GeNurbsDef b;
    const GeNurbsStatus result = GeNurbsSplit(def(), param, a, b);
    if (result != GeNurbsStatus::kOk) return result;
    first = GeNurbCurve();
    second = GeNurbCurve();
    first.assign(a);
    second.assign(b);
    return result;
  }
  // This curve followed by other, whose start must lie within tol of this curve's end. Fit data goes.
  GeNurbsStatus joinWith(const GeNurbCurve& other, const Tol& tol = GeContext<Tag>::gTol) {
    GeNurbsDef joined;
    const GeNurbsStatus result = GeNurbsJoin(def(), other.def(), tol.equalPoint(), joined);
    if (result != GeNurbsStatus::kOk) return result;
    purgeFitData();
    assign(joined);
    return result;
  }
  GeNurbsStatus length(double from, double to, double& result) const { return GeNurbsLength(def(), from, to, result); }
  GeNurbsStatus samplePoints(double from, double to, double deviation, std::vector<Point>& points,
                             std::vector<double>& params) const {
    std::vector<double> flat;
    const GeNurbsStatus result = GeNurbsSample(def(), from, to, deviation, params, flat);
    if (result != GeNurbsStatus::kOk) return result;
    points.clear();
    for (std::size_t i = 0; i + Dim <= flat.size(); i += Dim) {
      Point p;
      for (unsigned k = 0; k < Dim; ++k) p[k] = flat[i + k];
      points.push_back(p);
    }
    return result;
  }
  GeNurbsStatus closestPoint(const Point& point, double& param, Point& closest) const {
    double in[3] = {0, 0, 0};
    double out[3] = {0, 0, 0};
    for (unsigned k = 0; k < Dim; ++k) in[k] = point[k];
    const GeNurbsStatus result = GeNurbsClosestPoint(def(), in, param, out);
    if (result == GeNurbsStatus::kOk)
      for (unsigned k = 0; k < Dim; ++k) closest[k] = out[k];
    return result;
  }

  // The flat definition the operations take.
  GeNurbsDef def() const {
    GeNurbsDef d;
    d.dim = Dim;
    d.degree = m_degree;
    d.periodic = m_periodic;
    d.knotTol = m_knotTol;
    d.knots = m_knots;
    d.weights = m_weights;
    d.points.reserve(m_controlPoints.size() * Dim);
    for (const Point& p : m_controlPoints)
      for (unsigned k = 0; k < Dim; ++k) d.points.push_back(p[k]);
    return d;
  }
  // Takes a flat definition of this dimension (periodic flag and knot tolerance included).
  void assign(const GeNurbsDef& d) {
    m_degree = d.degree;
    m_periodic = d.periodic;
    m_knotTol = d.knotTol;
    m_knots = d.knots;
    m_weights = d.weights;
    m_controlPoints.clear();
    for (std::size_t i = 0; i + Dim <= d.points.size(); i += Dim) {
      Point p;
      for (unsigned k = 0; k < Dim; ++k) p[k] = d.points[i + k];
      m_controlPoints.push_back(p);
    }
  }

 private:
  // A complete full-form definition, evaluated here without a copy.
  bool isFullForm() const {
    const std::size_t n = m_controlPoints.size();
    return m_degree >= 1 && n >= static_cast<std::size_t>(m_degree) + 1 &&
           m_knots.size() == n + static_cast<std::size_t>(m_degree) + 1 && (m_weights.empty() || m_weights.size() == n);
  }
  Point FullFormPoint(double param) const {
    const double lower = m_knots[static_cast<std::size_t>(m_degree)];
    const double upper = m_knots[m_controlPoints.size()];
    if (!(lower <= upper)) return m_controlPoints.front();  // knots out of order: no curve
    if (std::isnan(param)) param = lower;
    return GeDeBoorPoint<Dim>(m_degree, m_knots, m_controlPoints, m_weights, std::clamp(param, lower, upper));
  }
  bool endPoint(Point& point, bool start) const {
    double lower = 0.0;
    double upper = 0.0;
    if (getInterval(lower, upper) != GeNurbsStatus::kOk) return false;
    point = evalPoint(start ? lower : upper);
    return true;
  }

  int m_degree = 0;
  bool m_periodic = false;
  double m_knotTol = kGePlatformKnotTolerance;
  std::vector<double> m_knots;
  std::vector<Point> m_controlPoints;
  std::vector<double> m_weights;
  std::vector<Point> m_fitPoints;
  int m_fitDegree = 3;
  Tol m_fitTol;
  bool m_tangentsExist = false;
  Vector m_startTangent;
  Vector m_endTangent;
};

}  // namespace kvs::standin
