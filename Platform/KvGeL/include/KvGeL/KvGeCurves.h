// The platform's 3D curves: the curve base with its run-time kind, parameter interval and evaluation,
// and the line, ray, segment, circular arc, elliptical arc and NURBS curve.
#pragma once

#include <GeoCore/GeKinds.h>
#include <GeoCore/GeNurbCurve.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>

#include <cstdint>
#include <vector>

// The kind numbers of the curves (shared with the host's geometry library). type() answers the most
// derived kind; isKindOf also answers the kinds the curve derives from.
namespace KvGe {
namespace kind = kvs::standin::GeKind;
enum EntityId : std::int32_t {
  kEntity3d = kind::kEntity3d,
  kCurve3d = kind::kCurve3d,
  kCircArc3d = kind::kCircArc3d,
  kEllipArc3d = kind::kEllipArc3d,
  kLine3d = kind::kLine3d,
  kLinearEnt3d = kind::kLinearEnt3d,
  kLineSeg3d = kind::kLineSeg3d,
  kRay3d = kind::kRay3d,
  kSplineEnt3d = kind::kSplineEnt3d,
  kNurbCurve3d = kind::kNurbCurve3d,
  kCompositeCrv3d = kind::kCompositeCrv3d,
  kPline3d = 1001,  // the platform's own 3D polyline (kvsPline3d of KvTyp)
};
}  // namespace KvGe

// A parameter range with its tolerance (1e-12 unless given); an unbounded side stands for an infinite
// curve end. set() and the curves' getInterval keep the tolerance.
class KVS_KVGEL_API KvGeInterval {
 public:
  KvGeInterval() = default;
  // An empty interval that carries the tolerance; a curve's getInterval fills it.
  explicit KvGeInterval(double tol) : m_tol(tol) {}
  KvGeInterval(double lower, double upper, double tol = 1e-12)
      : m_lower(lower), m_upper(upper), m_tol(tol), m_boundedBelow(true), m_boundedAbove(true) {}

  double tolerance() const { return m_tol; }
  void setTolerance(double tol) { m_tol = tol; }
  void set(double lower, double upper);
  // An interval unbounded on both sides.
  void setUnbounded();
  void setUnboundedAbove(double lower);
  double lowerBound() const { return m_lower; }
  double upperBound() const { return m_upper; }
  bool isBoundedBelow() const { return m_boundedBelow; }
  bool isBoundedAbove() const { return m_boundedAbove; }
  double length() const { return m_upper - m_lower; }
  // True when the value lies in the interval, the tolerance outside each bounded end still counting.
  bool contains(double value) const { return contains(value, m_tol); }
  bool contains(double value, double tol) const;

 private:
  double m_lower = 0.0;
  double m_upper = 0.0;
  double m_tol = 1e-12;
  bool m_boundedBelow = false;
  bool m_boundedAbove = false;
};

// The base of every platform curve. A curve is a map from its parameter interval into space; the
// operations below work for every kind from evalPoint and the interval.
class KVS_KVGEL_API KvGeCurve3d {
 public:
  virtual ~KvGeCurve3d();

