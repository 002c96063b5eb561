// The host's knot vector and its 2D and 3D NURBS curves over GeoCore's NURBS curve: a definition
// (degree, knots with their tolerance, control points, weights, periodic flag) and optional fit data
// (fit points, degree, fit tolerance, end tangents).
//
// Implementation notes:
// - The host's global knot tolerance, the default of every knot vector, is 1e-9
//   (kvs::standin::kGeHostKnotTolerance). Knots closer than a vector's tolerance are one knot.
// - Knot vectors "not clamped" build a curve too: n + 1 knots for n control points of a periodic curve
//   are one period of a periodic knot vector, n knots of a curve that is not periodic are the start of
//   one whose last span repeats (GeoCore/GeNurbs.h writes both out). getSplitCurves, joinWith and
//   makeClosed answer the clamped form.
// - Setting a definition purges the fit data. Setting fit data computes the definition from it (the
//   interpolating spline through the fit points, GeoCore's GeNurbsFit); getFitData answers eOk with the
//   fit data, eNotApplicable for a curve without. Fit data that fits no curve leaves no definition; such a
//   curve starts at its first fit point and ends at its last.
// - makeClosed: a curve that is not closed, and not periodic, gets its first control point (and weight)
//   appended to its clamped form and its end knots moved on by one average span, so it ends where it
//   starts.
// - Measures and samples refuse bad input with a status (eInvalidInput; eNotApplicable for a join of
//   curves whose ends do not meet; eGeneralModelingFailure when no answer was found); a refused
//   operation changes nothing.
#pragma once

#include <GeoCore/GeNurbCurve.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGeCurves.h>
#include <Host/AcGeInterval.h>

#include <algorithm>
#include <string>

// Knots with the tolerance within which two knots are one (the global knot tolerance unless given).
class AcGeKnotVector {
 public:
  static constexpr double kGlobalTolerance = kvs::standin::kGeHostKnotTolerance;

  explicit AcGeKnotVector(double tol = kGlobalTolerance) : m_tol(tol) {}
  AcGeKnotVector(int size, const double* knots, double tol = kGlobalTolerance) : m_tol(tol) { set(size, knots, tol); }
  explicit AcGeKnotVector(const AcGeDoubleArray& knots, double tol = kGlobalTolerance) : m_knots(knots), m_tol(tol) {}

  AcGeKnotVector& set(int size, const double* knots, double tol = kGlobalTolerance) {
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
  double m_tol = kGlobalTolerance;
};

namespace kvs::standin::host {

// GeoCore's status as a host status.
inline Acad::ErrorStatus HostStatus(GeNurbsStatus status) {
  switch (status) {
    case GeNurbsStatus::kOk: return Acad::eOk;
    case GeNurbsStatus::kNotApplicable: return Acad::eNotApplicable;
    case GeNurbsStatus::kFailed: return Acad::eGeneralModelingFailure;
    default: return Acad::eInvalidInput;
  }
}

// The data and operations of the 2D and 3D NURBS curves over their point type.
template <class Base, class Point, class Vector, unsigned Dim, class Derived>
class NurbCurveOf : public Base {
 public:
  using PointArray = AcArray<Point>;
  using Value = GeNurbCurve<AcGeTag, Dim>;

  Derived& set(int degree, const AcGeKnotVector& knots, const PointArray& controlPoints,
               const AcGeDoubleArray& weights = AcGeDoubleArray(), bool isPeriodic = false) {
    m_curve.purgeFitData();
    m_curve.set(degree, knots.items(), knots.tolerance(), controlPoints.items(), weights.items(), isPeriodic);
    return self();
  }

