// The host's surface base: evaluation at (u, v) with derivatives and normal, the parameters and point
// nearest a point, the parameter envelope and the reversed-normal flag. The surfaces themselves are in
// Host/AcGePlane.h, Host/AcGeSurfaces.h and Host/AcGeNurbSurface.h.
//
// Normals: each surface's own normal (outward for the analytic ones, du × dv for a NURBS surface),
// turned round when isNormalReversed().
#pragma once

#include <GeoCore/GeSurfaceKinds.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGeCurves.h>
#include <Host/AcGeInterval.h>


class KVS_HOST_API AcGeSurface : public AcGeEntity3d {
 public:
  bool isKindOf(AcGe::EntityId kind) const override;

  // The point at (u, v).
  AcGePoint3d evalPoint(const AcGePoint2d& param) const;
  // The point at (u, v); derivatives receives the first derivatives in u and v when numDeriv is 1 or
  // more (emptied otherwise), normal the unit normal.
  AcGePoint3d evalPoint(const AcGePoint2d& param, int numDeriv, AcGeVector3dArray& derivatives,
                        AcGeVector3d& normal) const;
  // The unit normal at (u, v).
  AcGeVector3d normalAt(const AcGePoint2d& param) const;
  // The parameters of the surface's point nearest the given point, inside the envelope.
  virtual AcGePoint2d paramOf(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const = 0;
  virtual AcGePoint3d closestPointTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const {
    return evalPoint(paramOf(point, tol));
  }
  // The parameter ranges; an interval left unset is unbounded in that direction.
  virtual void getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const = 0;

  virtual bool isNormalReversed() const { return m_normalReversed; }
  virtual AcGeSurface& reverseNormal() {
    m_normalReversed = !m_normalReversed;
    return *this;
  }

  // Point, derivatives and the surface's own unit normal (before any reversal) at (u, v); false when
  // the surface cannot be evaluated there (the outputs then unchanged).
  virtual bool kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                           AcGeVector3d& normal) const = 0;

 protected:
  AcGeSurface() = default;
  AcGeSurface(const AcGeSurface&) = default;
  AcGeSurface& operator=(const AcGeSurface&) = default;

 private:
  bool m_normalReversed = false;
};