  virtual std::int32_t type() const = 0;
  virtual bool isKindOf(std::int32_t kind) const;
  // A new copy of the same kind; the caller deletes it.
  virtual KvGeCurve3d* copy() const = 0;
  virtual KvGeCurve3d& transformBy(const KvGeMatrix3d& matrix) = 0;
  virtual void getInterval(KvGeInterval& interval) const = 0;
  virtual KvGePoint3d evalPoint(double param) const = 0;
  // The first derivative at a parameter (a finite difference where a kind has no closed form).
  virtual KvGeVector3d evalDeriv(double param) const;
  // The start and end points of a curve whose interval is bounded at that side.
  bool hasStartPoint(KvGePoint3d& point) const;
  bool hasEndPoint(KvGePoint3d& point) const;
  // True when both ends are bounded and their points coincide within the tolerance.
  virtual bool isClosed(const KvGeTol& tol = KvGeContext::gTol) const;
  // The axis-aligned box of a bounded curve; invalid for an unbounded one.
  virtual kvsBoundBlock boundBlock() const;
  // The same kind and the same defining values within the tolerance.
  virtual bool isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol = KvGeContext::gTol) const = 0;
  // Points at n+1 equal parameter steps over the interval (none for an unbounded curve).
  void samplePoints(int n, std::vector<KvGePoint3d>& points) const;

  // ---- Lengths, parameters and splitting -------------------------------------------------------
  // The arc length between two parameters (either order; clamped to a bounded interval), within tol
  // relative to the length. Closed forms for segments and circular arcs, numeric integration of the
  // first derivative otherwise. 0 for a NaN parameter.
  virtual double length(double fromParam, double toParam, double tol = kLengthTol) const;
  // The length of the whole curve; 0 for an unbounded one.
  double length() const;
  // The parameter at an arc length from the datum parameter, forward (posParamDir) or backward; a
  // length beyond the curve's end (or a negative one) gives that end's parameter.
  virtual double paramAtLength(double datumParam, double length, bool posParamDir = true,
                               double tol = kLengthTol) const;
  // The parameter of the curve point nearest to the point (within the interval of a bounded curve).
  virtual double paramOf(const KvGePoint3d& point, const KvGeTol& tol = KvGeContext::gTol) const;
  // Splits the curve at a parameter into two new curves of the same kind, which the caller deletes.
  // At or beyond the interval's upper end (within its tolerance) piece1 is a copy of the whole curve
  // and piece2 null; at or below the lower end piece1 is null and piece2 the whole copy. Both null for
  // a kind that cannot be split (line, ray, polyline) and for a NaN parameter.
  virtual void getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const;

  static constexpr double kLengthTol = 1e-10;

 protected:
  KvGeCurve3d() = default;
  KvGeCurve3d(const KvGeCurve3d&) = default;
  KvGeCurve3d& operator=(const KvGeCurve3d&) = default;
  // The end cases of getSplitCurves: true (and the pieces set) when the parameter is NaN or lies at or
  // beyond an end of a bounded interval, or the interval is unbounded at that side.
  bool SplitAtEnd(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const;
};

// The infinite line through a point along a direction (parameter t: point + t·direction).
class KVS_KVGEL_API KvGeLine3d : public KvGeCurve3d {
 public:
  KvGeLine3d() = default;
  KvGeLine3d(const KvGePoint3d& point, const KvGeVector3d& direction)
      : m_point(point), m_direction(direction) {}
  KvGeLine3d& set(const KvGePoint3d& point, const KvGeVector3d& direction);
  const KvGePoint3d& pointOnLine() const { return m_point; }
  const KvGeVector3d& direction() const { return m_direction; }

  std::int32_t type() const override { return KvGe::kLine3d; }
  bool isKindOf(std::int32_t kind) const override;
  KvGeCurve3d* copy() const override { return new KvGeLine3d(*this); }
  KvGeCurve3d& transformBy(const KvGeMatrix3d& matrix) override;
  void getInterval(KvGeInterval& interval) const override;
  KvGePoint3d evalPoint(double param) const override { return m_point + m_direction * param; }
  KvGeVector3d evalDeriv(double) const override { return m_direction; }
  bool isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol = KvGeContext::gTol) const override;

 protected:
  KvGePoint3d m_point;
  KvGeVector3d m_direction{1.0, 0.0, 0.0};
};

// The ray from a start point along a direction (parameter from 0 upward).
class KVS_KVGEL_API KvGeRay3d : public KvGeLine3d {
 public:
  KvGeRay3d() = default;
  KvGeRay3d(const KvGePoint3d& start, const KvGeVector3d& direction) : KvGeLine3d(start, direction) {}
  std::int32_t type() const override { return KvGe::kRay3d; }
  KvGeCurve3d* copy() const override { return new KvGeRay3d(*this); }
  void getInterval(KvGeInterval& interval) const override;
  bool isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol = KvGeContext::gTol) const override;
};

// The segment between two points (parameter 0 at the start, 1 at the end).
class KVS_KVGEL_API KvGeLineSeg3d : public KvGeCurve3d {
 public:
  KvGeLineSeg3d() = default;
  KvGeLineSeg3d(const KvGePoint3d& start, const KvGePoint3d& end) : m_start(start), m_end(end) {}
  KvGeLineSeg3d& set(const KvGePoint3d& start, const KvGePoint3d& end);
  const KvGePoint3d& startPoint() const { return m_start; }
  const KvGePoint3d& endPoint() const { return m_end; }
  KvGeVector3d direction() const { return m_end - m_start; }
  using KvGeCurve3d::length;
  double length() const { return m_start.distanceTo(m_end); }

