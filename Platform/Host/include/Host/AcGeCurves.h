// The host's 2D and 3D curves: the kind numbers, the entity and curve bases, lines, segments, rays,
// circular and elliptical arcs. NURBS curves are in Host/AcGeNurbCurve.h.
//
// Implementation notes:
// - Kind numbers are GeoCore's (shared with the platform's curves); each 2D kind is one below its 3D
//   kind. type() answers the most derived kind; isKindOf also answers the kinds a class derives from.
// - Arc angles run from the reference vector in the arc's sense of travel (counter-clockwise about the
//   normal in 3D; in 2D clockwise when isClockWise()), start below end; an end angle given below the
//   start gets whole turns added (less than one turn above it).
// - Curves are plain C++ objects (new/delete); copy() answers a new curve of the same kind.
#pragma once

#include <GeoCore/GeCurveMath.h>
#include <GeoCore/GeKinds.h>
#include <GeoCore/GeSurfaceKinds.h>
#include <Host/AcBase.h>
#include <Host/AcGe.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGeInterval.h>

#include <cstdint>

namespace AcGe {
namespace kind = kvs::standin::GeKind;
enum EntityId : Adesk::Int32 {
  kEntity2d = kind::kEntity2d,
  kCurve2d = kind::kCurve2d,
  kCircArc2d = kind::kCircArc2d,
  kEllipArc2d = kind::kEllipArc2d,
  kLine2d = kind::kLine2d,
  kLinearEnt2d = kind::kLinearEnt2d,
  kLineSeg2d = kind::kLineSeg2d,
  kRay2d = kind::kRay2d,
  kSplineEnt2d = kind::kSplineEnt2d,
  kNurbCurve2d = kind::kNurbCurve2d,
  kEntity3d = kind::kEntity3d,
  kCurve3d = kind::kCurve3d,
  kPosition3d = kind::kPosition3d,
  kCircArc3d = kind::kCircArc3d,
  kEllipArc3d = kind::kEllipArc3d,
  kLine3d = kind::kLine3d,
  kLinearEnt3d = kind::kLinearEnt3d,
  kLineSeg3d = kind::kLineSeg3d,
  kRay3d = kind::kRay3d,
  kSplineEnt3d = kind::kSplineEnt3d,
  kNurbCurve3d = kind::kNurbCurve3d,
  kExternalCurve3d = kind::kExternalCurve3d,
  kSurface = kind::kSurface,
  kPlane = kind::kPlane,
  kSphere = kind::kSphere,
  kCylinder = kind::kCylinder,
  kTorus = kind::kTorus,
  kCone = kind::kCone,
  kNurbSurface = kind::kNurbSurface,
  kExternalBoundedSurface = kind::kExternalBoundedSurface,
};
}  // namespace AcGe

// ---- Bases -----------------------------------------------------------------------------------------

class KVS_HOST_API AcGeEntity2d {
 public:
  virtual ~AcGeEntity2d();
  virtual AcGe::EntityId type() const = 0;
  virtual bool isKindOf(AcGe::EntityId kind) const;
  // A new curve of the same kind and values; the caller deletes it.
  virtual AcGeEntity2d* copy() const = 0;

 protected:
  AcGeEntity2d() = default;
  AcGeEntity2d(const AcGeEntity2d&) = default;
  AcGeEntity2d& operator=(const AcGeEntity2d&) = default;
};

class KVS_HOST_API AcGeCurve2d : public AcGeEntity2d {
 public:
  bool isKindOf(AcGe::EntityId kind) const override;
  virtual AcGePoint2d evalPoint(double param) const = 0;
  // The end points of a bounded curve; false (point unchanged) for an unbounded one.
  virtual bool hasStartPoint(AcGePoint2d& point) const = 0;
  virtual bool hasEndPoint(AcGePoint2d& point) const = 0;
  // Both ends bounded and coincident within the tolerance.
  virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;
};

class KVS_HOST_API AcGeEntity3d {
 public:
  virtual ~AcGeEntity3d();
  virtual AcGe::EntityId type() const = 0;
  virtual bool isKindOf(AcGe::EntityId kind) const;
  virtual AcGeEntity3d* copy() const = 0;