  // ---- Fit data ----
  Derived& setFitData(const PointArray& fitPoints, int degree, const AcGeTol& fitTol = AcGeContext::gTol) {
    const double knotTol = m_curve.knotTolerance();
    m_curve.setFitData(fitPoints.items(), degree, fitTol);
    m_curve.setKnotTolerance(knotTol);
    return self();
  }
  // Cubic fit data with end tangents.
  Derived& setFitData(const PointArray& fitPoints, const Vector& startTangent, const Vector& endTangent,
                      const AcGeTol& fitTol = AcGeContext::gTol) {
    setFitData(fitPoints, 3, fitTol);
    return setFitTangents(startTangent, endTangent);
  }
  Derived& setFitTangents(const Vector& startTangent, const Vector& endTangent) {
    m_curve.setFitData(m_curve.fitPoints(), m_curve.fitDegree(), m_curve.fitTolerance(), true, startTangent, endTangent);
    return self();
  }
  Derived& setFitTolerance(const AcGeTol& fitTol) {
    m_curve.setFitTolerance(fitTol);
    return self();
  }
  Acad::ErrorStatus getFitData(PointArray& fitPoints, AcGeTol& fitTol, bool& tangentsExist, Vector& startTangent,
                               Vector& endTangent) const {
    if (!hasFitData()) return Acad::eNotApplicable;
    fitPoints = Array(m_curve.fitPoints());
    fitTol = m_curve.fitTolerance();
    tangentsExist = m_curve.tangentsExist();
    startTangent = m_curve.startTangent();
    endTangent = m_curve.endTangent();
    return Acad::eOk;
  }
  Acad::ErrorStatus getFitData(PointArray& fitPoints, int& degree, AcGeTol& fitTol, bool& tangentsExist,
                               Vector& startTangent, Vector& endTangent) const {
    const Acad::ErrorStatus status = getFitData(fitPoints, fitTol, tangentsExist, startTangent, endTangent);
    if (status == Acad::eOk) degree = m_curve.fitDegree();
    return status;
  }
  bool hasFitData() const { return m_curve.hasFitData(); }
  int numFitPoints() const { return static_cast<int>(m_curve.fitPoints().size()); }
  bool getFitPointAt(int index, Point& point) const {
    if (index < 0 || index >= numFitPoints()) return false;
    point = m_curve.fitPoints()[static_cast<std::size_t>(index)];
    return true;
  }
  AcGeTol fitTolerance() const { return m_curve.fitTolerance(); }
  // Drops the fit data; the definition computed from it stays.
  bool purgeFitData() {
    const bool had = hasFitData();
    m_curve.purgeFitData();
    return had;
  }

  // ---- Definition ----
  int degree() const { return m_curve.degree(); }
  int order() const { return degree() + 1; }
  bool isRational() const { return m_curve.isRational(); }
  bool isPeriodic() const { return m_curve.isPeriodic(); }
  int numControlPoints() const { return static_cast<int>(m_curve.controlPoints().size()); }
  // An index outside the control points is misuse.
  Point controlPointAt(int index) const { return At(m_curve.controlPoints(), index); }
  Derived& setControlPointAt(int index, const Point& point) {
    if (Checked(index, m_curve.controlPoints().size())) m_curve.controlPointsRef()[static_cast<std::size_t>(index)] = point;
    return self();
  }
  int numWeights() const { return static_cast<int>(m_curve.weights().size()); }
  // 1 for a curve that is not rational.
  double weightAt(int index) const { return isRational() ? At(m_curve.weights(), index) : 1.0; }
  int numKnots() const { return static_cast<int>(m_curve.knots().size()); }
  double knotAt(int index) const { return At(m_curve.knots(), index); }
  AcGeKnotVector knots() const { return AcGeKnotVector(Array(m_curve.knots()), m_curve.knotTolerance()); }
  void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                         PointArray& controlPoints, AcGeDoubleArray& weights) const {
    degree = this->degree();
    rational = isRational();
    periodic = isPeriodic();
    knots = this->knots();
    controlPoints = Array(m_curve.controlPoints());
    weights = Array(m_curve.weights());
  }
  // The definition is a curve (in one of the knot forms).
  bool hasCompleteDefinition() const { return m_curve.isValid(); }

  Derived& makeClosed() {
    m_curve.makeClosed();
    return self();
  }