  std::int32_t type() const override { return KvGe::kLineSeg3d; }
  bool isKindOf(std::int32_t kind) const override;
  KvGeCurve3d* copy() const override { return new KvGeLineSeg3d(*this); }
  KvGeCurve3d& transformBy(const KvGeMatrix3d& matrix) override;
  void getInterval(KvGeInterval& interval) const override { interval.set(0.0, 1.0); }
  KvGePoint3d evalPoint(double param) const override { return m_start + (m_end - m_start) * param; }
  KvGeVector3d evalDeriv(double) const override { return m_end - m_start; }
  kvsBoundBlock boundBlock() const override { return kvsBoundBlock(m_start, m_end); }
  bool isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol = KvGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = kLengthTol) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = kLengthTol) const override;
  // Two segments, each with its own parameter 0 to 1.
  void getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const override;

 private:
  KvGePoint3d m_start;
  KvGePoint3d m_end;
};

// A circular arc: centre, unit normal, unit reference vector (angle 0) and radius; the angles run
// counter-clockwise about the normal from the reference vector, start below end. A full circle runs
// from 0 to 2π.
class KVS_KVGEL_API KvGeCircArc3d : public KvGeCurve3d {
 public:
  KvGeCircArc3d() = default;
  // The full circle.
  KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, double radius);
  KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, const KvGeVector3d& refVec,
                double radius, double startAngle, double endAngle);
  // The full circle; the reference vector is a vector perpendicular to the normal.
  KvGeCircArc3d& set(const KvGePoint3d& center, const KvGeVector3d& normal, double radius);
  // The arc; a reference vector not perpendicular to the normal is projected into the arc's plane, and
  // an end angle below the start angle gets 2π added.
  KvGeCircArc3d& set(const KvGePoint3d& center, const KvGeVector3d& normal, const KvGeVector3d& refVec,
                     double radius, double startAngle, double endAngle);
  // The arc through three points; false (and the arc unchanged) when they are collinear.
  bool set(const KvGePoint3d& start, const KvGePoint3d& middle, const KvGePoint3d& end);
  // The arc as a reader of filed arcs takes it, with the reader's fixed tolerance: false (the arc
  // unchanged) when the normal or the reference vector is shorter than tol or not finite; both kept
  // exactly as given when they are unit and perpendicular within tol (so that the arc writes back the
  // values read); otherwise, as set above, the normal's direction and the reference vector's part in
  // the plane, built unit and perpendicular within tol so that the next read keeps them (a vector
  // longer than the largest double keeps its direction).
  bool setFiled(const KvGePoint3d& center, const KvGeVector3d& normal, const KvGeVector3d& refVec,
                double radius, double startAngle, double endAngle, double tol);

  const KvGePoint3d& center() const { return m_center; }
  const KvGeVector3d& normal() const { return m_normal; }
  const KvGeVector3d& refVec() const { return m_refVec; }
  double radius() const { return m_radius; }
  double startAng() const { return m_startAngle; }
  double endAng() const { return m_endAngle; }
  KvGePoint3d startPoint() const { return evalPoint(m_startAngle); }
  KvGePoint3d endPoint() const { return evalPoint(m_endAngle); }
  void setAngles(double startAngle, double endAngle);
  void setRadius(double radius) { m_radius = radius; }

  std::int32_t type() const override { return KvGe::kCircArc3d; }
  KvGeCurve3d* copy() const override { return new KvGeCircArc3d(*this); }
  KvGeCurve3d& transformBy(const KvGeMatrix3d& matrix) override;
  void getInterval(KvGeInterval& interval) const override { interval.set(m_startAngle, m_endAngle); }
  KvGePoint3d evalPoint(double param) const override;
  KvGeVector3d evalDeriv(double param) const override;
  // True when the sweep misses a full turn by no more than the tolerance (measured along the arc).
  bool isClosed(const KvGeTol& tol = KvGeContext::gTol) const override;
  kvsBoundBlock boundBlock() const override;
  bool isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol = KvGeContext::gTol) const override;
  using KvGeCurve3d::length;
  double length(double fromParam, double toParam, double tol = kLengthTol) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = kLengthTol) const override;
  // Two arcs on the same circle, keeping the angles (start to param, param to end).
  void getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const override;

 private:
  KvGePoint3d m_center;
  KvGeVector3d m_normal{0.0, 0.0, 1.0};
  KvGeVector3d m_refVec{1.0, 0.0, 0.0};
  double m_radius = 0.0;
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};