 protected:
  AcGeEntity3d() = default;
  AcGeEntity3d(const AcGeEntity3d&) = default;
  AcGeEntity3d& operator=(const AcGeEntity3d&) = default;
};

class KVS_HOST_API AcGeCurve3d : public AcGeEntity3d {
 public:
  bool isKindOf(AcGe::EntityId kind) const override;
  virtual AcGePoint3d evalPoint(double param) const = 0;
  virtual bool hasStartPoint(AcGePoint3d& point) const = 0;
  virtual bool hasEndPoint(AcGePoint3d& point) const = 0;
  virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;
  // Carries the curve through the matrix. Arcs take moves, turns, mirrors and uniform scales (their
  // radii scale by the length the reference vector gets).
  virtual AcGeCurve3d& transformBy(const AcGeMatrix3d& transform) = 0;
  // A curve that shrinks to a point within the tolerance's equalPoint: a segment or a line whose ends
  // or direction coincide, an arc of no radius or sweep, a NURBS curve whose control points coincide.
  // degenerateType receives AcGe::kPosition3d then, else the curve's own kind.
  virtual bool isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol = AcGeContext::gTol) const = 0;
  // The distance to the curve's nearest point (GeoCore's arithmetic; the tolerance is not needed by it).
  virtual double distanceTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const = 0;
  // The parameter interval (its tolerance kept): a segment [0, 1], an arc its angles; an unbounded
  // interval for a curve without ends (a line, a ray) or a kind that does not say.
  virtual void getInterval(AcGeInterval& interval) const;
  // Points from fromParam to toParam (both ends included, in that order) no further than approxEps from
  // the curve, with their parameters: a segment or line its two ends, an arc in equal angle steps. At
  // most 100000 steps, so a tiny approxEps cannot run away. eInvalidInput (nothing changed) for approxEps
  // not above 0, a range outside a bounded interval or a non-finite parameter; eNotImplementedYet for a
  // kind that does not sample.
  virtual Acad::ErrorStatus getSamplePoints(double fromParam, double toParam, double approxEps,
                                            AcGePoint3dArray& points, AcGeDoubleArray& params) const;
};

// A point as a geometric entity (kind 5).
class KVS_HOST_API AcGePosition3d : public AcGeEntity3d {
 public:
  AcGePosition3d() = default;
  explicit AcGePosition3d(const AcGePoint3d& point) : m_point(point) {}
  AcGePosition3d& set(const AcGePoint3d& point) {
    m_point = point;
    return *this;
  }
  AcGePoint3d point() const { return m_point; }
  AcGePosition3d& transformBy(const AcGeMatrix3d& transform) {
    m_point.transformBy(transform);
    return *this;
  }

  AcGe::EntityId type() const override { return AcGe::kPosition3d; }
  AcGeEntity3d* copy() const override { return new AcGePosition3d(*this); }

 private:
  AcGePoint3d m_point;
};

// ---- Lines and segments ----------------------------------------------------------------------------

// The infinite line through a point along a direction (point + t·direction).
class KVS_HOST_API AcGeLine2d : public AcGeCurve2d {
 public:
  AcGeLine2d() = default;
  AcGeLine2d(const AcGePoint2d& point, const AcGeVector2d& direction) : m_point(point), m_direction(direction) {}
  AcGeLine2d& set(const AcGePoint2d& point, const AcGeVector2d& direction);
  AcGePoint2d pointOnLine() const { return m_point; }
  AcGeVector2d direction() const { return m_direction; }

  AcGe::EntityId type() const override { return AcGe::kLine2d; }
  bool isKindOf(AcGe::EntityId kind) const override;
  AcGeEntity2d* copy() const override { return new AcGeLine2d(*this); }
  AcGePoint2d evalPoint(double param) const override { return m_point + m_direction * param; }
  bool hasStartPoint(AcGePoint2d&) const override { return false; }
  bool hasEndPoint(AcGePoint2d&) const override { return false; }

 private:
  AcGePoint2d m_point;
  AcGeVector2d m_direction{1.0, 0.0};
};

