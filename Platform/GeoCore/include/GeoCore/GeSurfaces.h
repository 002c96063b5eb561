// The analytic surfaces as plain values: sphere, cylinder, torus and cone. Each is placed by an origin,
// a unit axis of symmetry and a unit reference axis perpendicular to it (angle 0; angles run
// counter-clockwise about the axis), evaluates in closed form and answers the parameters of its point
// nearest a given point. Host and KvGeL give them their own names.
//
// Parameters (u, v):
// - sphere: u the latitude in [-π/2, π/2] from the equator towards the axis, v the longitude;
// - cylinder: u the height along the axis from the origin, v the angle;
// - torus: u the angle round the tube (0 outwards, π/2 towards the axis), v the angle round the axis;
// - cone: u the height along the axis from the base centre, v the angle; the radius at height u is
//   baseRadius + u·sin/cos of the half angle (a positive sine widens the cone along its axis).
// Normals point away from the axis (outwards), before any reversal the caller holds.
// An envelope bound that is not set leaves that direction unbounded; closest points are the surface's
// nearest point with its parameters clamped into the envelope.
#pragma once

#include <GeoCore/GeCurveMath.h>
#include <GeoCore/GePoint2d.h>
#include <GeoCore/GePoint3d.h>
#include <GeoCore/GeVector3d.h>

#include <algorithm>
#include <cmath>

namespace kvs::standin {

// A parameter range: bounded or not.
struct GeRange {
  double lower = 0.0;
  double upper = 0.0;
  bool bounded = false;

  static GeRange Of(double lower, double upper) {
    return GeRange{std::min(lower, upper), std::max(lower, upper), true};
  }
  double clamp(double value) const { return bounded ? std::clamp(value, lower, upper) : value; }
  // An angle brought into the range: first into [lower, lower + 2π), then, when past upper, to the
  // nearer end.
  double clampAngle(double angle) const {
    if (!bounded) return angle;
    double a = lower + std::fmod(angle - lower, kGeTwoPi);
    if (a < lower) a += kGeTwoPi;
    if (a <= upper) return a;
    return (a - upper) <= (lower + kGeTwoPi - a) ? upper : lower;
  }
};

// Origin, unit axis and unit reference axis; the third axis is axis × reference.
template <class Tag>
class GeAxisFrame {
 public:
  using Point = GePoint3d<Tag>;
  using Vector = GeVector3d<Tag>;

  GeAxisFrame() = default;
  // The reference axis is made perpendicular to the axis; a zero axis keeps z, a reference along the
  // axis is replaced by one perpendicular to it.
  GeAxisFrame(const Point& origin, const Vector& axis, const Vector& refAxis) { set(origin, axis, refAxis); }
  void set(const Point& origin, const Vector& axis, const Vector& refAxis) {
    m_origin = origin;
    const double length = axis.length();
    m_axis = length > 0.0 && std::isfinite(length) ? axis / length : Vector::kZAxis;
    Vector ref = refAxis - m_axis * refAxis.dotProduct(m_axis);
    if (!(ref.length() > 1e-12) || !std::isfinite(ref.length())) ref = m_axis.perpVector();
    m_ref = ref / ref.length();
  }
  const Point& origin() const { return m_origin; }
  const Vector& axis() const { return m_axis; }
  const Vector& refAxis() const { return m_ref; }
  Vector perpAxis() const { return m_axis.crossProduct(m_ref); }
  // The unit radial direction at an angle, and its derivative.
  Vector radial(double angle) const { return m_ref * std::cos(angle) + perpAxis() * std::sin(angle); }
  Vector radialDerivative(double angle) const {
    return perpAxis() * std::cos(angle) - m_ref * std::sin(angle);
  }
  // The point's height along the axis, distance from it and angle about it.
  double heightOf(const Point& p) const { return (p - m_origin).dotProduct(m_axis); }
  double angleOf(const Point& p) const {
    const Vector d = p - m_origin;
    return std::atan2(d.dotProduct(perpAxis()), d.dotProduct(m_ref));
  }
  double radiusOf(const Point& p) const {
    const Vector d = p - m_origin;
    return (d - m_axis * d.dotProduct(m_axis)).length();
  }

 private:
  Point m_origin;
  Vector m_axis = Vector::kZAxis;
  Vector m_ref = Vector::kXAxis;
};

// What an evaluation answers: the point, both first derivatives and the outward unit normal.
template <class Tag>
struct GeSurfaceEval {
  GePoint3d<Tag> point;
  GeVector3d<Tag> du;
  GeVector3d<Tag> dv;
  GeVector3d<Tag> normal;
};

template <class Tag>
class GeSphere {
 public:
  using Point = GePoint3d<Tag>;
  using Vector = GeVector3d<Tag>;

