// A 3D point: three doubles x, y, z in this order, with distance, equality within a tolerance,
// displacement by vectors and transformation by a 4x4 matrix.
#pragma once

#include <GeoCore/GeVector3d.h>

namespace kvs::standin {

template <class Tag>
class GePoint3d {
 public:
  using Tol = GeTol<Tag>;
  using Vector = GeVector3d<Tag>;

  constexpr GePoint3d() = default;
  constexpr GePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  static const GePoint3d kOrigin;

  constexpr GePoint3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }
  // Coordinate 0, 1 or 2; any other index is a programming error.
  constexpr double operator[](unsigned i) const { return i == 0 ? x : i == 1 ? y : z; }
  constexpr double& operator[](unsigned i) { return i == 0 ? x : i == 1 ? y : z; }

  constexpr GePoint3d operator+(const Vector& v) const { return {x + v.x, y + v.y, z + v.z}; }
  constexpr GePoint3d operator-(const Vector& v) const { return {x - v.x, y - v.y, z - v.z}; }
  constexpr Vector operator-(const GePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  constexpr GePoint3d& operator+=(const Vector& v) { return *this = *this + v; }
  constexpr GePoint3d& operator-=(const Vector& v) { return *this = *this - v; }
  // Scaling about the origin.
  constexpr GePoint3d operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr GePoint3d& operator*=(double s) { return *this = *this * s; }
  friend constexpr GePoint3d operator*(double s, const GePoint3d& p) { return p * s; }

  // The vector from the origin to this point.
  constexpr Vector asVector() const { return {x, y, z}; }
  double distanceTo(const GePoint3d& p) const { return (*this - p).length(); }
  // The points are at most tol.equalPoint() apart.
  bool isEqualTo(const GePoint3d& p, const Tol& tol = GeContext<Tag>::gTol) const {
    return distanceTo(p) <= tol.equalPoint();
  }
  // Equality within the global tolerance.
  bool operator==(const GePoint3d& p) const { return isEqualTo(p); }

  // The matrix applied to (x, y, z, 1); the result is divided by its fourth coordinate when that is
  // neither 0 nor 1 (a projective matrix).
  GePoint3d& transformBy(const GeMatrix3d<Tag>& m) {
    const GePoint3d p = *this;
    for (unsigned r = 0; r < 3; ++r) (*this)[r] = m(r, 0) * p.x + m(r, 1) * p.y + m(r, 2) * p.z + m(r, 3);
    const double w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
    if (w != 0.0 && w != 1.0) *this = *this * (1.0 / w);
    return *this;
  }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

template <class Tag>
const GePoint3d<Tag> GePoint3d<Tag>::kOrigin{};

static_assert(std::is_standard_layout_v<GePoint3d<KvGeTag>> && std::is_trivially_copyable_v<GePoint3d<KvGeTag>>);
static_assert(sizeof(GePoint3d<KvGeTag>) == 24 && offsetof(GePoint3d<KvGeTag>, x) == 0 &&
              offsetof(GePoint3d<KvGeTag>, y) == 8 && offsetof(GePoint3d<KvGeTag>, z) == 16);
static_assert(std::is_standard_layout_v<GePoint3d<AcGeTag>> && std::is_trivially_copyable_v<GePoint3d<AcGeTag>>);
static_assert(sizeof(GePoint3d<AcGeTag>) == 24 && offsetof(GePoint3d<AcGeTag>, x) == 0 &&
              offsetof(GePoint3d<AcGeTag>, y) == 8 && offsetof(GePoint3d<AcGeTag>, z) == 16);

}  // namespace kvs::standin
