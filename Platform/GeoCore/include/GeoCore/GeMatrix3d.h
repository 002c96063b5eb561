// A 4x4 matrix of 16 row-major doubles acting on points (x, y, z, 1) and vectors (x, y, z, 0):
// products, inverse, transpose, translation, scaling, rotation and coordinate systems.
#pragma once

#include <GeoCore/GePoint3d.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvs::standin {

template <class Tag>
class GeMatrix3d {
 public:
  using Tol = GeTol<Tag>;
  using Point = GePoint3d<Tag>;
  using Vector = GeVector3d<Tag>;

  // The identity.
  constexpr GeMatrix3d() {
    for (unsigned i = 0; i < 4; ++i) entry[i][i] = 1.0;
  }

  static const GeMatrix3d kIdentity;

  // Row and column 0 to 3; any other index is a programming error.
  constexpr double operator()(unsigned row, unsigned col) const { return entry[row][col]; }
  constexpr double& operator()(unsigned row, unsigned col) { return entry[row][col]; }

  constexpr GeMatrix3d& setToIdentity() { return *this = GeMatrix3d(); }
  bool isIdentity(const Tol& tol = GeContext<Tag>::gTol) const { return isEqualTo(GeMatrix3d(), tol); }
  // No entry differs by more than tol.equalVector().
  bool isEqualTo(const GeMatrix3d& m, const Tol& tol = GeContext<Tag>::gTol) const {
    for (unsigned r = 0; r < 4; ++r)
      for (unsigned c = 0; c < 4; ++c)
        if (!(std::fabs(entry[r][c] - m.entry[r][c]) <= tol.equalVector())) return false;
    return true;
  }
  // Equality within the global tolerance.
  bool operator==(const GeMatrix3d& m) const { return isEqualTo(m); }

  // The product this × m: applied to a point, m acts first.
  constexpr GeMatrix3d operator*(const GeMatrix3d& m) const {
    GeMatrix3d product;
    for (unsigned r = 0; r < 4; ++r)
      for (unsigned c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (unsigned k = 0; k < 4; ++k) sum += entry[r][k] * m.entry[k][c];
        product.entry[r][c] = sum;
      }
    return product;
  }
  constexpr GeMatrix3d& operator*=(const GeMatrix3d& m) { return *this = *this * m; }
  // this := left × this (left acts after this).
  constexpr GeMatrix3d& preMultBy(const GeMatrix3d& left) { return *this = left * *this; }
  // this := this × right (right acts before this).
  constexpr GeMatrix3d& postMultBy(const GeMatrix3d& right) { return *this = *this * right; }

  constexpr GeMatrix3d transpose() const {
    GeMatrix3d t;
    for (unsigned r = 0; r < 4; ++r)
      for (unsigned c = 0; c < 4; ++c) t.entry[r][c] = entry[c][r];
    return t;
  }
  constexpr GeMatrix3d& transposeIt() { return *this = transpose(); }

  double det() const {
    double a[4][4];
    std::copy(&entry[0][0], &entry[0][0] + 16, &a[0][0]);
    double d = 1.0;
    for (unsigned col = 0; col < 4; ++col) {
      const unsigned pivot = pivotRow(a, col);
      if (a[pivot][col] == 0.0) return 0.0;
      if (pivot != col) {
        std::swap(a[pivot], a[col]);
        d = -d;
      }
      d *= a[col][col];
      for (unsigned r = col + 1; r < 4; ++r) {
        const double f = a[r][col] / a[col][col];
        for (unsigned c = col; c < 4; ++c) a[r][c] -= f * a[col][c];
      }
    }
    return d;
  }