// The segment between two points (parameter 0 at the start, 1 at the end).
class KVS_HOST_API AcGeLineSeg2d : public AcGeCurve2d {
 public:
  AcGeLineSeg2d() = default;
  AcGeLineSeg2d(const AcGePoint2d& start, const AcGePoint2d& end) : m_start(start), m_end(end) {}
  AcGeLineSeg2d& set(const AcGePoint2d& start, const AcGePoint2d& end);
  AcGePoint2d startPoint() const { return m_start; }
  AcGePoint2d endPoint() const { return m_end; }
  double length() const { return m_start.distanceTo(m_end); }

  AcGe::EntityId type() const override { return AcGe::kLineSeg2d; }
  bool isKindOf(AcGe::EntityId kind) const override;
  AcGeEntity2d* copy() const override { return new AcGeLineSeg2d(*this); }
  AcGePoint2d evalPoint(double param) const override { return m_start + (m_end - m_start) * param; }
  bool hasStartPoint(AcGePoint2d& point) const override;
  bool hasEndPoint(AcGePoint2d& point) const override;

 private:
  AcGePoint2d m_start;
  AcGePoint2d m_end;
};

// The half-line from a point along a direction (point + t·direction, t >= 0); its start is the point.
class KVS_HOST_API AcGeRay2d : public AcGeCurve2d {
 public:
  AcGeRay2d() = default;
  AcGeRay2d(const AcGePoint2d& point, const AcGeVector2d& direction) : m_point(point), m_direction(direction) {}
  AcGeRay2d& set(const AcGePoint2d& point, const AcGeVector2d& direction);
  AcGePoint2d pointOnLine() const { return m_point; }
  AcGeVector2d direction() const { return m_direction; }

  AcGe::EntityId type() const override { return AcGe::kRay2d; }
  bool isKindOf(AcGe::EntityId kind) const override;
  AcGeEntity2d* copy() const override { return new AcGeRay2d(*this); }
  AcGePoint2d evalPoint(double param) const override { return m_point + m_direction * param; }
  bool hasStartPoint(AcGePoint2d& point) const override;
  bool hasEndPoint(AcGePoint2d&) const override { return false; }

 private:
  AcGePoint2d m_point;
  AcGeVector2d m_direction{1.0, 0.0};
};

class KVS_HOST_API AcGeLine3d : public AcGeCurve3d {
 public:
  AcGeLine3d() = default;
  AcGeLine3d(const AcGePoint3d& point, const AcGeVector3d& direction) : m_point(point), m_direction(direction) {}
  AcGeLine3d& set(const AcGePoint3d& point, const AcGeVector3d& direction);
  AcGePoint3d pointOnLine() const { return m_point; }
  AcGeVector3d direction() const { return m_direction; }

  AcGe::EntityId type() const override { return AcGe::kLine3d; }
  bool isKindOf(AcGe::EntityId kind) const override;
  AcGeEntity3d* copy() const override { return new AcGeLine3d(*this); }
  AcGePoint3d evalPoint(double param) const override { return m_point + m_direction * param; }
  bool hasStartPoint(AcGePoint3d&) const override { return false; }
  bool hasEndPoint(AcGePoint3d&) const override { return false; }

  AcGeCurve3d& transformBy(const AcGeMatrix3d& transform) override;
  bool isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol = AcGeContext::gTol) const override;
  double distanceTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getInterval(AcGeInterval& interval) const override;
  Acad::ErrorStatus getSamplePoints(double fromParam, double toParam, double approxEps, AcGePoint3dArray& points,
                                    AcGeDoubleArray& params) const override;
 private:
  AcGePoint3d m_point;
  AcGeVector3d m_direction{1.0, 0.0, 0.0};
};

class KVS_HOST_API AcGeLineSeg3d : public AcGeCurve3d {
 public:
  AcGeLineSeg3d() = default;
  AcGeLineSeg3d(const AcGePoint3d& start, const AcGePoint3d& end) : m_start(start), m_end(end) {}
  AcGeLineSeg3d& set(const AcGePoint3d& start, const AcGePoint3d& end);
  AcGePoint3d startPoint() const { return m_start; }
  AcGePoint3d endPoint() const { return m_end; }
  double length() const { return m_start.distanceTo(m_end); }