  GeSphere() : m_u(GeRange::Of(-kGeTwoPi / 4, kGeTwoPi / 4)), m_v(GeRange::Of(0.0, kGeTwoPi)) {}
  GeSphere(double radius, const Point& center, const Vector& northAxis, const Vector& refAxis, double startU,
           double endU, double startV, double endV)
      : m_radius(radius),
        m_frame(center, northAxis, refAxis),
        m_u(GeRange::Of(startU, endU)),
        m_v(GeRange::Of(startV, endV)) {}

  double radius() const { return m_radius; }
  Point center() const { return m_frame.origin(); }
  Vector northAxis() const { return m_frame.axis(); }
  Vector refAxis() const { return m_frame.refAxis(); }
  const GeRange& rangeU() const { return m_u; }
  const GeRange& rangeV() const { return m_v; }

  GeSurfaceEval<Tag> evaluate(double u, double v) const {
    const Vector r = m_frame.radial(v), a = m_frame.axis();
    GeSurfaceEval<Tag> e;
    e.normal = r * std::cos(u) + a * std::sin(u);
    e.point = m_frame.origin() + e.normal * m_radius;
    e.du = (a * std::cos(u) - r * std::sin(u)) * m_radius;
    e.dv = m_frame.radialDerivative(v) * (m_radius * std::cos(u));
    return e;
  }
  GePoint2d<Tag> paramOf(const Point& p) const {
    const double h = m_frame.heightOf(p), rho = m_frame.radiusOf(p);
    const double u = (h == 0.0 && rho == 0.0) ? kGeTwoPi / 4 : std::atan2(h, rho);
    return GePoint2d<Tag>(m_u.clamp(u), m_v.clampAngle(m_frame.angleOf(p)));
  }

 private:
  double m_radius = 1.0;
  GeAxisFrame<Tag> m_frame;
  GeRange m_u, m_v;
};

template <class Tag>
class GeCylinder {
 public:
  using Point = GePoint3d<Tag>;
  using Vector = GeVector3d<Tag>;

  GeCylinder() : m_v(GeRange::Of(0.0, kGeTwoPi)) {}
  GeCylinder(double radius, const Point& origin, const Vector& axis, const Vector& refAxis,
             const GeRange& height, double startAngle, double endAngle)
      : m_radius(radius),
        m_frame(origin, axis, refAxis),
        m_u(height),
        m_v(GeRange::Of(startAngle, endAngle)) {}

  double radius() const { return m_radius; }
  Point origin() const { return m_frame.origin(); }
  Vector axisOfSymmetry() const { return m_frame.axis(); }
  Vector refAxis() const { return m_frame.refAxis(); }
  const GeRange& height() const { return m_u; }
  const GeRange& angles() const { return m_v; }

  GeSurfaceEval<Tag> evaluate(double u, double v) const {
    GeSurfaceEval<Tag> e;
    e.normal = m_frame.radial(v);
    e.point = m_frame.origin() + m_frame.axis() * u + e.normal * m_radius;
    e.du = m_frame.axis();
    e.dv = m_frame.radialDerivative(v) * m_radius;
    return e;
  }
  GePoint2d<Tag> paramOf(const Point& p) const {
    return GePoint2d<Tag>(m_u.clamp(m_frame.heightOf(p)), m_v.clampAngle(m_frame.angleOf(p)));
  }

 private:
  double m_radius = 1.0;
  GeAxisFrame<Tag> m_frame;
  GeRange m_u, m_v;
};

template <class Tag>
class GeTorus {
 public:
  using Point = GePoint3d<Tag>;
  using Vector = GeVector3d<Tag>;

  GeTorus() : m_u(GeRange::Of(-kGeTwoPi / 2, kGeTwoPi / 2)), m_v(GeRange::Of(0.0, kGeTwoPi)) {}
  GeTorus(double majorRadius, double minorRadius, const Point& center, const Vector& axis,
          const Vector& refAxis, double startU, double endU, double startV, double endV)
      : m_major(majorRadius),
        m_minor(minorRadius),
        m_frame(center, axis, refAxis),
        m_u(GeRange::Of(startU, endU)),
        m_v(GeRange::Of(startV, endV)) {}

