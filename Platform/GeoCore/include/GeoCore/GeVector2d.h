// A 2D vector: two doubles x, y in this order, with arithmetic, length, normalisation and products.
#pragma once

#include <GeoCore/GeTol.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <type_traits>

namespace kvs::standin {

template <class Tag>
class GeVector2d {
 public:
  using Tol = GeTol<Tag>;

  constexpr GeVector2d() = default;
  constexpr GeVector2d(double xx, double yy) : x(xx), y(yy) {}

  static const GeVector2d kIdentity;  // the zero vector
  static const GeVector2d kXAxis;
  static const GeVector2d kYAxis;

  constexpr GeVector2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }
  // Coordinate 0 or 1; any other index is a programming error.
  constexpr double operator[](unsigned i) const { return i == 0 ? x : y; }
  constexpr double& operator[](unsigned i) { return i == 0 ? x : y; }

  constexpr GeVector2d operator+(const GeVector2d& v) const { return {x + v.x, y + v.y}; }
  constexpr GeVector2d operator-(const GeVector2d& v) const { return {x - v.x, y - v.y}; }
  constexpr GeVector2d operator-() const { return {-x, -y}; }
  constexpr GeVector2d operator*(double s) const { return {x * s, y * s}; }
  constexpr GeVector2d operator/(double s) const { return {x / s, y / s}; }
  constexpr GeVector2d& operator+=(const GeVector2d& v) { return *this = *this + v; }
  constexpr GeVector2d& operator-=(const GeVector2d& v) { return *this = *this - v; }
  constexpr GeVector2d& operator*=(double s) { return *this = *this * s; }
  constexpr GeVector2d& operator/=(double s) { return *this = *this / s; }
  constexpr GeVector2d& negate() { return *this = -*this; }
  friend constexpr GeVector2d operator*(double s, const GeVector2d& v) { return v * s; }

  constexpr double dotProduct(const GeVector2d& v) const { return x * v.x + y * v.y; }
  // The z of the 3D cross product: positive when v lies counter-clockwise of this vector.
  constexpr double crossProduct(const GeVector2d& v) const { return x * v.y - y * v.x; }
  constexpr double lengthSqrd() const { return dotProduct(*this); }
  // Without overflow or underflow in the squares.
  double length() const { return std::hypot(x, y); }
  // The angle from the X axis, in [0, 2pi).
  double angle() const {
    const double a = std::atan2(y, x);
    return a < 0.0 ? a + 2.0 * std::numbers::pi : a;
  }
  // The counter-clockwise quarter turn (-y, x).
  constexpr GeVector2d perpVector() const { return {-y, x}; }

  // Scales to length 1. A vector not longer than tol.equalVector() stays as it is.
  GeVector2d& normalize(const Tol& tol = GeContext<Tag>::gTol) {
    const double len = length();
    if (len <= tol.equalVector()) return *this;
    return *this /= len;
  }
  GeVector2d normal(const Tol& tol = GeContext<Tag>::gTol) const { return GeVector2d(*this).normalize(tol); }

  bool isZeroLength(const Tol& tol = GeContext<Tag>::gTol) const { return length() <= tol.equalVector(); }
  // The difference of the two vectors is not longer than tol.equalVector().
  bool isEqualTo(const GeVector2d& v, const Tol& tol = GeContext<Tag>::gTol) const {
    return (*this - v).length() <= tol.equalVector();
  }
  // Equality within the global tolerance.
  bool operator==(const GeVector2d& v) const { return isEqualTo(v); }

  double x = 0.0;
  double y = 0.0;
};

template <class Tag>
const GeVector2d<Tag> GeVector2d<Tag>::kIdentity{};
template <class Tag>
const GeVector2d<Tag> GeVector2d<Tag>::kXAxis{1.0, 0.0};
template <class Tag>
const GeVector2d<Tag> GeVector2d<Tag>::kYAxis{0.0, 1.0};

static_assert(std::is_standard_layout_v<GeVector2d<KvGeTag>> && std::is_trivially_copyable_v<GeVector2d<KvGeTag>>);
static_assert(sizeof(GeVector2d<KvGeTag>) == 16 && offsetof(GeVector2d<KvGeTag>, x) == 0 &&
              offsetof(GeVector2d<KvGeTag>, y) == 8);
static_assert(std::is_standard_layout_v<GeVector2d<AcGeTag>> && std::is_trivially_copyable_v<GeVector2d<AcGeTag>>);
static_assert(sizeof(GeVector2d<AcGeTag>) == 16 && offsetof(GeVector2d<AcGeTag>, x) == 0 &&
              offsetof(GeVector2d<AcGeTag>, y) == 8);

}  // namespace kvs::standin
