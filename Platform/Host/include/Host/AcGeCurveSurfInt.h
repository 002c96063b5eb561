// The intersection of a 3D curve with a surface: the number of intersection points and, for each, the
// point with its parameter on the curve and its parameters on the surface. The curve and surface are
// copied when set. Curves: lines, rays, segments, circular and elliptical arcs, NURBS curves and
// external curves (through their native curve); surfaces: every AcGe surface. A curve or surface of
// another kind, or an overlap along a curve, gives no points.
#pragma once

#include <Host/AcGeSurface.h>

#include <memory>
#include <vector>

namespace AcGe {
enum AcGeIntersectError : int {
  kXXOk = 0,
  kXXIndexOutOfRange = 1,
  kXXWrongDimensionAtIndex = 2,
  kXXUnknown = 3,  // the point at that index could not be evaluated
};
}  // namespace AcGe

// A parameter on a curve (the curve not owned: it must outlive this value).
class KVS_HOST_API AcGePointOnCurve3d {
 public:
  AcGePointOnCurve3d() = default;
  AcGePointOnCurve3d(const AcGeCurve3d& curve, double param) : m_curve(&curve), m_param(param) {}
  const AcGeCurve3d* curve() const { return m_curve; }
  double parameter() const { return m_param; }
  // The curve's point at the parameter (the origin without a curve).
  AcGePoint3d point() const { return m_curve ? m_curve->evalPoint(m_param) : AcGePoint3d::kOrigin; }

 private:
  const AcGeCurve3d* m_curve = nullptr;
  double m_param = 0.0;
};

// Parameters on a surface (the surface not owned: it must outlive this value).
class KVS_HOST_API AcGePointOnSurface {
 public:
  AcGePointOnSurface() = default;
  AcGePointOnSurface(const AcGeSurface& surface, const AcGePoint2d& param)
      : m_surface(&surface), m_param(param) {}
  const AcGeSurface* surface() const { return m_surface; }
  AcGePoint2d parameter() const { return m_param; }
  AcGePoint3d point() const { return m_surface ? m_surface->evalPoint(m_param) : AcGePoint3d::kOrigin; }
  // The surface's unit normal there (zero without a surface).
  AcGeVector3d normal() const { return m_surface ? m_surface->normalAt(m_param) : AcGeVector3d(); }

 private:
  const AcGeSurface* m_surface = nullptr;
  AcGePoint2d m_param;
};

class KVS_HOST_API AcGeCurveSurfInt {
 public:
  AcGeCurveSurfInt() = default;
  AcGeCurveSurfInt(const AcGeCurve3d& curve, const AcGeSurface& surface,
                   const AcGeTol& tol = AcGeContext::gTol) {
    set(curve, surface, tol);
  }
  AcGeCurveSurfInt(const AcGeCurveSurfInt& other) = delete;
  AcGeCurveSurfInt& operator=(const AcGeCurveSurfInt& other) = delete;
  ~AcGeCurveSurfInt();

  // Copies both and computes the intersection (points closer than the tolerance's equalPoint are one).
  AcGeCurveSurfInt& set(const AcGeCurve3d& curve, const AcGeSurface& surface,
                        const AcGeTol& tol = AcGeContext::gTol);
  const AcGeCurve3d* curve() const { return m_curve.get(); }
  const AcGeSurface* surface() const { return m_surface.get(); }
  AcGeTol tolerance() const { return m_tol; }

  int numIntPoints(AcGe::AcGeIntersectError& err) const;
  // Each answers kXXIndexOutOfRange for an index outside [0, numIntPoints) and kXXUnknown for a point
  // whose evaluation failed, leaving the outputs unchanged.
  AcGePoint3d intPoint(int index, AcGe::AcGeIntersectError& err) const;
  void getIntParams(int index, double& curveParam, AcGePoint2d& surfaceParam,
                    AcGe::AcGeIntersectError& err) const;
  void getPointOnCurve(int index, AcGePointOnCurve3d& pointOnCurve, AcGe::AcGeIntersectError& err) const;
  void getPointOnSurface(int index, AcGePointOnSurface& pointOnSurface, AcGe::AcGeIntersectError& err) const;

  struct Hit {
    double curveParam = 0.0;
    AcGePoint2d surfaceParam;
    AcGePoint3d point;
  };

 private:
  AcGe::AcGeIntersectError Check(int index) const;

  std::unique_ptr<AcGeCurve3d> m_curve;
  std::unique_ptr<AcGeSurface> m_surface;
  AcGeTol m_tol;
  std::vector<Hit> m_hits;
};