// An elliptical arc: centre, unit major and minor axes, the two radii and the parameters (point at t:
// centre + major·cos t·majorAxis + minor·sin t·minorAxis), start below end.
class KVS_KVGEL_API KvGeEllipArc3d : public KvGeCurve3d {
 public:
  KvGeEllipArc3d() = default;
  // The elliptical arc that is the circular arc (equal radii, major axis its reference vector).
  explicit KvGeEllipArc3d(const KvGeCircArc3d& arc);
  KvGeEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis, const KvGeVector3d& minorAxis,
                 double majorRadius, double minorRadius, double startAngle, double endAngle);
  KvGeEllipArc3d& set(const KvGePoint3d& center, const KvGeVector3d& majorAxis, const KvGeVector3d& minorAxis,
                      double majorRadius, double minorRadius, double startAngle, double endAngle);

  const KvGePoint3d& center() const { return m_center; }
  const KvGeVector3d& majorAxis() const { return m_majorAxis; }
  const KvGeVector3d& minorAxis() const { return m_minorAxis; }
  KvGeVector3d normal() const { return m_majorAxis.crossProduct(m_minorAxis).normal(); }
  double majorRadius() const { return m_majorRadius; }
  double minorRadius() const { return m_minorRadius; }
  double startAng() const { return m_startAngle; }
  double endAng() const { return m_endAngle; }
  void setAngles(double startAngle, double endAngle);

  std::int32_t type() const override { return KvGe::kEllipArc3d; }
  KvGeCurve3d* copy() const override { return new KvGeEllipArc3d(*this); }
  KvGeCurve3d& transformBy(const KvGeMatrix3d& matrix) override;
  void getInterval(KvGeInterval& interval) const override { interval.set(m_startAngle, m_endAngle); }
  KvGePoint3d evalPoint(double param) const override;
  KvGeVector3d evalDeriv(double param) const override;
  bool isClosed(const KvGeTol& tol = KvGeContext::gTol) const override;
  kvsBoundBlock boundBlock() const override;
  bool isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol = KvGeContext::gTol) const override;
  // Two elliptical arcs on the same ellipse, keeping the parameters.
  void getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const override;

 private:
  KvGePoint3d m_center;
  KvGeVector3d m_majorAxis{1.0, 0.0, 0.0};
  KvGeVector3d m_minorAxis{0.0, 1.0, 0.0};
  double m_majorRadius = 0.0;
  double m_minorRadius = 0.0;
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};

// A NURBS curve over GeoCore's NURBS curve: degree, control points, knots with their tolerance (1e-9
// by default), weights (empty when not rational), the periodic flag and optional fit data (fit points,
// fit tolerance and end tangents). Knot vectors "not clamped" build a curve as GeoCore/GeNurbs.h says.
// Evaluation is de Boor's over the interval. Setting fit data on a curve of degree 1 or more computes its
// control data from them (the interpolating spline of that degree through the fit points); a curve held by
// fit data alone (degree 0, or fit points that fit no curve) runs through its fit points as chords,
// parameter i at fit point i.
class KVS_KVGEL_API KvGeNurbCurve3d : public KvGeCurve3d {
 public:
  using Value = kvs::standin::GeNurbCurve<kvs::standin::KvGeTag, 3>;

  KvGeNurbCurve3d() = default;
  // A non-rational curve (weights empty) or a rational one (one weight per control point).
  KvGeNurbCurve3d(int degree, const std::vector<double>& knots, const std::vector<KvGePoint3d>& controlPoints,
                  const std::vector<double>& weights = {}, bool periodic = false);
  void set(int degree, const std::vector<double>& knots, const std::vector<KvGePoint3d>& controlPoints,
           const std::vector<double>& weights = {}, bool periodic = false);

  int degree() const { return m_curve.degree(); }
  bool isRational() const { return m_curve.isRational(); }
  bool isPeriodic() const { return m_curve.isPeriodic(); }
  int numControlPoints() const { return static_cast<int>(m_curve.controlPoints().size()); }
  int numKnots() const { return static_cast<int>(m_curve.knots().size()); }
  int numWeights() const { return static_cast<int>(m_curve.weights().size()); }
  const KvGePoint3d& controlPointAt(int index) const { return m_curve.controlPoints().at(index); }
  double knotAt(int index) const { return m_curve.knots().at(index); }
  // The weight of a control point; 1 for a non-rational curve.
  double weightAt(int index) const { return isRational() ? m_curve.weights().at(index) : 1.0; }
  const std::vector<KvGePoint3d>& controlPoints() const { return m_curve.controlPoints(); }
  const std::vector<double>& knots() const { return m_curve.knots(); }
  const std::vector<double>& weights() const { return m_curve.weights(); }
  // The knot tolerance the curve was built with (1e-9 by default).
  double knotTolerance() const { return m_curve.knotTolerance(); }
  void setKnotTolerance(double tol) { m_curve.setKnotTolerance(tol); }

