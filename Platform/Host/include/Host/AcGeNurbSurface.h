// The host's NURBS surface over GeoCore's NURBS surface data: degrees, properties, control point
// counts, control points (u varies fastest), weights, both knot vectors and the reversed-normal flag.
// It evaluates through GeoCore (the normal is du × dv); a definition that is no surface evaluates to
// nothing (kvsEvaluate false, evalPoint the origin).
#pragma once

#include <GeoCore/GeNurbSurface.h>
#include <Host/AcGeNurbCurve.h>
#include <Host/AcGeSurface.h>

class KVS_HOST_API AcGeNurbSurface : public AcGeSurface {
 public:
  using Value = kvs::standin::GeNurbSurface<kvs::standin::AcGeTag>;

  AcGeNurbSurface() = default;
  AcGeNurbSurface(int degreeInU, int degreeInV, int propsInU, int propsInV, int numControlPointsInU,
                  int numControlPointsInV, const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& weights,
                  const AcGeKnotVector& uKnots, const AcGeKnotVector& vKnots, const AcGeTol& tol = AcGeContext::gTol) {
    // A constructor has no answer to give: the data is kept as given either way.
    (void)set(degreeInU, degreeInV, propsInU, propsInV, numControlPointsInU, numControlPointsInV, controlPoints, weights,
        uKnots, vKnots, tol);
  }
  // Keeps the data as given (the u knot vector's tolerance is the surface's); eInvalidInput when the
  // counts do not fit one another. tol is accepted and kept for the caller's sake only.
  [[nodiscard]] Acad::ErrorStatus set(int degreeInU, int degreeInV, int propsInU, int propsInV, int numControlPointsInU,
                        int numControlPointsInV, const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& weights,
                        const AcGeKnotVector& uKnots, const AcGeKnotVector& vKnots, const AcGeTol& tol = AcGeContext::gTol) {
    (void)tol;
    return kvs::standin::host::HostStatus(m_value.set(degreeInU, degreeInV, propsInU, propsInV, numControlPointsInU,
                                                      numControlPointsInV, controlPoints.items(), weights.items(),
                                                      uKnots.items(), vKnots.items(), uKnots.tolerance()));
  }
  int degreeInU() const { return m_value.degreeInU(); }
  int degreeInV() const { return m_value.degreeInV(); }
  int numControlPointsInU() const { return m_value.numControlPointsInU(); }
  int numControlPointsInV() const { return m_value.numControlPointsInV(); }
  bool isRational() const { return m_value.isRational(); }
  int propertiesInU() const { return m_value.propertiesInU(); }
  int propertiesInV() const { return m_value.propertiesInV(); }
  // Periodic when the direction's properties say so; period is then the length of its knot interval.
  bool isPeriodicInU(double& period) const {
    return Periodic(m_value.propertiesInU(), m_value.knotsInU(), degreeInU(), numControlPointsInU(), period);
  }
  bool isPeriodicInV(double& period) const {
    return Periodic(m_value.propertiesInV(), m_value.knotsInV(), degreeInV(), numControlPointsInV(), period);
  }
  // Row by row, u varying fastest.
  void getControlPoints(AcGePoint3dArray& points) const {
    points.setLogicalLength(0);
    for (const AcGePoint3d& p : m_value.controlPoints()) points.append(p);
  }
  // One per control point (all 1 when not rational).
  void getWeights(AcGeDoubleArray& weights) const {
    weights.setLogicalLength(0);
    for (std::size_t i = 0; i < m_value.controlPoints().size(); ++i)
      weights.append(m_value.weights().empty() ? 1.0 : m_value.weights()[i]);
  }
  void getUKnots(AcGeKnotVector& knots) const { knots = Knots(m_value.knotsInU()); }
  void getVKnots(AcGeKnotVector& knots) const { knots = Knots(m_value.knotsInV()); }
  bool isNormalReversed() const override { return m_value.isNormalReversed(); }
  AcGeNurbSurface& reverseNormal() override {
    m_value.reverseNormal();
    return *this;
  }
  const Value& kvsValue() const { return m_value; }

  AcGe::EntityId type() const override { return AcGe::kNurbSurface; }
  bool isKindOf(AcGe::EntityId kind) const override { return kind == AcGe::kNurbSurface || AcGeSurface::isKindOf(kind); }
  AcGeEntity3d* copy() const override { return new AcGeNurbSurface(*this); }
  AcGePoint2d paramOf(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  // The knot intervals [knot(degree), knot(count)] of a valid definition; unset otherwise.
  void getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const override;
  bool kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                   AcGeVector3d& normal) const override;

 private:
  AcGeKnotVector Knots(const std::vector<double>& knots) const {
    AcGeDoubleArray values;
    for (double k : knots) values.append(k);
    return AcGeKnotVector(values, m_value.knotTolerance());
  }
  static bool Periodic(int props, const std::vector<double>& knots, int degree, int count, double& period) {
    if (!(props & Value::kPeriodic) || knots.size() <= static_cast<std::size_t>(count) || degree < 0) return false;
    period = knots[static_cast<std::size_t>(count)] - knots[static_cast<std::size_t>(degree)];
    return true;
  }

  Value m_value;
};