  // Gauss-Jordan elimination with partial pivoting. A pivot not larger than tol in size makes the
  // matrix singular: false, and result is left as it was.
  bool inverse(GeMatrix3d& result, double tol) const {
    double a[4][4];
    std::copy(&entry[0][0], &entry[0][0] + 16, &a[0][0]);
    GeMatrix3d inv;
    for (unsigned col = 0; col < 4; ++col) {
      const unsigned pivot = pivotRow(a, col);
      if (!(std::fabs(a[pivot][col]) > tol)) return false;
      std::swap(a[pivot], a[col]);
      std::swap(inv.entry[pivot], inv.entry[col]);
      const double scale = 1.0 / a[col][col];
      for (unsigned c = 0; c < 4; ++c) {
        a[col][c] *= scale;
        inv.entry[col][c] *= scale;
      }
      for (unsigned r = 0; r < 4; ++r) {
        if (r == col || a[r][col] == 0.0) continue;
        const double f = a[r][col];
        for (unsigned c = 0; c < 4; ++c) {
          a[r][c] -= f * a[col][c];
          inv.entry[r][c] -= f * inv.entry[col][c];
        }
      }
    }
    result = inv;
    return true;
  }
  // The inverse with the pivot tolerance tol.equalPoint(); a singular matrix answers a copy of itself.
  GeMatrix3d inverse(const Tol& tol = GeContext<Tag>::gTol) const {
    GeMatrix3d result = *this;
    inverse(result, tol.equalPoint());
    return result;
  }
  // Inverts in place; a singular matrix stays as it is.
  GeMatrix3d& invert(const Tol& tol = GeContext<Tag>::gTol) { return *this = inverse(tol); }
  bool isSingular(const Tol& tol = GeContext<Tag>::gTol) const {
    GeMatrix3d unused;
    return !inverse(unused, tol.equalPoint());
  }

  // The last row is (0, 0, 0, 1) and the columns of the linear part are mutually perpendicular, of one
  // length that is not zero (a rotation, reflection and uniform scale, with any translation).
  bool isUniScaledOrtho(const Tol& tol = GeContext<Tag>::gTol) const {
    for (unsigned c = 0; c < 4; ++c)
      if (std::fabs(entry[3][c] - (c == 3 ? 1.0 : 0.0)) > tol.equalVector()) return false;
    const Vector cols[3] = {column(0), column(1), column(2)};
    const double len = cols[0].length();
    if (len <= tol.equalVector()) return false;
    for (unsigned i = 0; i < 3; ++i) {
      if (std::fabs(cols[i].length() - len) > tol.equalVector() * len) return false;
      const Vector& next = cols[(i + 1) % 3];
      if (std::fabs(cols[i].dotProduct(next)) > tol.equalVector() * len * len) return false;
    }
    return true;
  }