  bool hasFitData() const { return m_curve.hasFitData(); }
  // Fit data kept with the curve; getFitData answers false when the curve has none, or when the fault
  // point "kvgel.fitData" fires (a curve whose fit data cannot be read).
  void setFitData(const std::vector<KvGePoint3d>& fitPoints, double fitTolerance, bool tangentsExist,
                  const KvGeVector3d& startTangent, const KvGeVector3d& endTangent);
  bool getFitData(std::vector<KvGePoint3d>& fitPoints, double& fitTolerance, bool& tangentsExist,
                  KvGeVector3d& startTangent, KvGeVector3d& endTangent) const;
  void purgeFitData() { m_curve.purgeFitData(); }

  // The GeoCore value, for its operations (split, join, closing, length, sampling, closest point).
  const Value& value() const { return m_curve; }
  Value& value() { return m_curve; }

  std::int32_t type() const override { return KvGe::kNurbCurve3d; }
  bool isKindOf(std::int32_t kind) const override;
  KvGeCurve3d* copy() const override { return new KvGeNurbCurve3d(*this); }
  KvGeCurve3d& transformBy(const KvGeMatrix3d& matrix) override;
  // The curve's interval; for fit data alone [0, fit points - 1]; else empty.
  void getInterval(KvGeInterval& interval) const override;
  KvGePoint3d evalPoint(double param) const override;
  // The box of the control points (the curve lies inside it) and of the fit points.
  kvsBoundBlock boundBlock() const override;
  bool isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol = KvGeContext::gTol) const override;
  // GeoCore's length of the control data (numeric for a curve held by fit data alone).
  using KvGeCurve3d::length;
  double length(double fromParam, double toParam, double tol = kLengthTol) const override;
  // Two NURBS curves by knot insertion (GeoCore's split); both null when that fails or the curve is
  // held by fit data alone.
  void getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const override;

 private:
  Value m_curve;
};

// A composite curve: bounded curves joined end to end, owned by the composite. Its parameter starts at 0
// and runs over each piece's interval in turn (piece i covers [o_i, o_i + its interval length], o_0 = 0).
class KVS_KVGEL_API KvGeCompositeCrv3d : public KvGeCurve3d {
 public:
  KvGeCompositeCrv3d() = default;
  // Copies of the curves, in order (see setCurveList).
  explicit KvGeCompositeCrv3d(const std::vector<const KvGeCurve3d*>& curves);
  KvGeCompositeCrv3d(const KvGeCompositeCrv3d& other);
  KvGeCompositeCrv3d& operator=(const KvGeCompositeCrv3d& other);
  ~KvGeCompositeCrv3d() override;

  // Replaces the pieces with copies of the curves. False (and the composite emptied) for a null or
  // unbounded curve; each piece should start where the one before ends (not checked).
  bool setCurveList(const std::vector<const KvGeCurve3d*>& curves);
  int numCurves() const { return static_cast<int>(m_curves.size()); }
  // The piece at a place (owned by the composite); null outside.
  const KvGeCurve3d* curveAt(int index) const;
  // New copies of the pieces, in order; the caller deletes them.
  void getCurveList(std::vector<KvGeCurve3d*>& curves) const;
  // The piece holding a composite parameter and that parameter in the piece's own interval; -1 when
  // the composite is empty.
  int pieceAt(double param, double& localParam) const;

  std::int32_t type() const override { return KvGe::kCompositeCrv3d; }
  KvGeCurve3d* copy() const override { return new KvGeCompositeCrv3d(*this); }
  KvGeCurve3d& transformBy(const KvGeMatrix3d& matrix) override;
  void getInterval(KvGeInterval& interval) const override;
  KvGePoint3d evalPoint(double param) const override;
  KvGeVector3d evalDeriv(double param) const override;
  kvsBoundBlock boundBlock() const override;
  bool isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol = KvGeContext::gTol) const override;
  // The sum over the pieces.
  using KvGeCurve3d::length;
  double length(double fromParam, double toParam, double tol = kLengthTol) const override;
  // Two composites: the pieces before the parameter and the first part of the piece it falls in, then
  // the rest (a parameter on a joint splits between two pieces).
  void getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const override;

 private:
  void Clear();
  // The composite parameter where piece i starts.
  double Offset(int index) const;

  std::vector<KvGeCurve3d*> m_curves;
};
