// The analytic surfaces: kinds, transforms, comparison and boxes.
#include <GeoCore/GeSurfaceKinds.h>
#include <KvTyp/KvTypSurfaces.h>

#include <algorithm>
#include <cmath>

namespace kind = kvs::standin::GeKind;

// isEqualTo and KvSurfaceBoundBlock downcast on this number alone, so a class must return a kind
// that no other class returns.
std::int32_t kvsPlane::type() const { return kind::kPlane; }
std::int32_t kvsSphere::type() const { return kind::kSphere; }
std::int32_t kvsCylinder::type() const { return kind::kCylinder; }
std::int32_t kvsTorus::type() const { return kind::kTorus; }
std::int32_t kvsCone::type() const { return kind::kCone; }

kvsCone kvsCone::Bounded(const KvGePoint3d& basePoint, const KvGeVector3d& axis, double baseRadius,
                         double topRadius, double height, bool inner) {
  kvsCone cone;
  cone.m_basePoint = basePoint;
  cone.m_axis = axis;
  cone.m_baseRadius = baseRadius;
  cone.m_topRadius = topRadius;
  cone.m_height = height;
  // The angle is in radians and signed: base 1, top 3 and height 2 give atan2(2, 2), 45 degrees,
  // and swapping the radii gives minus 45. A height of zero or less gives no usable slope, so the
  // angle is then 0.
  cone.m_halfAngle = height > 0.0 ? std::atan2(topRadius - baseRadius, height) : 0.0;
  cone.setInner(inner);
  return cone;
}

kvsCone kvsCone::Unbounded(const KvGePoint3d& basePoint, const KvGeVector3d& axis, double baseRadius,
                           double halfAngle, bool inner) {
  kvsCone cone;
  // m_topRadius and m_height keep their defaults here; the flag stops KvSurfaceBoundBlock from
  // building end circles out of them.
  cone.m_bounded = false;
  cone.m_basePoint = basePoint;
  cone.m_axis = axis;
  cone.m_baseRadius = baseRadius;
  cone.m_halfAngle = halfAngle;
  cone.setInner(inner);
  return cone;
}

namespace {

// The matrix's mean scale: the cube root of its linear part's determinant's size.
double ScaleOf(const KvGeMatrix3d& m) { return std::cbrt(std::fabs(m.det())); }

KvGeVector3d Moved(const KvGeVector3d& v, const KvGeMatrix3d& m) {
  KvGeVector3d moved = v;
  return moved.transformBy(m);
}

// Normalised because lengths are scaled apart from directions: a stretched axis would bring the
// scale in twice when it is multiplied by the height.
KvGeVector3d Direction(const KvGeVector3d& v, const KvGeMatrix3d& m) { return Moved(v, m).normal(); }

bool Same(double a, double b, const KvGeTol& tol) { return std::fabs(a - b) <= tol.equalVector(); }

}  // namespace

KvGeSurface& kvsPlane::transformBy(const KvGeMatrix3d& matrix) {
  m_origin.transformBy(matrix);
  m_xAxis = Direction(m_xAxis, matrix);
  m_yAxis = Direction(m_yAxis, matrix);
  // A mirroring matrix keeps the normal on the side it was on relative to the face.
  m_normal = Direction(m_normal, matrix);
  return *this;
}

bool kvsPlane::isEqualTo(const KvGeSurface& other, const KvGeTol& tol) const {
  // The kind must match before the static_cast, which does no check of its own.
  if (other.type() != type()) return false;
  const auto& o = static_cast<const kvsPlane&>(other);
  return m_origin.isEqualTo(o.m_origin, tol) && m_xAxis.isEqualTo(o.m_xAxis, tol) &&
         m_yAxis.isEqualTo(o.m_yAxis, tol) && m_normal.isEqualTo(o.m_normal, tol);
}

KvGeSurface& kvsSphere::transformBy(const KvGeMatrix3d& matrix) {
  m_center.transformBy(matrix);
  // Scaling by 2 on all axes has determinant 8 and doubles the radius. With mirroring added the
  // determinant is -8 and the factor is still 2, so the radius keeps its sign.
  m_radius *= ScaleOf(matrix);
  return *this;
}

bool kvsSphere::isEqualTo(const KvGeSurface& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const auto& o = static_cast<const kvsSphere&>(other);
  return isInner() == o.isInner() && m_center.isEqualTo(o.m_center, tol) && Same(m_radius, o.m_radius, tol);
}

KvGeSurface& kvsCylinder::transformBy(const KvGeMatrix3d& matrix) {
  const double scale = ScaleOf(matrix);
  m_basePoint.transformBy(matrix);
  m_axis = Direction(m_axis, matrix);
  m_radius *= scale;
  m_height *= scale;
  return *this;
}

