// The platform's analytic surfaces (plane, sphere, cylinder, torus, cone; the NURBS surface is KvGeL's
// KvGeNurbSurface), which a geometry item (KvsEntityGeometry) carries as an exact face.
//
// Implementation notes: the analytic surfaces are plain values: they are copied, compared, moved and
// boxed, and nothing evaluates them here.
#pragma once

#include <KvGeL/KvGeSurfaces.h>
#include <KvTyp/KvTypGeometry.h>

#include <cstdint>
#include <memory>

// An unbounded plane: origin, two unit in-plane axes and the unit normal (which a reversed face turns
// round, so it need not be their cross product).
class KVS_KVTYP_API kvsPlane : public KvGeSurface {
 public:
  kvsPlane() = default;
  kvsPlane(const KvGePoint3d& origin, const KvGeVector3d& xAxis, const KvGeVector3d& yAxis,
           const KvGeVector3d& normal)
      : m_origin(origin), m_xAxis(xAxis), m_yAxis(yAxis), m_normal(normal) {}
  const KvGePoint3d& origin() const { return m_origin; }
  const KvGeVector3d& xAxis() const { return m_xAxis; }
  const KvGeVector3d& yAxis() const { return m_yAxis; }
  const KvGeVector3d& normal() const { return m_normal; }

  std::int32_t type() const override;
  KvGeSurface* copy() const override { return new kvsPlane(*this); }
  KvGeSurface& transformBy(const KvGeMatrix3d& matrix) override;
  bool isEqualTo(const KvGeSurface& other, const KvGeTol& tol = KvGeContext::gTol) const override;

 private:
  KvGePoint3d m_origin;
  KvGeVector3d m_xAxis{1.0, 0.0, 0.0};
  KvGeVector3d m_yAxis{0.0, 1.0, 0.0};
  KvGeVector3d m_normal{0.0, 0.0, 1.0};
};

// The flag the closed analytic surfaces share: inner when the solid lies outside the surface (its
// material on the side away from the normal the surface's own shape gives).
class KVS_KVTYP_API kvsAnalyticSurface : public KvGeSurface {
 public:
  bool isInner() const { return m_inner; }
  void setInner(bool inner) { m_inner = inner; }

 protected:
  kvsAnalyticSurface() = default;

 private:
  bool m_inner = false;
};

class KVS_KVTYP_API kvsSphere : public kvsAnalyticSurface {
 public:
  kvsSphere() = default;
  kvsSphere(const KvGePoint3d& center, double radius, bool inner) : m_center(center), m_radius(radius) {
    setInner(inner);
  }
  const KvGePoint3d& center() const { return m_center; }
  double radius() const { return m_radius; }

  std::int32_t type() const override;
  KvGeSurface* copy() const override { return new kvsSphere(*this); }
  KvGeSurface& transformBy(const KvGeMatrix3d& matrix) override;
  bool isEqualTo(const KvGeSurface& other, const KvGeTol& tol = KvGeContext::gTol) const override;

 private:
  KvGePoint3d m_center;
  double m_radius = 0.0;
};

// A cylinder from its base point along its unit axis for a height.
class KVS_KVTYP_API kvsCylinder : public kvsAnalyticSurface {
 public:
  kvsCylinder() = default;
  kvsCylinder(const KvGePoint3d& basePoint, const KvGeVector3d& axis, double radius, double height, bool inner)
      : m_basePoint(basePoint), m_axis(axis), m_radius(radius), m_height(height) {
    setInner(inner);
  }
  const KvGePoint3d& basePoint() const { return m_basePoint; }
  const KvGeVector3d& axis() const { return m_axis; }
  double radius() const { return m_radius; }
  double height() const { return m_height; }

  std::int32_t type() const override;
  KvGeSurface* copy() const override { return new kvsCylinder(*this); }
  KvGeSurface& transformBy(const KvGeMatrix3d& matrix) override;
  bool isEqualTo(const KvGeSurface& other, const KvGeTol& tol = KvGeContext::gTol) const override;

 private:
  KvGePoint3d m_basePoint;
  KvGeVector3d m_axis{0.0, 0.0, 1.0};
  double m_radius = 0.0;
  double m_height = 0.0;
};

// A torus: the circle its tube's centre runs along (centre, axis of symmetry as normal, reference
// axis, major radius and the angle range about the axis) and the tube's (minor) radius.
class KVS_KVTYP_API kvsTorus : public kvsAnalyticSurface {
 public:
  kvsTorus() = default;
  kvsTorus(const KvGeCircArc3d& circle, double minorRadius, bool inner) : m_circle(circle), m_minorRadius(minorRadius) {
    setInner(inner);
  }
  const KvGeCircArc3d& circle() const { return m_circle; }
  double minorRadius() const { return m_minorRadius; }

  std::int32_t type() const override;
  KvGeSurface* copy() const override { return new kvsTorus(*this); }
  KvGeSurface& transformBy(const KvGeMatrix3d& matrix) override;
  bool isEqualTo(const KvGeSurface& other, const KvGeTol& tol = KvGeContext::gTol) const override;

 private:
  KvGeCircArc3d m_circle;
  double m_minorRadius = 0.0;
};

// A cone along its unit axis from its base point. Bounded: the radii at both ends and the height
// between them. Unbounded: the base radius and the half angle (the radius grows by tan(half angle) per
// unit of height); the top radius and height are then 0.
class KVS_KVTYP_API kvsCone : public kvsAnalyticSurface {
 public:
  kvsCone() = default;
  static kvsCone Bounded(const KvGePoint3d& basePoint, const KvGeVector3d& axis, double baseRadius,
                         double topRadius, double height, bool inner);
  static kvsCone Unbounded(const KvGePoint3d& basePoint, const KvGeVector3d& axis, double baseRadius,
                           double halfAngle, bool inner);
  bool isBounded() const { return m_bounded; }
  const KvGePoint3d& basePoint() const { return m_basePoint; }
  const KvGeVector3d& axis() const { return m_axis; }
  double baseRadius() const { return m_baseRadius; }
  double topRadius() const { return m_topRadius; }
  double height() const { return m_height; }
  double halfAngle() const { return m_halfAngle; }

  std::int32_t type() const override;
  KvGeSurface* copy() const override { return new kvsCone(*this); }
  KvGeSurface& transformBy(const KvGeMatrix3d& matrix) override;
  bool isEqualTo(const KvGeSurface& other, const KvGeTol& tol = KvGeContext::gTol) const override;

 private:
  bool m_bounded = true;
  KvGePoint3d m_basePoint;
  KvGeVector3d m_axis{0.0, 0.0, 1.0};
  double m_baseRadius = 0.0;
  double m_topRadius = 0.0;
  double m_height = 0.0;
  double m_halfAngle = 0.0;
};

// The axis-aligned box of a surface: a sphere's, the end circles' of a cylinder and a bounded cone, a
// torus's tube swept along its whole circle, a NURBS surface's control points; invalid for a plane, an
// unbounded cone and a kind not listed.
KVS_KVTYP_API kvsBoundBlock KvSurfaceBoundBlock(const KvGeSurface& surface);