  AcGe::EntityId type() const override { return AcGe::kLineSeg3d; }
  bool isKindOf(AcGe::EntityId kind) const override;
  AcGeEntity3d* copy() const override { return new AcGeLineSeg3d(*this); }
  AcGePoint3d evalPoint(double param) const override { return m_start + (m_end - m_start) * param; }
  bool hasStartPoint(AcGePoint3d& point) const override;
  bool hasEndPoint(AcGePoint3d& point) const override;

  AcGeCurve3d& transformBy(const AcGeMatrix3d& transform) override;
  bool isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol = AcGeContext::gTol) const override;
  double distanceTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getInterval(AcGeInterval& interval) const override;
  Acad::ErrorStatus getSamplePoints(double fromParam, double toParam, double approxEps, AcGePoint3dArray& points,
                                    AcGeDoubleArray& params) const override;
 private:
  AcGePoint3d m_start;
  AcGePoint3d m_end;
};

class KVS_HOST_API AcGeRay3d : public AcGeCurve3d {
 public:
  AcGeRay3d() = default;
  AcGeRay3d(const AcGePoint3d& point, const AcGeVector3d& direction) : m_point(point), m_direction(direction) {}
  AcGeRay3d& set(const AcGePoint3d& point, const AcGeVector3d& direction);
  AcGePoint3d pointOnLine() const { return m_point; }
  AcGeVector3d direction() const { return m_direction; }

  AcGe::EntityId type() const override { return AcGe::kRay3d; }
  bool isKindOf(AcGe::EntityId kind) const override;
  AcGeEntity3d* copy() const override { return new AcGeRay3d(*this); }
  AcGePoint3d evalPoint(double param) const override { return m_point + m_direction * param; }
  bool hasStartPoint(AcGePoint3d& point) const override;
  bool hasEndPoint(AcGePoint3d&) const override { return false; }

  AcGeCurve3d& transformBy(const AcGeMatrix3d& transform) override;
  bool isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol = AcGeContext::gTol) const override;
  double distanceTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
 private:
  AcGePoint3d m_point;
  AcGeVector3d m_direction{1.0, 0.0, 0.0};
};

// ---- Arcs ------------------------------------------------------------------------------------------

// A 2D circular arc: centre, radius, unit reference vector (angle 0), angles and sense. A full circle
// runs from 0 to 2π.
class KVS_HOST_API AcGeCircArc2d : public AcGeCurve2d {
 public:
  AcGeCircArc2d() = default;
  AcGeCircArc2d(const AcGePoint2d& center, double radius);
  AcGeCircArc2d(const AcGePoint2d& center, double radius, double startAngle, double endAngle,
                const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false);
  // The arc through three points (see set).
  AcGeCircArc2d(const AcGePoint2d& start, const AcGePoint2d& point, const AcGePoint2d& end);
  // The arc from start to end with a bulge (see set).
  AcGeCircArc2d(const AcGePoint2d& start, const AcGePoint2d& end, double bulge, bool bulgeFlag = true);

  AcGeCircArc2d& set(const AcGePoint2d& center, double radius);
  AcGeCircArc2d& set(const AcGePoint2d& center, double radius, double startAngle, double endAngle,
                     const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false);
  // The arc from start through point to end; collinear points leave the arc unchanged (*this answered).
  AcGeCircArc2d& set(const AcGePoint2d& start, const AcGePoint2d& point, const AcGePoint2d& end);
  // The arc from start to end whose bulge is the tangent of a quarter of its included angle (bulgeFlag
  // true) or whose value is the included angle itself (bulgeFlag false); positive runs counter-clockwise,
  // negative clockwise. Reference vector the X axis. A value of 0 or coincident ends leave the arc
  // unchanged.
  AcGeCircArc2d& set(const AcGePoint2d& start, const AcGePoint2d& end, double bulge, bool bulgeFlag = true);

