// The external curve: a holder of a native curve that answers through it.
#include <Host/AcGeExternalCurve3d.h>

namespace {
// Deep copy or null; the caller owns the result. The cast restores the curve type after copy().
AcGeCurve3d* CopyOf(const std::unique_ptr<AcGeCurve3d>& curve) {
  return curve ? static_cast<AcGeCurve3d*>(curve->copy()) : nullptr;
}
}  // namespace

AcGeExternalCurve3d::AcGeExternalCurve3d(const AcGeExternalCurve3d& other)
    : AcGeCurve3d(other), m_native(CopyOf(other.m_native)) {}

AcGeExternalCurve3d& AcGeExternalCurve3d::operator=(const AcGeExternalCurve3d& other) {
  // The copy is made before reset deletes the old curve; the self test spares a needless copy.
  if (this != &other) m_native.reset(CopyOf(other.m_native));
  return *this;
}

bool AcGeExternalCurve3d::isNativeCurve(AcGeCurve3d*& nativeCurve) const {
  // The caller receives its own copy to delete, so changes to it do not reach the held curve. An
  // empty holder gives null and false.
  nativeCurve = CopyOf(m_native);
  return nativeCurve != nullptr;
}

AcGePoint3d AcGeExternalCurve3d::evalPoint(double param) const {
  // An empty holder acts as a point at the origin; isDegenerate and distanceTo follow the same
  // rule.
  return m_native ? m_native->evalPoint(param) : AcGePoint3d::kOrigin;
}
bool AcGeExternalCurve3d::hasStartPoint(AcGePoint3d& point) const {
  return m_native && m_native->hasStartPoint(point);
}
bool AcGeExternalCurve3d::hasEndPoint(AcGePoint3d& point) const {
  return m_native && m_native->hasEndPoint(point);
}
AcGeCurve3d& AcGeExternalCurve3d::transformBy(const AcGeMatrix3d& transform) {
  // Changes the held curve in place; copies handed out earlier stay as they were.
  if (m_native) m_native->transformBy(transform);
  return *this;
}
bool AcGeExternalCurve3d::isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol) const {
  if (m_native) return m_native->isDegenerate(degenerateType, tol);
  degenerateType = AcGe::kPosition3d;
  return true;
}
double AcGeExternalCurve3d::distanceTo(const AcGePoint3d& point, const AcGeTol& tol) const {
  return m_native ? m_native->distanceTo(point, tol) : point.distanceTo(AcGePoint3d::kOrigin);
}
