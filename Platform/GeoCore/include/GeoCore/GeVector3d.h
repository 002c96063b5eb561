// A 3D vector: three doubles x, y, z in this order, with arithmetic, length, normalisation, products
// and transformation by a 4x4 matrix.
#pragma once

#include <GeoCore/GeTol.h>

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace kvs::standin {

template <class Tag>
class GeMatrix3d;

template <class Tag>
class GeVector3d {
 public:
  using Tol = GeTol<Tag>;

  constexpr GeVector3d() = default;
  constexpr GeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  static const GeVector3d kIdentity;  // the zero vector
  static const GeVector3d kXAxis;
  static const GeVector3d kYAxis;
  static const GeVector3d kZAxis;

  constexpr GeVector3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }
  // Coordinate 0, 1 or 2; any other index is a programming error.
  constexpr double operator[](unsigned i) const { return i == 0 ? x : i == 1 ? y : z; }
  constexpr double& operator[](unsigned i) { return i == 0 ? x : i == 1 ? y : z; }

  constexpr GeVector3d operator+(const GeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  constexpr GeVector3d operator-(const GeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  constexpr GeVector3d operator-() const { return {-x, -y, -z}; }
  constexpr GeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr GeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
  constexpr GeVector3d& operator+=(const GeVector3d& v) { return *this = *this + v; }
  constexpr GeVector3d& operator-=(const GeVector3d& v) { return *this = *this - v; }
  constexpr GeVector3d& operator*=(double s) { return *this = *this * s; }
  constexpr GeVector3d& operator/=(double s) { return *this = *this / s; }
  constexpr GeVector3d& negate() { return *this = -*this; }
  friend constexpr GeVector3d operator*(double s, const GeVector3d& v) { return v * s; }

  constexpr double dotProduct(const GeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  constexpr GeVector3d crossProduct(const GeVector3d& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  constexpr double lengthSqrd() const { return dotProduct(*this); }
  // Without overflow or underflow in the squares, so a vector above about 1e154 keeps its length.
  double length() const { return std::hypot(x, y, z); }
  // The angle to v in [0, pi]; 0 when either vector is zero.
  double angleTo(const GeVector3d& v) const { return std::atan2(crossProduct(v).length(), dotProduct(v)); }

  // Scales to length 1. A vector not longer than tol.equalVector() stays as it is.
  GeVector3d& normalize(const Tol& tol = GeContext<Tag>::gTol) {
    const double len = length();
    if (len <= tol.equalVector()) return *this;
    return *this /= len;
  }
  GeVector3d normal(const Tol& tol = GeContext<Tag>::gTol) const { return GeVector3d(*this).normalize(tol); }

  // A vector perpendicular to this one, of the same length: the cross product of the coordinate axis
  // least aligned with it (ties prefer Z, then Y) with this vector. A vector in the XY plane gives its
  // quarter turn counter-clockwise, (-y, x, 0).
  GeVector3d perpVector() const {
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (az <= ax && az <= ay) return kZAxis.crossProduct(*this);
    if (ay <= ax) return kYAxis.crossProduct(*this);
    return kXAxis.crossProduct(*this);
  }

  bool isZeroLength(const Tol& tol = GeContext<Tag>::gTol) const { return length() <= tol.equalVector(); }
  // The difference of the two vectors is not longer than tol.equalVector().
  bool isEqualTo(const GeVector3d& v, const Tol& tol = GeContext<Tag>::gTol) const {
    return (*this - v).length() <= tol.equalVector();
  }
  // Both normalised, the cross product is not longer than tol.equalVector(); false for a zero vector.
  bool isParallelTo(const GeVector3d& v, const Tol& tol = GeContext<Tag>::gTol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return normal(tol).crossProduct(v.normal(tol)).length() <= tol.equalVector();
  }
  // Both normalised, the dot product is at most tol.equalVector() in size; false for a zero vector.
  bool isPerpendicularTo(const GeVector3d& v, const Tol& tol = GeContext<Tag>::gTol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return std::fabs(normal(tol).dotProduct(v.normal(tol))) <= tol.equalVector();
  }
  // Equality within the global tolerance.
  bool operator==(const GeVector3d& v) const { return isEqualTo(v); }

  // The linear part of the matrix applied (no translation).
  GeVector3d& transformBy(const GeMatrix3d<Tag>& m) {
    const GeVector3d v = *this;
    for (unsigned r = 0; r < 3; ++r) (*this)[r] = m(r, 0) * v.x + m(r, 1) * v.y + m(r, 2) * v.z;
    return *this;
  }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

template <class Tag>
const GeVector3d<Tag> GeVector3d<Tag>::kIdentity{};
template <class Tag>
const GeVector3d<Tag> GeVector3d<Tag>::kXAxis{1.0, 0.0, 0.0};
template <class Tag>
const GeVector3d<Tag> GeVector3d<Tag>::kYAxis{0.0, 1.0, 0.0};
template <class Tag>
const GeVector3d<Tag> GeVector3d<Tag>::kZAxis{0.0, 0.0, 1.0};

static_assert(std::is_standard_layout_v<GeVector3d<KvGeTag>> && std::is_trivially_copyable_v<GeVector3d<KvGeTag>>);
static_assert(sizeof(GeVector3d<KvGeTag>) == 24 && offsetof(GeVector3d<KvGeTag>, x) == 0 &&
              offsetof(GeVector3d<KvGeTag>, y) == 8 && offsetof(GeVector3d<KvGeTag>, z) == 16);
static_assert(std::is_standard_layout_v<GeVector3d<AcGeTag>> && std::is_trivially_copyable_v<GeVector3d<AcGeTag>>);
static_assert(sizeof(GeVector3d<AcGeTag>) == 24 && offsetof(GeVector3d<AcGeTag>, x) == 0 &&
              offsetof(GeVector3d<AcGeTag>, y) == 8 && offsetof(GeVector3d<AcGeTag>, z) == 16);

}  // namespace kvs::standin