  AcGePoint2d center() const { return m_center; }
  double radius() const { return m_radius; }
  AcGeVector2d refVec() const { return m_refVec; }
  double startAng() const { return m_startAngle; }
  double endAng() const { return m_endAngle; }
  bool isClockWise() const { return m_clockwise; }
  AcGePoint2d startPoint() const { return evalPoint(m_startAngle); }
  AcGePoint2d endPoint() const { return evalPoint(m_endAngle); }
  void setCenter(const AcGePoint2d& center) { m_center = center; }
  void setRadius(double radius) { m_radius = radius; }
  void setAngles(double startAngle, double endAngle);
  void setRefVec(const AcGeVector2d& refVec) { m_refVec = refVec.normal(); }
  void setClockWise(bool clockwise) { m_clockwise = clockwise; }

  AcGe::EntityId type() const override { return AcGe::kCircArc2d; }
  AcGeEntity2d* copy() const override { return new AcGeCircArc2d(*this); }
  AcGePoint2d evalPoint(double param) const override;
  bool hasStartPoint(AcGePoint2d& point) const override;
  bool hasEndPoint(AcGePoint2d& point) const override;

 private:
  AcGePoint2d m_center;
  double m_radius = 0.0;
  AcGeVector2d m_refVec{1.0, 0.0};
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
  bool m_clockwise = false;
};

// A 2D elliptical arc: centre, unit major and minor axes, radii and parameters (point at t: centre +
// major·cos t·majorAxis + minor·sin t·minorAxis). Clockwise when the minor axis lies clockwise of the
// major axis.
class KVS_HOST_API AcGeEllipArc2d : public AcGeCurve2d {
 public:
  AcGeEllipArc2d() = default;
  AcGeEllipArc2d(const AcGePoint2d& center, const AcGeVector2d& majorAxis, const AcGeVector2d& minorAxis,
                 double majorRadius, double minorRadius, double startAngle = 0.0,
                 double endAngle = kvs::standin::kGeTwoPi);
  AcGeEllipArc2d& set(const AcGePoint2d& center, const AcGeVector2d& majorAxis, const AcGeVector2d& minorAxis,
                      double majorRadius, double minorRadius, double startAngle = 0.0,
                      double endAngle = kvs::standin::kGeTwoPi);

  AcGePoint2d center() const { return m_center; }
  AcGeVector2d majorAxis() const { return m_majorAxis; }
  AcGeVector2d minorAxis() const { return m_minorAxis; }
  double majorRadius() const { return m_majorRadius; }
  double minorRadius() const { return m_minorRadius; }
  double startAng() const { return m_startAngle; }
  double endAng() const { return m_endAngle; }
  bool isClockWise() const { return m_majorAxis.crossProduct(m_minorAxis) < 0.0; }
  void setAngles(double startAngle, double endAngle);

  AcGe::EntityId type() const override { return AcGe::kEllipArc2d; }
  AcGeEntity2d* copy() const override { return new AcGeEllipArc2d(*this); }
  AcGePoint2d evalPoint(double param) const override;
  bool hasStartPoint(AcGePoint2d& point) const override;
  bool hasEndPoint(AcGePoint2d& point) const override;

 private:
  AcGePoint2d m_center;
  AcGeVector2d m_majorAxis{1.0, 0.0};
  AcGeVector2d m_minorAxis{0.0, 1.0};
  double m_majorRadius = 0.0;
  double m_minorRadius = 0.0;
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};

