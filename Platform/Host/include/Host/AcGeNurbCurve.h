// The host's knot vector and its 2D and 3D NURBS curves, held as data: either fit data (fit points, fit
// tolerance, end tangents) or a definition (degree, knots, control points, weights, periodic flag).
//
// Implementation notes:
// - Setting a definition purges the fit data, and setting fit data clears the definition (this layer
//   does not fit curves; the degree given with the fit data is kept).
// - getFitData answers eOk with the fit data, eNotApplicable for a curve without.
// - Points come from the definition by de Boor (GeoCore); a curve held by fit data only starts at its
//   first fit point and ends at its last.
// - makeClosed: a curve that is not closed, and not periodic, gets its first control point (and weight)
//   appended and its end knots moved on by one average span, so a curve clamped at both ends then ends
//   where it starts.
#pragma once

#include <GeoCore/GeCurveMath.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGeCurves.h>

#include <algorithm>

// Knots with the tolerance within which two knots are one (1e-9 unless given).
class AcGeKnotVector {
 public:
  explicit AcGeKnotVector(double tol = 1e-9) : m_tol(tol) {}
  AcGeKnotVector(int size, const double* knots, double tol = 1e-9) : m_tol(tol) { set(size, knots, tol); }
  explicit AcGeKnotVector(const AcGeDoubleArray& knots, double tol = 1e-9) : m_knots(knots), m_tol(tol) {}

  AcGeKnotVector& set(int size, const double* knots, double tol = 1e-9) {
    m_knots.removeAll();
    for (int i = 0; i < size; ++i) m_knots.append(knots[i]);
    m_tol = tol;
    return *this;
  }
  int length() const { return m_knots.length(); }
  bool isEmpty() const { return m_knots.isEmpty(); }
  double operator[](int index) const { return m_knots[index]; }
  double& operator[](int index) { return m_knots[index]; }
  const double* asArrayPtr() const { return m_knots.asArrayPtr(); }
  double startParam() const { return m_knots.isEmpty() ? 0.0 : m_knots.first(); }
  double endParam() const { return m_knots.isEmpty() ? 0.0 : m_knots.last(); }
  double tolerance() const { return m_tol; }
  AcGeKnotVector& setTolerance(double tol) {
    m_tol = tol;
    return *this;
  }
  int append(double knot) { return m_knots.append(knot); }
  AcGeKnotVector& removeAt(int index) {
    m_knots.removeAt(index);
    return *this;
  }
  // The same count and knots within this vector's tolerance.
  bool isEqualTo(const AcGeKnotVector& other) const {
    if (length() != other.length()) return false;
    for (int i = 0; i < length(); ++i)
      if (std::fabs(m_knots[i] - other.m_knots[i]) > m_tol) return false;
    return true;
  }
  const std::vector<double>& items() const { return m_knots.items(); }

 private:
  AcGeDoubleArray m_knots;
  double m_tol = 1e-9;
};

namespace kvs::standin::host {

// The data and operations of the 2D and 3D NURBS curves over their point type.
template <class Base, class Point, class Vector, unsigned Dim>
class NurbCurveOf : public Base {
 public:
  using PointArray = AcArray<Point>;

  NurbCurveOf& set(int degree, const AcGeKnotVector& knots, const PointArray& controlPoints,
                   const AcGeDoubleArray& weights = AcGeDoubleArray(), bool isPeriodic = false) {
    m_degree = degree;
    m_knots = knots;
    m_controlPoints = controlPoints;
    m_weights = weights;
    m_periodic = isPeriodic;
    purgeFitData();
    return *this;
  }