bool kvsCylinder::isEqualTo(const KvGeSurface& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const auto& o = static_cast<const kvsCylinder&>(other);
  return isInner() == o.isInner() && m_basePoint.isEqualTo(o.m_basePoint, tol) && m_axis.isEqualTo(o.m_axis, tol) &&
         Same(m_radius, o.m_radius, tol) && Same(m_height, o.m_height, tol);
}

KvGeSurface& kvsTorus::transformBy(const KvGeMatrix3d& matrix) {
  m_circle.transformBy(matrix);
  m_minorRadius *= ScaleOf(matrix);
  return *this;
}

bool kvsTorus::isEqualTo(const KvGeSurface& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const auto& o = static_cast<const kvsTorus&>(other);
  return isInner() == o.isInner() && m_circle.isEqualTo(o.m_circle, tol) && Same(m_minorRadius, o.m_minorRadius, tol);
}

KvGeSurface& kvsCone::transformBy(const KvGeMatrix3d& matrix) {
  const double scale = ScaleOf(matrix);
  m_basePoint.transformBy(matrix);
  m_axis = Direction(m_axis, matrix);
  // m_halfAngle is left alone: both radii and the height grow by the same factor, so the slope
  // between them does not change.
  m_baseRadius *= scale;
  m_topRadius *= scale;
  m_height *= scale;
  return *this;
}

bool kvsCone::isEqualTo(const KvGeSurface& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const auto& o = static_cast<const kvsCone&>(other);
  return isInner() == o.isInner() && m_bounded == o.m_bounded && m_basePoint.isEqualTo(o.m_basePoint, tol) &&
         m_axis.isEqualTo(o.m_axis, tol) && Same(m_baseRadius, o.m_baseRadius, tol) &&
         Same(m_topRadius, o.m_topRadius, tol) && Same(m_height, o.m_height, tol) &&
         Same(m_halfAngle, o.m_halfAngle, tol);
}

namespace {

// The box of a circle: along each world axis the radius times the sine of that axis's angle to the
// circle's normal.
void ExtendByCircle(kvsBoundBlock& block, const KvGePoint3d& center, const KvGeVector3d& normal, double radius) {
  // A zero normal cannot be normalised, so the circle is then taken to lie in the XY plane.
  const KvGeVector3d n = normal.length() > 0.0 ? normal.normal() : KvGeVector3d(0.0, 0.0, 1.0);
  // Radius 5 and normal (0, 0, 1) give half sizes 5, 5 and 0. Rounding can push a squared
  // component just above 1, and the max keeps the root from becoming NaN.
  const KvGeVector3d half(radius * std::sqrt(std::max(0.0, 1.0 - n.x * n.x)),
                          radius * std::sqrt(std::max(0.0, 1.0 - n.y * n.y)),
                          radius * std::sqrt(std::max(0.0, 1.0 - n.z * n.z)));
  block.extend(center - half);
  block.extend(center + half);
}

}  // namespace

kvsBoundBlock KvSurfaceBoundBlock(const KvGeSurface& surface) {
  kvsBoundBlock block;
  switch (surface.type()) {
    case kind::kSphere: {
      const auto& s = static_cast<const kvsSphere&>(surface);
      const KvGeVector3d r(s.radius(), s.radius(), s.radius());
      block.extend(s.center() - r);
      block.extend(s.center() + r);
      break;
    }
    case kind::kCylinder: {
      const auto& c = static_cast<const kvsCylinder&>(surface);
      ExtendByCircle(block, c.basePoint(), c.axis(), c.radius());
      // The step to the far end needs an axis of length 1, since it is multiplied by the height.
      // The side between the end circles lies within the box of both.
      ExtendByCircle(block, c.basePoint() + c.axis() * c.height(), c.axis(), c.radius());
      break;
    }
    case kind::kCone: {
      const auto& c = static_cast<const kvsCone&>(surface);
      // An unbounded cone has no finite box, so the block comes back as constructed.
      if (!c.isBounded()) break;
      ExtendByCircle(block, c.basePoint(), c.axis(), c.baseRadius());
      ExtendByCircle(block, c.basePoint() + c.axis() * c.height(), c.axis(), c.topRadius());
      break;
    }
    case kind::kTorus: {
      const auto& t = static_cast<const kvsTorus&>(surface);
      ExtendByCircle(block, t.circle().center(), t.circle().normal(), t.circle().radius());
      // The tube reaches the minor radius beyond the circle: circle radius 5 about Z and minor
      // radius 1 give half sizes 6, 6 and 1.
      block.swell(t.minorRadius());
      break;
    }
    // A NURBS surface with positive weights lies inside the hull of its control points, so their
    // box encloses it but may be larger.
    case kind::kNurbSurface:
      for (const KvGePoint3d& p : static_cast<const KvGeNurbSurface&>(surface).value().controlPoints())
        block.extend(p);
      break;
    // Planes end up here, having no limits to take a box from.
    default: break;
  }
  return block;
}