// A 3D circular arc: centre, unit normal, unit reference vector in the arc's plane, radius, angles
// counter-clockwise about the normal.
class KVS_HOST_API AcGeCircArc3d : public AcGeCurve3d {
 public:
  AcGeCircArc3d() = default;
  AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
  AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec, double radius,
                double startAngle, double endAngle);
  AcGeCircArc3d(const AcGePoint3d& start, const AcGePoint3d& point, const AcGePoint3d& end);
  // The full circle; the reference vector is a vector perpendicular to the normal.
  AcGeCircArc3d& set(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
  // A reference vector not perpendicular to the normal is projected into the arc's plane.
  AcGeCircArc3d& set(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                     double radius, double startAngle, double endAngle);
  // The arc from start through point to end; collinear points leave the arc unchanged.
  AcGeCircArc3d& set(const AcGePoint3d& start, const AcGePoint3d& point, const AcGePoint3d& end);

  AcGePoint3d center() const { return m_center; }
  AcGeVector3d normal() const { return m_normal; }
  AcGeVector3d refVec() const { return m_refVec; }
  double radius() const { return m_radius; }
  double startAng() const { return m_startAngle; }
  double endAng() const { return m_endAngle; }
  AcGePoint3d startPoint() const { return evalPoint(m_startAngle); }
  AcGePoint3d endPoint() const { return evalPoint(m_endAngle); }
  void setAngles(double startAngle, double endAngle);

  AcGe::EntityId type() const override { return AcGe::kCircArc3d; }
  AcGeEntity3d* copy() const override { return new AcGeCircArc3d(*this); }
  AcGePoint3d evalPoint(double param) const override;
  bool hasStartPoint(AcGePoint3d& point) const override;
  bool hasEndPoint(AcGePoint3d& point) const override;

  AcGeCurve3d& transformBy(const AcGeMatrix3d& transform) override;
  bool isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol = AcGeContext::gTol) const override;
  double distanceTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getInterval(AcGeInterval& interval) const override;
  Acad::ErrorStatus getSamplePoints(double fromParam, double toParam, double approxEps, AcGePoint3dArray& points,
                                    AcGeDoubleArray& params) const override;
 private:
  AcGePoint3d m_center;
  AcGeVector3d m_normal{0.0, 0.0, 1.0};
  AcGeVector3d m_refVec{1.0, 0.0, 0.0};
  double m_radius = 0.0;
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};

class KVS_HOST_API AcGeEllipArc3d : public AcGeCurve3d {
 public:
  AcGeEllipArc3d() = default;
  AcGeEllipArc3d(const AcGePoint3d& center, const AcGeVector3d& majorAxis, const AcGeVector3d& minorAxis,
                 double majorRadius, double minorRadius, double startAngle = 0.0,
                 double endAngle = kvs::standin::kGeTwoPi);
  AcGeEllipArc3d& set(const AcGePoint3d& center, const AcGeVector3d& majorAxis, const AcGeVector3d& minorAxis,
                      double majorRadius, double minorRadius, double startAngle = 0.0,
                      double endAngle = kvs::standin::kGeTwoPi);

  AcGePoint3d center() const { return m_center; }
  AcGeVector3d majorAxis() const { return m_majorAxis; }
  AcGeVector3d minorAxis() const { return m_minorAxis; }
  AcGeVector3d normal() const { return m_majorAxis.crossProduct(m_minorAxis).normal(); }
  double majorRadius() const { return m_majorRadius; }
  double minorRadius() const { return m_minorRadius; }
  double startAng() const { return m_startAngle; }
  double endAng() const { return m_endAngle; }
  void setAngles(double startAngle, double endAngle);

  AcGe::EntityId type() const override { return AcGe::kEllipArc3d; }
  AcGeEntity3d* copy() const override { return new AcGeEllipArc3d(*this); }
  AcGePoint3d evalPoint(double param) const override;
  bool hasStartPoint(AcGePoint3d& point) const override;
  bool hasEndPoint(AcGePoint3d& point) const override;

  AcGeCurve3d& transformBy(const AcGeMatrix3d& transform) override;
  bool isDegenerate(AcGe::EntityId& degenerateType, const AcGeTol& tol = AcGeContext::gTol) const override;
  double distanceTo(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getInterval(AcGeInterval& interval) const override;
  Acad::ErrorStatus getSamplePoints(double fromParam, double toParam, double approxEps, AcGePoint3dArray& points,
                                    AcGeDoubleArray& params) const override;
 private:
  AcGePoint3d m_center;
  AcGeVector3d m_majorAxis{1.0, 0.0, 0.0};
  AcGeVector3d m_minorAxis{0.0, 1.0, 0.0};
  double m_majorRadius = 0.0;
  double m_minorRadius = 0.0;
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};