  // ---- Fit data ----
  NurbCurveOf& setFitData(const PointArray& fitPoints, int degree, const AcGeTol& fitTol = AcGeContext::gTol) {
    ClearDefinition();
    m_fitPoints = fitPoints;
    m_degree = degree;
    m_fitTol = fitTol;
    m_tangentsExist = false;
    m_startTangent = Vector();
    m_endTangent = Vector();
    return *this;
  }
  // Cubic fit data with end tangents.
  NurbCurveOf& setFitData(const PointArray& fitPoints, const Vector& startTangent, const Vector& endTangent,
                          const AcGeTol& fitTol = AcGeContext::gTol) {
    setFitData(fitPoints, 3, fitTol);
    return setFitTangents(startTangent, endTangent);
  }
  NurbCurveOf& setFitTangents(const Vector& startTangent, const Vector& endTangent) {
    m_tangentsExist = true;
    m_startTangent = startTangent;
    m_endTangent = endTangent;
    return *this;
  }
  NurbCurveOf& setFitTolerance(const AcGeTol& fitTol) {
    m_fitTol = fitTol;
    return *this;
  }
  Acad::ErrorStatus getFitData(PointArray& fitPoints, AcGeTol& fitTol, bool& tangentsExist, Vector& startTangent,
                               Vector& endTangent) const {
    if (!hasFitData()) return Acad::eNotApplicable;
    fitPoints = m_fitPoints;
    fitTol = m_fitTol;
    tangentsExist = m_tangentsExist;
    startTangent = m_startTangent;
    endTangent = m_endTangent;
    return Acad::eOk;
  }
  Acad::ErrorStatus getFitData(PointArray& fitPoints, int& degree, AcGeTol& fitTol, bool& tangentsExist,
                               Vector& startTangent, Vector& endTangent) const {
    const Acad::ErrorStatus status = getFitData(fitPoints, fitTol, tangentsExist, startTangent, endTangent);
    if (status == Acad::eOk) degree = m_degree;
    return status;
  }
  bool hasFitData() const { return !m_fitPoints.isEmpty(); }
  int numFitPoints() const { return m_fitPoints.length(); }
  bool getFitPointAt(int index, Point& point) const {
    if (index < 0 || index >= m_fitPoints.length()) return false;
    point = m_fitPoints[index];
    return true;
  }
  AcGeTol fitTolerance() const { return m_fitTol; }
  bool purgeFitData() {
    const bool had = hasFitData();
    m_fitPoints.removeAll();
    m_tangentsExist = false;
    return had;
  }

  // ---- Definition ----
  int degree() const { return m_degree; }
  int order() const { return m_degree + 1; }
  bool isRational() const { return !m_weights.isEmpty(); }
  bool isPeriodic() const { return m_periodic; }
  int numControlPoints() const { return m_controlPoints.length(); }
  Point controlPointAt(int index) const { return m_controlPoints[index]; }
  NurbCurveOf& setControlPointAt(int index, const Point& point) {
    m_controlPoints[index] = point;
    return *this;
  }
  int numWeights() const { return m_weights.length(); }
  // 1 for a curve that is not rational.
  double weightAt(int index) const { return m_weights.isEmpty() ? 1.0 : m_weights[index]; }
  int numKnots() const { return m_knots.length(); }
  double knotAt(int index) const { return m_knots[index]; }
  const AcGeKnotVector& knots() const { return m_knots; }
  void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                         PointArray& controlPoints, AcGeDoubleArray& weights) const {
    degree = m_degree;
    rational = isRational();
    periodic = m_periodic;
    knots = m_knots;
    controlPoints = m_controlPoints;
    weights = m_weights;
  }
  // Degree, knots, control points and weights fit one another.
  bool hasCompleteDefinition() const {
    return GeNurbsComplete(m_degree, static_cast<std::size_t>(m_knots.length()),
                           static_cast<std::size_t>(m_controlPoints.length()), static_cast<std::size_t>(m_weights.length()));
  }

  NurbCurveOf& makeClosed() {
    if (m_periodic || !hasCompleteDefinition() || this->isClosed()) return *this;
    const int n = numControlPoints();
    const double first = m_knots[0];
    const double last = m_knots[m_knots.length() - 1];
    double span = (last - first) / (n - m_degree);
    if (!(span > 0.0)) span = 1.0;
    AcGeKnotVector knots(m_knots.tolerance());
    for (int i = 0; i <= n; ++i) knots.append(m_knots[i]);
    for (int i = n + 1; i < m_knots.length(); ++i) knots.append(m_knots[i] + span);
    knots.append(last + span);
    m_knots = knots;
    m_controlPoints.append(m_controlPoints.first());
    if (!m_weights.isEmpty()) m_weights.append(m_weights.first());
    return *this;
  }

