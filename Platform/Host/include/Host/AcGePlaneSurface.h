// The host's plane as a surface of kind 25: origin, unit normal and axes (GeoCore's plane, so it is the
// same plain value entity intersections and 2D constraint groups take). Its parameters are the
// coordinates along its x and y axes from the origin; normal() is the plane's own normal,
// isNormalReversed() the surface flag that turns the evaluated normal round.
#pragma once

#include <GeoCore/GePlane.h>
#include <Host/AcGe.h>
#include <Host/AcGeSurface.h>

class KVS_HOST_API AcGePlaneSurface : public AcGeSurface,
                                      public kvs::standin::GePlane<kvs::standin::AcGeTag> {
 public:
  using Value = kvs::standin::GePlane<kvs::standin::AcGeTag>;
  using Value::Value;
  AcGePlaneSurface() = default;
  AcGePlaneSurface(const Value& value) : Value(value) {}  // NOLINT: a GeoCore plane is a host plane

  static const AcGePlaneSurface kXYPlane;

  AcGePlaneSurface& set(const AcGePoint3d& origin, const AcGeVector3d& normal) {
    Value::set(origin, normal);
    return *this;
  }
  AcGePlaneSurface& set(const AcGePoint3d& origin, const AcGeVector3d& xAxis, const AcGeVector3d& yAxis) {
    Value::set(origin, xAxis, yAxis);
    return *this;
  }
  AcGePlaneSurface& transformBy(const AcGeMatrix3d& m) {
    Value::transformBy(m);
    return *this;
  }
  // The foot of the perpendicular, as GeoCore's plane computes it.
  AcGePoint3d closestPointTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override {
    (void)tol;
    return Value::closestPointTo(point);
  }

  AcGe::EntityId type() const override { return AcGe::kPlane; }
  bool isKindOf(AcGe::EntityId kind) const override;
  AcGeEntity3d* copy() const override { return new AcGePlaneSurface(*this); }
  AcGePoint2d paramOf(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getEnvelope(AcGeInterval& intervalU, AcGeInterval& intervalV) const override;
  bool kvsEvaluate(const AcGePoint2d& param, AcGePoint3d& point, AcGeVector3d& du, AcGeVector3d& dv,
                   AcGeVector3d& normal) const override;
};

inline const AcGePlaneSurface AcGePlaneSurface::kXYPlane{};
