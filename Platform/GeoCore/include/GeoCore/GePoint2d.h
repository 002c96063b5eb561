// A 2D point: two doubles x, y in this order, with distance, equality within a tolerance and
// displacement by vectors.
#pragma once

#include <GeoCore/GeVector2d.h>

namespace kvs::standin {

template <class Tag>
class GePoint2d {
 public:
  using Tol = GeTol<Tag>;
  using Vector = GeVector2d<Tag>;

  constexpr GePoint2d() = default;
  constexpr GePoint2d(double xx, double yy) : x(xx), y(yy) {}

  static const GePoint2d kOrigin;

  constexpr GePoint2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }
  // Coordinate 0 or 1; any other index is a programming error.
  constexpr double operator[](unsigned i) const { return i == 0 ? x : y; }
  constexpr double& operator[](unsigned i) { return i == 0 ? x : y; }

  constexpr GePoint2d operator+(const Vector& v) const { return {x + v.x, y + v.y}; }
  constexpr GePoint2d operator-(const Vector& v) const { return {x - v.x, y - v.y}; }
  constexpr Vector operator-(const GePoint2d& p) const { return {x - p.x, y - p.y}; }
  constexpr GePoint2d& operator+=(const Vector& v) { return *this = *this + v; }
  constexpr GePoint2d& operator-=(const Vector& v) { return *this = *this - v; }
  // Scaling about the origin.
  constexpr GePoint2d operator*(double s) const { return {x * s, y * s}; }
  constexpr GePoint2d& operator*=(double s) { return *this = *this * s; }
  friend constexpr GePoint2d operator*(double s, const GePoint2d& p) { return p * s; }

  // The vector from the origin to this point.
  constexpr Vector asVector() const { return {x, y}; }
  double distanceTo(const GePoint2d& p) const { return (*this - p).length(); }
  // The points are at most tol.equalPoint() apart.
  bool isEqualTo(const GePoint2d& p, const Tol& tol = GeContext<Tag>::gTol) const {
    return distanceTo(p) <= tol.equalPoint();
  }
  // Equality within the global tolerance.
  bool operator==(const GePoint2d& p) const { return isEqualTo(p); }

  double x = 0.0;
  double y = 0.0;
};

template <class Tag>
const GePoint2d<Tag> GePoint2d<Tag>::kOrigin{};

static_assert(std::is_standard_layout_v<GePoint2d<KvGeTag>> && std::is_trivially_copyable_v<GePoint2d<KvGeTag>>);
static_assert(sizeof(GePoint2d<KvGeTag>) == 16 && offsetof(GePoint2d<KvGeTag>, x) == 0 &&
              offsetof(GePoint2d<KvGeTag>, y) == 8);
static_assert(std::is_standard_layout_v<GePoint2d<AcGeTag>> && std::is_trivially_copyable_v<GePoint2d<AcGeTag>>);
static_assert(sizeof(GePoint2d<AcGeTag>) == 16 && offsetof(GePoint2d<AcGeTag>, x) == 0 &&
              offsetof(GePoint2d<AcGeTag>, y) == 8);

}  // namespace kvs::standin