  // ---- Construction ----
  GeMatrix3d& setToTranslation(const Vector& v) {
    setToIdentity();
    for (unsigned r = 0; r < 3; ++r) entry[r][3] = v[r];
    return *this;
  }
  static GeMatrix3d translation(const Vector& v) { return GeMatrix3d().setToTranslation(v); }
  // The translation part (column 3).
  Vector translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }

  // Uniform scaling by s about center.
  GeMatrix3d& setToScaling(double s, const Point& center = Point::kOrigin) {
    setToIdentity();
    for (unsigned r = 0; r < 3; ++r) {
      entry[r][r] = s;
      entry[r][3] = center[r] * (1.0 - s);
    }
    return *this;
  }
  static GeMatrix3d scaling(double s, const Point& center = Point::kOrigin) {
    return GeMatrix3d().setToScaling(s, center);
  }

  // Rotation by angle (radians, counter-clockwise looking against axis) about the line through center
  // along axis. A zero axis gives the identity.
  GeMatrix3d& setToRotation(double angle, const Vector& axis, const Point& center = Point::kOrigin) {
    setToIdentity();
    if (axis.isZeroLength()) return *this;
    const Vector u = axis.normal();
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double k[3][3] = {{t * u.x * u.x + c, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y},
                            {t * u.x * u.y + s * u.z, t * u.y * u.y + c, t * u.y * u.z - s * u.x},
                            {t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x, t * u.z * u.z + c}};
    for (unsigned r = 0; r < 3; ++r) {
      double shift = center[r];
      for (unsigned col = 0; col < 3; ++col) {
        entry[r][col] = k[r][col];
        shift -= k[r][col] * center[col];
      }
      entry[r][3] = shift;
    }
    return *this;
  }
  static GeMatrix3d rotation(double angle, const Vector& axis, const Point& center = Point::kOrigin) {
    return GeMatrix3d().setToRotation(angle, axis, center);
  }

  // The matrix that takes the world's origin and axes to origin, xAxis, yAxis and zAxis (the axes are
  // its columns 0 to 2, the origin its column 3).
  GeMatrix3d& setCoordSystem(const Point& origin, const Vector& xAxis, const Vector& yAxis, const Vector& zAxis) {
    setToIdentity();
    for (unsigned r = 0; r < 3; ++r) {
      entry[r][0] = xAxis[r];
      entry[r][1] = yAxis[r];
      entry[r][2] = zAxis[r];
      entry[r][3] = origin[r];
    }
    return *this;
  }
  // The plane-to-world matrix of a normal: the plane's x and y axes by the arbitrary-axis rule (x is
  // (0,1,0) × n when |n.x| and |n.y| are both below 1/64, else (0,0,1) × n, made unit; y = n × x) and the
  // unit normal as z, at the origin. A zero or non-finite normal gives the identity.
  static GeMatrix3d planeToWorld(const Vector& normal) {
    const double length = normal.length();
    if (!(length > 0.0) || !std::isfinite(length)) return GeMatrix3d();
    const Vector n = normal / length;
    const bool nearZ = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64;
    Vector xAxis = (nearZ ? Vector(0, 1, 0) : Vector(0, 0, 1)).crossProduct(n);
    xAxis = xAxis / xAxis.length();
    return GeMatrix3d().setCoordSystem(Point::kOrigin, xAxis, n.crossProduct(xAxis), n);
  }
  void getCoordSystem(Point& origin, Vector& xAxis, Vector& yAxis, Vector& zAxis) const {
    xAxis = column(0);
    yAxis = column(1);
    zAxis = column(2);
    origin = Point(entry[0][3], entry[1][3], entry[2][3]);
  }

  double entry[4][4] = {};

 private:
  Vector column(unsigned c) const { return {entry[0][c], entry[1][c], entry[2][c]}; }

  // The row at or below col with the largest entry in column col.
  static unsigned pivotRow(const double (&a)[4][4], unsigned col) {
    unsigned best = col;
    for (unsigned r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[best][col])) best = r;
    return best;
  }
};

template <class Tag>
const GeMatrix3d<Tag> GeMatrix3d<Tag>::kIdentity{};

template <class Tag>
GePoint3d<Tag> operator*(const GeMatrix3d<Tag>& m, const GePoint3d<Tag>& p) {
  return GePoint3d<Tag>(p).transformBy(m);
}
template <class Tag>
GeVector3d<Tag> operator*(const GeMatrix3d<Tag>& m, const GeVector3d<Tag>& v) {
  return GeVector3d<Tag>(v).transformBy(m);
}

static_assert(std::is_standard_layout_v<GeMatrix3d<KvGeTag>> && std::is_trivially_copyable_v<GeMatrix3d<KvGeTag>>);
static_assert(sizeof(GeMatrix3d<KvGeTag>) == 128 && offsetof(GeMatrix3d<KvGeTag>, entry) == 0);
static_assert(std::is_standard_layout_v<GeMatrix3d<AcGeTag>> && std::is_trivially_copyable_v<GeMatrix3d<AcGeTag>>);
static_assert(sizeof(GeMatrix3d<AcGeTag>) == 128 && offsetof(GeMatrix3d<AcGeTag>, entry) == 0);

}  // namespace kvs::standin
