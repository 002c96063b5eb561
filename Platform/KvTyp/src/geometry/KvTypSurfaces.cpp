// The analytic surfaces' kinds and the surface item: kinds, copies and boxes.
#include <GeoCore/GeSurfaceKinds.h>
#include <KvTyp/KvTypSurfaces.h>

#include <algorithm>
#include <cmath>

namespace kind = kvs::standin::GeKind;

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
  cone.m_halfAngle = height > 0.0 ? std::atan2(topRadius - baseRadius, height) : 0.0;
  cone.setInner(inner);
  return cone;
}

kvsCone kvsCone::Unbounded(const KvGePoint3d& basePoint, const KvGeVector3d& axis, double baseRadius,
                           double halfAngle, bool inner) {
  kvsCone cone;
  cone.m_bounded = false;
  cone.m_basePoint = basePoint;
  cone.m_axis = axis;
  cone.m_baseRadius = baseRadius;
  cone.m_halfAngle = halfAngle;
  cone.setInner(inner);
  return cone;
}

std::int32_t KvsSurfaceGeometry::KindOf(const KvGeSurface& surface) {
  switch (surface.type()) {
    case kind::kPlane: return kPlane;
    case kind::kSphere: return kSphere;
    case kind::kCylinder: return kCylinder;
    case kind::kTorus: return kTorus;
    case kind::kCone: return kCone;
    case kind::kNurbSurface: return kNurbSurface;
    default: return kNull;
  }
}

KvsSurfaceGeometry::KvsSurfaceGeometry(const KvsSurfaceGeometry& other)
    : m_kind(other.m_kind),
      m_surface(other.m_surface ? other.m_surface->copy() : nullptr),
      m_properties(other.m_properties) {}

KvsSurfaceGeometry& KvsSurfaceGeometry::operator=(const KvsSurfaceGeometry& other) {
  if (this != &other) {
    m_surface.reset(other.m_surface ? other.m_surface->copy() : nullptr);
    m_kind = other.m_kind;
    m_properties = other.m_properties;
  }
  return *this;
}

KvsSurfaceGeometry::~KvsSurfaceGeometry() = default;

void KvsSurfaceGeometry::setNull() {
  m_surface.reset();
  m_kind = kNull;
  m_properties.removeAll();
}

bool KvsSurfaceGeometry::setSurface(const KvGeSurface& surface) {
  const std::int32_t kind = KindOf(surface);
  if (kind == kNull) return false;
  m_surface.reset(surface.copy());
  m_kind = kind;
  return true;
}

namespace {

// The box of a circle: along each world axis the radius times the sine of that axis's angle to the
// circle's normal.
void ExtendByCircle(kvsBoundBlock& block, const KvGePoint3d& center, const KvGeVector3d& normal, double radius) {
  const KvGeVector3d n = normal.length() > 0.0 ? normal.normal() : KvGeVector3d(0.0, 0.0, 1.0);
  const KvGeVector3d half(radius * std::sqrt(std::max(0.0, 1.0 - n.x * n.x)),
                          radius * std::sqrt(std::max(0.0, 1.0 - n.y * n.y)),
                          radius * std::sqrt(std::max(0.0, 1.0 - n.z * n.z)));
  block.extend(center - half);
  block.extend(center + half);
}

}  // namespace

kvsBoundBlock KvsSurfaceGeometry::getBoundBlock() const {
  kvsBoundBlock block;
  switch (m_kind) {
    case kSphere: {
      const auto& s = static_cast<const kvsSphere&>(*m_surface);
      const KvGeVector3d r(s.radius(), s.radius(), s.radius());
      block.extend(s.center() - r);
      block.extend(s.center() + r);
      break;
    }
    case kCylinder: {
      const auto& c = static_cast<const kvsCylinder&>(*m_surface);
      ExtendByCircle(block, c.basePoint(), c.axis(), c.radius());
      ExtendByCircle(block, c.basePoint() + c.axis() * c.height(), c.axis(), c.radius());
      break;
    }
    case kCone: {
      const auto& c = static_cast<const kvsCone&>(*m_surface);
      if (!c.isBounded()) break;
      ExtendByCircle(block, c.basePoint(), c.axis(), c.baseRadius());
      ExtendByCircle(block, c.basePoint() + c.axis() * c.height(), c.axis(), c.topRadius());
      break;
    }
    case kTorus: {
      const auto& t = static_cast<const kvsTorus&>(*m_surface);
      ExtendByCircle(block, t.circle().center(), t.circle().normal(), t.circle().radius());
      block.swell(t.minorRadius());
      break;
    }
    case kNurbSurface:
      for (const KvGePoint3d& p : static_cast<const KvGeNurbSurface&>(*m_surface).value().controlPoints())
        block.extend(p);
      break;
    default: break;
  }
  return block;
}
