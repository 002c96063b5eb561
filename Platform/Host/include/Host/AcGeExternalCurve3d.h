// The host's external curve (kind 54): a curve of a body's edge, holding its native curve (a segment,
// circular or elliptical arc, or NURBS curve). Its evaluation and queries are the native curve's.
#pragma once

#include <Host/AcGeCurves.h>
#include <Host/AcGeSurface.h>

#include <memory>

class KVS_HOST_API AcGeExternalCurve3d : public AcGeCurve3d {
 public:
  AcGeExternalCurve3d() = default;
  // Takes the native curve (null: none).
  explicit AcGeExternalCurve3d(AcGeCurve3d* nativeCurve) : m_native(nativeCurve) {}
  AcGeExternalCurve3d(const AcGeExternalCurve3d& other);
  AcGeExternalCurve3d& operator=(const AcGeExternalCurve3d& other);

  // True with a new copy of the native curve (the caller deletes it); false and null when there is none.
  bool isNativeCurve(AcGeCurve3d*& nativeCurve) const;

  AcGe::EntityId type() const override { return AcGe::kExternalCurve3d; }
  AcGeEntity3d* copy() const override { return new AcGeExternalCurve3d(*this); }
  // Without a native curve: the origin, no ends, degenerate (kPosition3d), distance from the origin.
  AcGePoint3d evalPoint(double param) const override;
  bool hasStartPoint(AcGePoint3d& point) const override;
  bool hasEndPoint(AcGePoint3d& point) const override;
  AcGeCurve3d& transformBy(const AcGeMatrix3d& transform) override;
  bool isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol = AcGeContext::gTol) const override;
  double distanceTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;

 private:
  std::unique_ptr<AcGeCurve3d> m_native;
};