  double majorRadius() const { return m_major; }
  double minorRadius() const { return m_minor; }
  Point center() const { return m_frame.origin(); }
  Vector axisOfSymmetry() const { return m_frame.axis(); }
  Vector refAxis() const { return m_frame.refAxis(); }
  const GeRange& rangeU() const { return m_u; }
  const GeRange& rangeV() const { return m_v; }

  GeSurfaceEval<Tag> evaluate(double u, double v) const {
    const Vector r = m_frame.radial(v), a = m_frame.axis();
    GeSurfaceEval<Tag> e;
    e.normal = r * std::cos(u) + a * std::sin(u);
    e.point = m_frame.origin() + r * m_major + e.normal * m_minor;
    e.du = (a * std::cos(u) - r * std::sin(u)) * m_minor;
    e.dv = m_frame.radialDerivative(v) * (m_major + m_minor * std::cos(u));
    return e;
  }
  GePoint2d<Tag> paramOf(const Point& p) const {
    const double v = m_frame.angleOf(p);
    const double h = m_frame.heightOf(p), rho = m_frame.radiusOf(p) - m_major;
    const double u = (h == 0.0 && rho == 0.0) ? 0.0 : std::atan2(h, rho);
    return GePoint2d<Tag>(m_u.clampAngle(u), m_v.clampAngle(v));
  }

 private:
  double m_major = 2.0;
  double m_minor = 1.0;
  GeAxisFrame<Tag> m_frame;
  GeRange m_u, m_v;
};

template <class Tag>
class GeCone {
 public:
  using Point = GePoint3d<Tag>;
  using Vector = GeVector3d<Tag>;

  GeCone() : m_v(GeRange::Of(0.0, kGeTwoPi)) {}
  // The half angle given by its cosine and sine (made unit together; a zero pair keeps 45°).
  GeCone(double cosineAngle, double sineAngle, const Point& baseCenter, double baseRadius, const Vector& axis,
         const Vector& refAxis, const GeRange& height, double startAngle, double endAngle)
      : m_baseRadius(baseRadius),
        m_frame(baseCenter, axis, refAxis),
        m_u(height),
        m_v(GeRange::Of(startAngle, endAngle)) {
    const double length = std::hypot(cosineAngle, sineAngle);
    if (length > 0.0 && std::isfinite(length)) {
      m_cos = cosineAngle / length;
      m_sin = sineAngle / length;
    }
  }

  double baseRadius() const { return m_baseRadius; }
  Point baseCenter() const { return m_frame.origin(); }
  Vector axisOfSymmetry() const { return m_frame.axis(); }
  Vector refAxis() const { return m_frame.refAxis(); }
  double cosineHalfAngle() const { return m_cos; }
  double sineHalfAngle() const { return m_sin; }
  double halfAngle() const { return std::atan2(m_sin, m_cos); }
  const GeRange& height() const { return m_u; }
  const GeRange& angles() const { return m_v; }
  double radiusAt(double u) const { return m_baseRadius + u * m_sin / m_cos; }

  GeSurfaceEval<Tag> evaluate(double u, double v) const {
    const Vector r = m_frame.radial(v), a = m_frame.axis();
    GeSurfaceEval<Tag> e;
    e.point = m_frame.origin() + a * u + r * radiusAt(u);
    e.du = a + r * (m_sin / m_cos);
    e.dv = m_frame.radialDerivative(v) * radiusAt(u);
    e.normal = r * m_cos - a * m_sin;
    return e;
  }
  // The nearest point of the generator through the point's angle (the half-line from the apex).
  GePoint2d<Tag> paramOf(const Point& p) const {
    const double rho = m_frame.radiusOf(p), h = m_frame.heightOf(p);
    // Along the generator from the base circle, its unit direction (sin, cos) in (radius, height).
    const double t = (rho - m_baseRadius) * m_sin + h * m_cos;
    double u = t * m_cos;
    if (m_sin != 0.0) {
      const double apex = -m_baseRadius * m_cos / m_sin;
      u = m_sin > 0.0 ? std::max(u, apex) : std::min(u, apex);
    }
    return GePoint2d<Tag>(m_u.clamp(u), m_v.clampAngle(m_frame.angleOf(p)));
  }

 private:
  double m_baseRadius = 1.0;
  double m_cos = std::sqrt(0.5);
  double m_sin = std::sqrt(0.5);
  GeAxisFrame<Tag> m_frame;
  GeRange m_u, m_v;
};

}  // namespace kvs::standin