  // ---- Curve ----
  bool isKindOf(AcGe::EntityId kind) const override {
    return kind == (Dim == 2 ? AcGe::kSplineEnt2d : AcGe::kSplineEnt3d) || Base::isKindOf(kind);
  }
  Point evalPoint(double param) const override {
    if (hasCompleteDefinition())
      return GeDeBoorPoint<Dim>(m_degree, m_knots.items(), m_controlPoints.items(), m_weights.items(), param);
    if (!m_controlPoints.isEmpty()) return m_controlPoints.first();
    return m_fitPoints.isEmpty() ? Point() : m_fitPoints.first();
  }
  bool hasStartPoint(Point& point) const override {
    if (hasCompleteDefinition()) {
      point = evalPoint(m_knots[m_degree]);
      return true;
    }
    if (!hasFitData()) return false;
    point = m_fitPoints.first();
    return true;
  }
  bool hasEndPoint(Point& point) const override {
    if (hasCompleteDefinition()) {
      point = evalPoint(m_knots[numControlPoints()]);
      return true;
    }
    if (!hasFitData()) return false;
    point = m_fitPoints.last();
    return true;
  }

 protected:
  NurbCurveOf() = default;

 private:
  void ClearDefinition() {
    m_knots = AcGeKnotVector(m_knots.tolerance());
    m_controlPoints.removeAll();
    m_weights.removeAll();
    m_periodic = false;
  }

  int m_degree = 0;
  bool m_periodic = false;
  AcGeKnotVector m_knots;
  PointArray m_controlPoints;
  AcGeDoubleArray m_weights;
  PointArray m_fitPoints;
  AcGeTol m_fitTol;
  bool m_tangentsExist = false;
  Vector m_startTangent;
  Vector m_endTangent;
};

}  // namespace kvs::standin::host

class AcGeNurbCurve2d : public kvs::standin::host::NurbCurveOf<AcGeCurve2d, AcGePoint2d, AcGeVector2d, 2> {
 public:
  AcGeNurbCurve2d() = default;
  AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                  bool isPeriodic = false) {
    set(degree, knots, controlPoints, AcGeDoubleArray(), isPeriodic);
  }
  AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                  const AcGeDoubleArray& weights, bool isPeriodic = false) {
    set(degree, knots, controlPoints, weights, isPeriodic);
  }
  // Cubic fit data; the tangents are kept when either is defined.
  AcGeNurbCurve2d(const AcGePoint2dArray& fitPoints, const AcGeVector2d& startTangent, const AcGeVector2d& endTangent,
                  bool startTangentDefined = true, bool endTangentDefined = true,
                  const AcGeTol& fitTol = AcGeContext::gTol) {
    setFitData(fitPoints, 3, fitTol);
    if (startTangentDefined || endTangentDefined) setFitTangents(startTangent, endTangent);
  }
  AcGe::EntityId type() const override { return AcGe::kNurbCurve2d; }
  AcGeEntity2d* copy() const override { return new AcGeNurbCurve2d(*this); }
};

class AcGeNurbCurve3d : public kvs::standin::host::NurbCurveOf<AcGeCurve3d, AcGePoint3d, AcGeVector3d, 3> {
 public:
  AcGeNurbCurve3d() = default;
  AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                  bool isPeriodic = false) {
    set(degree, knots, controlPoints, AcGeDoubleArray(), isPeriodic);
  }
  AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                  const AcGeDoubleArray& weights, bool isPeriodic = false) {
    set(degree, knots, controlPoints, weights, isPeriodic);
  }
  AcGeNurbCurve3d(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent, const AcGeVector3d& endTangent,
                  bool startTangentDefined = true, bool endTangentDefined = true,
                  const AcGeTol& fitTol = AcGeContext::gTol) {
    setFitData(fitPoints, 3, fitTol);
    if (startTangentDefined || endTangentDefined) setFitTangents(startTangent, endTangent);
  }
  AcGe::EntityId type() const override { return AcGe::kNurbCurve3d; }
  AcGeEntity3d* copy() const override { return new AcGeNurbCurve3d(*this); }
};
