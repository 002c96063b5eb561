// The host's analytic surfaces over GeoCore's values (sphere 29, cylinder 30, torus 31, cone 32) and the
// external bounded surface 58, which holds a base surface and the face's parameter box. The plane is in
// Host/AcGePlane.h, the NURBS surface in Host/AcGeNurbSurface.h.
//
// Parameters (see GeoCore/GeSurfaces.h): sphere u latitude, v longitude; cylinder and cone u the height
// along the axis from the origin (base centre), v the angle from the reference axis; torus u the angle
// round the tube, v the angle round the axis. heightAt(u) is u itself. Angles are kept with start
// below end; a height interval never set leaves the surface unbounded along its axis.
#pragma once

#include <GeoCore/GeSurfaces.h>
#include <Host/AcGeNurbSurface.h>
#include <Host/AcGePlaneSurface.h>
#include <Host/AcGeSurface.h>

#include <memory>

class KVS_HOST_API AcGeSphere : public AcGeSurface {
 public:
  using Value = kvs::standin::GeSphere<kvs::standin::AcGeTag>;
  AcGeSphere() = default;
  AcGeSphere(double radius, const AcGePoint3d& center, const AcGeVector3d& northAxis,
             const AcGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
             double endAngleV)
      : m_value(radius, center, northAxis, refAxis, startAngleU, endAngleU, startAngleV, endAngleV) {}

  double radius() const { return m_value.radius(); }
  AcGePoint3d center() const { return m_value.center(); }
  AcGeVector3d northAxis() const { return m_value.northAxis(); }
  AcGeVector3d refAxis() const { return m_value.refAxis(); }
  void getAnglesInU(double& start, double& end) const;
  void getAnglesInV(double& start, double& end) const;

  AcGe::EntityId type() const override { return AcGe::kSphere; }
  AcGeEntity3d* copy() const override { return new AcGeSphere(*this); }
  AcGePoint2d paramOf(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const override;
  bool kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                   AcGeVector3d& normal) const override;

 private:
  Value m_value;
};

class KVS_HOST_API AcGeCylinder : public AcGeSurface {
 public:
  using Value = kvs::standin::GeCylinder<kvs::standin::AcGeTag>;
  AcGeCylinder() = default;
  AcGeCylinder(double radius, const AcGePoint3d& origin, const AcGeVector3d& axisOfSymmetry,
               const AcGeVector3d& refAxis, const AcGeInterval& height, double startAngle, double endAngle);

  double radius() const { return m_value.radius(); }
  AcGePoint3d origin() const { return m_value.origin(); }
  AcGeVector3d axisOfSymmetry() const { return m_value.axisOfSymmetry(); }
  AcGeVector3d refAxis() const { return m_value.refAxis(); }
  void getHeight(AcGeInterval& height) const;
  double heightAt(double u) const { return u; }
  void getAngles(double& start, double& end) const;

  AcGe::EntityId type() const override { return AcGe::kCylinder; }
  AcGeEntity3d* copy() const override { return new AcGeCylinder(*this); }
  AcGePoint2d paramOf(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const override;
  bool kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                   AcGeVector3d& normal) const override;

 private:
  Value m_value;
};

class KVS_HOST_API AcGeTorus : public AcGeSurface {
 public:
  using Value = kvs::standin::GeTorus<kvs::standin::AcGeTag>;
  AcGeTorus() = default;
  AcGeTorus(double majorRadius, double minorRadius, const AcGePoint3d& origin,
            const AcGeVector3d& axisOfSymmetry, const AcGeVector3d& refAxis, double startAngleU,
            double endAngleU, double startAngleV, double endAngleV)
      : m_value(majorRadius, minorRadius, origin, axisOfSymmetry, refAxis, startAngleU, endAngleU,
                startAngleV, endAngleV) {}

  double majorRadius() const { return m_value.majorRadius(); }
  double minorRadius() const { return m_value.minorRadius(); }
  AcGePoint3d center() const { return m_value.center(); }
  AcGeVector3d axisOfSymmetry() const { return m_value.axisOfSymmetry(); }
  AcGeVector3d refAxis() const { return m_value.refAxis(); }
  void getAnglesInU(double& start, double& end) const;
  void getAnglesInV(double& start, double& end) const;

  AcGe::EntityId type() const override { return AcGe::kTorus; }
  AcGeEntity3d* copy() const override { return new AcGeTorus(*this); }
  AcGePoint2d paramOf(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const override;
  bool kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                   AcGeVector3d& normal) const override;

 private:
  Value m_value;
};

class KVS_HOST_API AcGeCone : public AcGeSurface {
 public:
  using Value = kvs::standin::GeCone<kvs::standin::AcGeTag>;
  AcGeCone() = default;
  // The half angle by its cosine and sine; the radius at height u is baseRadius + u·tan(half angle).
  AcGeCone(double cosineAngle, double sineAngle, const AcGePoint3d& baseOrigin, double baseRadius,
           const AcGeVector3d& axisOfSymmetry, const AcGeVector3d& refAxis, const AcGeInterval& height,
           double startAngle, double endAngle);

  AcGePoint3d baseCenter() const { return m_value.baseCenter(); }
  double baseRadius() const { return m_value.baseRadius(); }
  AcGeVector3d axisOfSymmetry() const { return m_value.axisOfSymmetry(); }
  AcGeVector3d refAxis() const { return m_value.refAxis(); }
  void getHalfAngle(double& cosineAngle, double& sineAngle) const {
    cosineAngle = m_value.cosineHalfAngle();
    sineAngle = m_value.sineHalfAngle();
  }
  double halfAngle() const { return m_value.halfAngle(); }
  void getHeight(AcGeInterval& height) const;
  double heightAt(double u) const { return u; }
  void getAngles(double& start, double& end) const;

  AcGe::EntityId type() const override { return AcGe::kCone; }
  AcGeEntity3d* copy() const override { return new AcGeCone(*this); }
  AcGePoint2d paramOf(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const override;
  bool kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                   AcGeVector3d& normal) const override;

 private:
  Value m_value;
};

// A base surface bounded by a parameter box (a face's surface). Evaluation is the base's; closest
// points keep to the box.
class KVS_HOST_API AcGeExternalBoundedSurface : public AcGeSurface {
 public:
  AcGeExternalBoundedSurface() = default;
  // Takes the base (null: none); the box is the base's envelope narrowed to the intervals given.
  AcGeExternalBoundedSurface(AcGeSurface* base, const AcGeInterval& intervalU, const AcGeInterval& intervalV);
  AcGeExternalBoundedSurface(const AcGeExternalBoundedSurface& other);
  AcGeExternalBoundedSurface& operator=(const AcGeExternalBoundedSurface& other);

  // A new copy of the base surface (the caller deletes it), null when there is none.
  void getBaseSurface(AcGeSurface*& surface) const {
    surface = m_base ? static_cast<AcGeSurface*>(m_base->copy()) : nullptr;
  }
  // The base's kind, kSurface when there is none.
  AcGe::EntityId baseKind() const { return m_base ? m_base->type() : AcGe::kSurface; }

  AcGe::EntityId type() const override { return AcGe::kExternalBoundedSurface; }
  AcGeEntity3d* copy() const override { return new AcGeExternalBoundedSurface(*this); }
  AcGePoint2d paramOf(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const override;
  bool kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                   AcGeVector3d& normal) const override;

 private:
  std::unique_ptr<AcGeSurface> m_base;
  AcGeInterval m_u, m_v;
};
