// An unbounded plane: its origin, a unit normal and two unit axes in it (x, then y = normal × x), with
// projection, coplanarity and transformation. Host and KvGeL give it its AcGe and KvGe names.
#pragma once

#include <GeoCore/GeMatrix3d.h>

#include <cmath>

namespace kvs::standin {

template <class Tag>
class GePlane {
 public:
  using Tol = GeTol<Tag>;
  using Point = GePoint3d<Tag>;
  using Vector = GeVector3d<Tag>;
  using Matrix = GeMatrix3d<Tag>;

  // The XY plane through the origin.
  GePlane() = default;
  // A zero or non-finite normal keeps the z axis. The x axis is chosen perpendicular to the normal.
  GePlane(const Point& origin, const Vector& normal) { set(origin, normal); }
  // The plane through origin spanned by the two axes: x is the first made unit, the normal is
  // x × second, y completes them. Axes that span no plane (zero, parallel, not finite) keep the XY
  // axes; the origin is taken in every case.
  GePlane(const Point& origin, const Vector& xAxis, const Vector& yAxis) { set(origin, xAxis, yAxis); }

  static const GePlane kXYPlane;

  GePlane& set(const Point& origin, const Vector& normal) {
    m_origin = origin;
    const double length = normal.length();
    if (length > 0.0 && std::isfinite(length)) {
      m_normal = normal / length;
      m_xAxis = m_normal.perpVector();
      m_xAxis = m_xAxis / m_xAxis.length();
    } else {
      m_normal = Vector::kZAxis;
      m_xAxis = Vector::kXAxis;
    }
    return *this;
  }
  GePlane& set(const Point& origin, const Vector& xAxis, const Vector& yAxis) {
    m_origin = origin;
    const Vector normal = xAxis.crossProduct(yAxis);
    const double normalLength = normal.length(), xLength = xAxis.length();
    if (normalLength > 0.0 && std::isfinite(normalLength) && xLength > 0.0 && std::isfinite(xLength)) {
      m_normal = normal / normalLength;
      m_xAxis = xAxis / xLength;
    } else {
      m_normal = Vector::kZAxis;
      m_xAxis = Vector::kXAxis;
    }
    return *this;
  }

  Point pointOnPlane() const { return m_origin; }
  Vector normal() const { return m_normal; }
  // The origin and the plane's two unit axes.
  void getCoordSystem(Point& origin, Vector& xAxis, Vector& yAxis) const {
    origin = m_origin;
    xAxis = m_xAxis;
    yAxis = m_normal.crossProduct(m_xAxis);
  }

  // The signed distance of the point from the plane along its normal.
  double signedDistanceTo(const Point& point) const { return (point - m_origin).dotProduct(m_normal); }
  double distanceTo(const Point& point) const { return std::fabs(signedDistanceTo(point)); }
  // The foot of the perpendicular from the point: its closest point and its orthogonal projection.
  Point closestPointTo(const Point& point) const { return point - m_normal * signedDistanceTo(point); }
  Point orthoProject(const Point& point) const { return closestPointTo(point); }
  bool isOn(const Point& point, const Tol& tol = GeContext<Tag>::gTol) const {
    return distanceTo(point) <= tol.equalPoint();
  }

  // The same unbounded plane whatever origin each holds: the normals parallel (either sense) within
  // tol.equalVector(), and the other's origin within tol.equalPoint() of this plane.
  bool isCoplanarTo(const GePlane& other, const Tol& tol = GeContext<Tag>::gTol) const {
    return m_normal.isParallelTo(other.m_normal, tol) && isOn(other.m_origin, tol);
  }

  // Moves the origin and both axes by the matrix. A matrix that flattens the plane (a moved axis of
  // zero length, or both parallel, within the global tolerance) leaves it unchanged.
  GePlane& transformBy(const Matrix& m) {
    Point origin;
    Vector xAxis, yAxis;
    getCoordSystem(origin, xAxis, yAxis);
    origin.transformBy(m);
    xAxis.transformBy(m);
    yAxis.transformBy(m);
    const bool spans = !xAxis.isZeroLength() && !yAxis.isZeroLength() && !xAxis.isParallelTo(yAxis);
    if (spans && std::isfinite(xAxis.crossProduct(yAxis).length()) && std::isfinite(origin.asVector().length()))
      set(origin, xAxis, yAxis);
    return *this;
  }

 private:
  Point m_origin;
  Vector m_normal = Vector::kZAxis;
  Vector m_xAxis = Vector::kXAxis;
};

template <class Tag>
const GePlane<Tag> GePlane<Tag>::kXYPlane{};

}  // namespace kvs::standin