  // ---- Curve operations ----
  // The parameter interval; an unbounded interval for a definition that is not a curve.
  void getInterval(AcGeInterval& interval) const {
    double lower = 0.0, upper = 0.0;
    if (m_curve.getInterval(lower, upper) == GeNurbsStatus::kOk)
      interval.set(lower, upper);
    else
      interval = AcGeInterval(interval.tolerance());
  }
  // The two pieces either side of a parameter inside the interval (new curves the caller deletes);
  // both null when the parameter is not strictly inside or the curve is none.
  void getSplitCurves(double param, Derived*& piece1, Derived*& piece2) const {
    piece1 = nullptr;
    piece2 = nullptr;
    Value first;
    Value second;
    if (m_curve.split(param, first, second) != GeNurbsStatus::kOk) return;
    piece1 = new Derived;
    piece2 = new Derived;
    piece1->m_curve = first;
    piece2->m_curve = second;
  }
  // This curve followed by another whose start lies within the global tolerance of its end; unchanged
  // (and the status says why) when they do not join.
  Derived& joinWith(const Derived& curve, Acad::ErrorStatus* status = nullptr) {
    const Acad::ErrorStatus result = HostStatus(m_curve.joinWith(curve.m_curve));
    if (status) *status = result;
    return self();
  }
  // The arc length between two parameters of the interval; 0 for a refused range.
  double length(double fromParam, double toParam) const {
    double result = 0.0;
    return m_curve.length(fromParam, toParam, result) == GeNurbsStatus::kOk ? result : 0.0;
  }
  // Points from fromParam to toParam no further than approxEps from the curve, with their parameters.
  // eInvalidInput (nothing changed) for approxEps not above 0 or a range outside the interval.
  Acad::ErrorStatus getSamplePoints(double fromParam, double toParam, double approxEps, PointArray& points,
                                    AcGeDoubleArray& params) const {
    std::vector<Point> sampled;
    std::vector<double> at;
    const Acad::ErrorStatus status = HostStatus(m_curve.samplePoints(fromParam, toParam, approxEps, sampled, at));
    if (status != Acad::eOk) return status;
    points = Array(sampled);
    params = Array(at);
    return status;
  }
  // The nearest point of the curve (ends included); the point itself for a definition that is no curve.
  Point closestPointTo(const Point& point) const {
    double param = 0.0;
    Point closest = point;
    m_curve.closestPoint(point, param, closest);
    return closest;
  }
  // The parameter of the curve's point nearest to a point.
  double paramOf(const Point& point) const {
    double param = 0.0;
    Point closest;
    m_curve.closestPoint(point, param, closest);
    return param;
  }

  // ---- Curve ----
  bool isKindOf(AcGe::EntityId kind) const override {
    return kind == (Dim == 2 ? AcGe::kSplineEnt2d : AcGe::kSplineEnt3d) || Base::isKindOf(kind);
  }
  Point evalPoint(double param) const override {
    if (hasCompleteDefinition() || !m_curve.controlPoints().empty()) return m_curve.evalPoint(param);
    return m_curve.fitPoints().empty() ? Point() : m_curve.fitPoints().front();
  }
  bool hasStartPoint(Point& point) const override {
    if (m_curve.startPoint(point)) return true;
    if (!hasFitData()) return false;
    point = m_curve.fitPoints().front();
    return true;
  }
  bool hasEndPoint(Point& point) const override {
    if (m_curve.endPoint(point)) return true;
    if (!hasFitData()) return false;
    point = m_curve.fitPoints().back();
    return true;
  }

  // The stand-in's GeoCore value.
  const Value& kvsValue() const { return m_curve; }

 protected:
  NurbCurveOf() = default;
  Value& kvsValueRef() { return m_curve; }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  // An index outside the items is misuse (logged); the item's default value is answered.
  static bool Checked(int index, std::size_t size) {
    if (index >= 0 && static_cast<std::size_t>(index) < size) return true;
    kvs::testing::misuse("NURBS curve index " + std::to_string(index) + " outside " + std::to_string(size));
    return false;
  }
  template <class T>
  static T At(const std::vector<T>& items, int index) {
    return Checked(index, items.size()) ? items[static_cast<std::size_t>(index)] : T();
  }
  template <class T>
  static AcArray<T> Array(const std::vector<T>& items) {
    AcArray<T> array(static_cast<int>(items.size()));
    for (const T& item : items) array.append(item);
    return array;
  }

  Value m_curve;
};

}  // namespace kvs::standin::host

class AcGeNurbCurve2d
    : public kvs::standin::host::NurbCurveOf<AcGeCurve2d, AcGePoint2d, AcGeVector2d, 2, AcGeNurbCurve2d> {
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

class AcGeNurbCurve3d
    : public kvs::standin::host::NurbCurveOf<AcGeCurve3d, AcGePoint3d, AcGeVector3d, 3, AcGeNurbCurve3d> {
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
  AcGeCurve3d& transformBy(const AcGeMatrix3d& transform) override;
  bool isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol = AcGeContext::gTol) const override;
  // Through closestPointTo; a definition that is no curve is measured at its first control or fit point.
  double distanceTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
};
