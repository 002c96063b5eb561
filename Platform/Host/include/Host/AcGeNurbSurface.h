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
    set(degreeInU, degreeInV, propsInU, propsInV, numControlPointsInU, numControlPointsInV, controlPoints, weights,
        uKnots, vKnots, tol);
  }
  // Keeps the data as given (the u knot vector's tolerance is the surface's); eInvalidInput when the
  // counts do not fit one another. tol is accepted and kept for the caller's sake only.
  Acad::ErrorStatus set(int degreeInU, int degreeInV, int propsInU, int propsInV, int numControlPointsInU,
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
  Value m_value;
};
