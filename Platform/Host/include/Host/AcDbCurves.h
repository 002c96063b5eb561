// The host's simple curve entities: line, circle, arc, ellipse and spline, with their data, filing and
// extents. Nothing is evaluated beyond the extents and the snap and grip points of lines, circles and
// arcs: a spline keeps its fit or NURBS data as given.
//
// Implementation notes: each class files its data after the entity's common properties; a filed value
// its setter would refuse makes the record unreadable. Normals are kept as unit vectors; a zero normal
// is refused (eInvalidInput). Angles are in radians from the x axis of the plane's own coordinate
// system (the arbitrary-axis rule on the normal), kept as given.
#pragma once

#include <Host/AcDb.h>
#include <GeoCore/GeNurbCurve.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGePlane.h>

class AcDbSpline;

namespace AcDb {
// How a curve lies in space: in one plane, along one line (any plane through it holds it), or neither.
enum Planarity { kNonPlanar = 0, kPlanar = 1, kLinear = 2 };
}  // namespace AcDb

// A curve entity.
class KVS_HOST_API AcDbCurve : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbCurve)

  // ---- Parameters and points along the curve (src/entities/CurveQueries.cpp) ----
  // Lines, arcs and circles answer them; every other curve answers eNotApplicable. A line's parameter
  // is the distance from its start (0 to its length); an arc's and a circle's is the angle about the
  // normal from the x axis of the normal's plane (an arc runs from its start angle to the start angle
  // plus its sweep in (0, 2 pi], a circle from 0 to 2 pi). A parameter outside the curve's range, a
  // point farther than 1e-6 (times the curve's size when above 1) from the curve, or a value that is
  // not finite answers eInvalidInput and leaves the out value alone.
  virtual Acad::ErrorStatus getStartParam(double& param) const;
  // The area the curve encloses, with the chord from its end back to its start where it does not close
  // (src/entities/CurveAreas.cpp and the polylines'): a circle's pi r squared; an arc's circular segment;
  // an ellipse's area, an elliptical arc's elliptical segment; a closed lightweight or 2D polyline's
  // loop, arcs from their bulges counted; a closed planar 3D polyline's polygon; a planar spline's
  // region between the curve and that chord (parts on either side of the chord count with opposite
  // signs; a spline on one line has area 0). eNotApplicable, area untouched, for an open polyline, a
  // spline that is not planar or no curve yet, and every other curve. The curve must be readable:
  // open, or not resident.
  virtual Acad::ErrorStatus getArea(double& area) const;
  virtual Acad::ErrorStatus getEndParam(double& param) const;
  virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
  virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
  virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
  virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const;
  // The derivative of the point by the parameter: a line's unit direction, r times the tangent of an
  // arc or circle.
  virtual Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const;
  virtual Acad::ErrorStatus getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const;
  // The point of the curve nearest to the given one. Without extend it lies on the curve (a line's
  // ends and an arc's nearer end clamp it); extend takes the whole line or the arc's whole circle. A
  // point on the axis of an arc or circle takes the start point (of the circle: parameter 0).
  virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                              Adesk::Boolean extend = Adesk::kFalse) const;
  // The point of the curve nearest to the given one along direction. The host's own curves here answer
  // eNotApplicable; a custom curve answers it from its own geometry.
  virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, const AcGeVector3d& direction,
                                              AcGePoint3d& pointOnCurve, Adesk::Boolean extend = Adesk::kFalse) const;

  // ---- Lengths and splits (src/entities/CurveQueries.cpp) ----
  // Lines and arcs answer them, the polylines (lightweight, 2D and 3D) the length at a parameter; every
  // other curve answers eNotApplicable. The length along the curve
  // from its start to a parameter, and the parameter at such a length; a parameter or length outside
  // the curve (the tolerance above) or not finite answers eInvalidInput and leaves the out value alone.
  virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;
  virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const;
  // The curve cut at ascending parameters into new curves of its class, appended to curveSegments in
  // order from its start: not resident, owned by the caller (delete them or append them to a block),
  // with the curve's normal, thickness and entity properties. A parameter at an end of the curve or
  // equal to the one before it (within the tolerance) cuts nothing, so the pieces are never empty; an
  // empty list answers eOk and appends nothing. A parameter outside the curve, not finite or below the
  // one before answers eInvalidInput and appends nothing. The points form takes the parameter of each
  // point (in any order); a point off the curve answers eInvalidInput.
  virtual Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const;
  virtual Acad::ErrorStatus getSplitCurves(const AcGePoint3dArray& points, AcDbVoidPtrArray& curveSegments) const;

  // ---- Planarity (src/entities/CurvePlanes.cpp) ----
  // Lines answer kLinear (the plane through them with their normal); arcs, circles, ellipses and
  // lightweight polylines kPlanar with the plane of their normal through their centre or first vertex;
  // a spline kPlanar when its control (or fit) points lie in one plane within 1e-9 of their extent,
  // kLinear when they lie on one line, else kNonPlanar. Every other curve answers eNotApplicable.
  virtual Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const;
  // True when getPlane answers kPlanar or kLinear.
  virtual bool isPlanar() const;

  // ---- Closure, extension and the spline form (src/entities/CurveExtend.cpp) ----
  // Whether the curve closes on itself, and whether its parameter runs round; false here.
  virtual bool isClosed() const;
  virtual bool isPeriodic() const;
  // Moves the start or the end of the curve to a parameter or a point; eNotApplicable here.
  virtual Acad::ErrorStatus extend(double newParam);
  virtual Acad::ErrorStatus extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint);
  // The curve as a new spline the caller owns; eNotApplicable (spline null) here.
  virtual Acad::ErrorStatus getSpline(AcDbSpline*& spline) const;
};

// The curve queries of a line, arc, circle or lightweight polyline, declared in each class.
#define KVS_HOST_CURVE_QUERIES                                                                         \
  Acad::ErrorStatus getStartParam(double& param) const override;                                    \
  Acad::ErrorStatus getEndParam(double& param) const override;                                      \
  Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;                               \
  Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;                                 \
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;               \
  Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;        \
  Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const override;           \
  Acad::ErrorStatus getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const override; \
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,      \
                                      Adesk::Boolean extend = Adesk::kFalse) const override;         \
  Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;

// The lengths and splits of a line or arc, declared in each class.
#define KVS_HOST_CURVE_SPLITS                                                                          \
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;                       \
  Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;                       \
  Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const override;

// A line segment. Registered as "AcDbLine" (DXF "LINE").
class KVS_HOST_API AcDbLine : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLine)
  AcDbLine() = default;
  AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end);

  AcGePoint3d startPoint() const { return m_data.start; }
  [[nodiscard]] Acad::ErrorStatus setStartPoint(const AcGePoint3d& point);
  AcGePoint3d endPoint() const { return m_data.end; }
  [[nodiscard]] Acad::ErrorStatus setEndPoint(const AcGePoint3d& point);
  double thickness() const { return m_data.thickness; }
  [[nodiscard]] Acad::ErrorStatus setThickness(double thickness);
  AcGeVector3d normal() const { return m_data.normal; }
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

  // Curve queries (AcDbCurve).
  KVS_HOST_CURVE_QUERIES
  KVS_HOST_CURVE_SPLITS
  using AcDbCurve::getSplitCurves;
  // Moves the start or the end point to the point (eInvalidInput for a point that is not finite).
  using AcDbCurve::extend;
  Acad::ErrorStatus extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) override;

  // Snap points: see src/entities/EntitySnaps.cpp.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // Draws the line as a two-point polyline along its normal.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3d start, end;
    double thickness = 0.0;
    AcGeVector3d normal{0, 0, 1};
  };
  Data m_data;
};

// A full circle. Registered as "AcDbCircle" (DXF "CIRCLE"). The radius is above 0 (1 at first).
class KVS_HOST_API AcDbCircle : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbCircle)
  AcDbCircle() = default;
  AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);

  AcGePoint3d center() const { return m_data.center; }
  [[nodiscard]] Acad::ErrorStatus setCenter(const AcGePoint3d& center);
  double radius() const { return m_data.radius; }
  [[nodiscard]] Acad::ErrorStatus setRadius(double radius);
  AcGeVector3d normal() const { return m_data.normal; }
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double thickness() const { return m_data.thickness; }
  [[nodiscard]] Acad::ErrorStatus setThickness(double thickness);

  // Curve queries (AcDbCurve).
  KVS_HOST_CURVE_QUERIES
  // A circle is always closed.
  bool isClosed() const override { return true; }
  Acad::ErrorStatus getArea(double& area) const override;

  // Snap points: see src/entities/EntitySnaps.cpp.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // Draws the circle.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3d center;
    double radius = 1.0;
    AcGeVector3d normal{0, 0, 1};
    double thickness = 0.0;
  };
  Data m_data;
};

// A circular arc, counter-clockwise about its normal from the start to the end angle. Registered as
// "AcDbArc" (DXF "ARC").
class KVS_HOST_API AcDbArc : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbArc)
  AcDbArc() = default;
  AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle, double endAngle);

  AcGePoint3d center() const { return m_data.center; }
  [[nodiscard]] Acad::ErrorStatus setCenter(const AcGePoint3d& center);
  double radius() const { return m_data.radius; }
  [[nodiscard]] Acad::ErrorStatus setRadius(double radius);
  AcGeVector3d normal() const { return m_data.normal; }
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double thickness() const { return m_data.thickness; }
  [[nodiscard]] Acad::ErrorStatus setThickness(double thickness);
  double startAngle() const { return m_data.startAngle; }
  [[nodiscard]] Acad::ErrorStatus setStartAngle(double angle);
  double endAngle() const { return m_data.endAngle; }
  [[nodiscard]] Acad::ErrorStatus setEndAngle(double angle);

  // Curve queries (AcDbCurve).
  KVS_HOST_CURVE_QUERIES
  KVS_HOST_CURVE_SPLITS
  using AcDbCurve::getSplitCurves;
  Acad::ErrorStatus getArea(double& area) const override;
  // Sets the start or the end angle to the angle of the point in the arc's plane (eInvalidInput for a
  // point that is not finite or lies on the arc's axis).
  using AcDbCurve::extend;
  Acad::ErrorStatus extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) override;

  // Snap points: see src/entities/EntitySnaps.cpp.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // Draws the arc from its start angle counter-clockwise to its end angle.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3d center;
    double radius = 1.0;
    AcGeVector3d normal{0, 0, 1};
    double thickness = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
  };
  Data m_data;
};

// An ellipse or elliptical arc: centre, unit normal, major axis (its length the major radius), the
// ratio of minor to major radius (0 < ratio <= 1), start and end angles measured from the major axis
// (0 and 2 pi for a whole ellipse). Registered as "AcDbEllipse" (DXF "ELLIPSE").
class KVS_HOST_API AcDbEllipse : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbEllipse)
  AcDbEllipse() = default;
  AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
              double radiusRatio, double startAngle = 0.0, double endAngle = 6.28318530717958647692);

  AcGePoint3d center() const { return m_data.center; }
  [[nodiscard]] Acad::ErrorStatus setCenter(const AcGePoint3d& center);
  AcGeVector3d normal() const { return m_data.normal; }
  AcGeVector3d majorAxis() const { return m_data.majorAxis; }
  // The normal crossed with the major axis, scaled by the ratio.
  AcGeVector3d minorAxis() const;
  double radiusRatio() const { return m_data.radiusRatio; }
  [[nodiscard]] Acad::ErrorStatus setRadiusRatio(double ratio);
  double startAngle() const { return m_data.startAngle; }
  [[nodiscard]] Acad::ErrorStatus setStartAngle(double angle);
  double endAngle() const { return m_data.endAngle; }
  [[nodiscard]] Acad::ErrorStatus setEndAngle(double angle);
  void get(AcGePoint3d& center, AcGeVector3d& unitNormal, AcGeVector3d& majorAxis, double& radiusRatio,
           double& startAngle, double& endAngle) const;
  // eInvalidInput (unchanged) for a zero normal or major axis, a major axis not at right angles to the
  // normal, or a ratio outside (0, 1].
  [[nodiscard]] Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                        double radiusRatio, double startAngle = 0.0, double endAngle = 6.28318530717958647692);

  // True for a full ellipse: the sweep from the start to the end angle is a whole turn (within 1e-10).
  bool isClosed() const override;

  // The nearest point of the ellipse (its whole curve with extend), through the exact rational NURBS
  // form of the arc (src/entities/CurveClosest.cpp).
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                      Adesk::Boolean extend = Adesk::kFalse) const override;
  Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
  Acad::ErrorStatus getArea(double& area) const override;

  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // One elliptical arc (src/entities/CurveDrawing.cpp).
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3d center;
    AcGeVector3d normal{0, 0, 1};
    AcGeVector3d majorAxis{1, 0, 0};
    double radiusRatio = 1.0;
    double startAngle = 0.0;
    double endAngle = 6.28318530717958647692;
  };
  Data m_data;
};

// A spline held either as fit data (fit points, degree, fit tolerance, optional end tangents) or as
// NURBS data (degree, rational, closed, periodic, control points, knots, weights when rational, and
// the two tolerances). Registered as "AcDbSpline" (DXF "SPLINE").
//
// A new spline holds NURBS data of degree 1 without control points. Both forms are held in GeoCore's
// NURBS curve: a fit spline's curve computes its control data, which getNurbsData answers (clamped
// knots, not rational nor periodic, control point tolerance 0, the global knot tolerance; eNotApplicable
// when the fit points fit no curve). getFitData of a NURBS spline answers eNotApplicable. Knots may be in any
// form GeoCore/GeNurbs.h names: control points + degree + 1 knots, or "not clamped" (as many knots as
// control points, one more for a periodic spline). Refused (eInvalidInput, nothing changed): a degree
// outside 1..25; fewer than 2 fit points; fewer than degree + 1 control points; a knot count of no
// form, knots that decrease or give no interval, a knot repeated more often than the degree allows;
// a rational spline whose weight count differs from its control points or holds a weight that is not
// above 0; a negative tolerance.
class KVS_HOST_API AcDbSpline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSpline)
  AcDbSpline() = default;
  // Fit data without tangents (order is degree + 1).
  AcDbSpline(const AcGePoint3dArray& fitPoints, int order = 4, double fitTolerance = 0.0);
  AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent, const AcGeVector3d& endTangent,
             int order = 4, double fitTolerance = 0.0);
  // NURBS data.
  AcDbSpline(int degree, bool rational, bool closed, bool periodic, const AcGePoint3dArray& controlPoints,
             const AcGeDoubleArray& knots, const AcGeDoubleArray& weights, double controlPtTol = 0.0,
             double knotTol = 0.0);

  bool hasFitData() const { return m_data.fit; }
  int degree() const { return m_data.fit ? m_data.curve.fitDegree() : m_data.curve.degree(); }
  bool isRational() const { return !m_data.fit && m_data.rational; }
  bool isClosed() const override { return m_data.closed; }
  bool isPeriodic() const override { return !m_data.fit && m_data.curve.isPeriodic(); }
  int numFitPoints() const { return m_data.fit ? static_cast<int>(m_data.curve.fitPoints().size()) : 0; }
  int numControlPoints() const { return static_cast<int>(m_data.curve.controlPoints().size()); }
  double fitTolerance() const { return m_data.fit ? m_data.curve.fitTolerance().equalPoint() : 0.0; }

  Acad::ErrorStatus getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                               Adesk::Boolean& tangentsExist, AcGeVector3d& startTangent,
                               AcGeVector3d& endTangent) const;
  // Zero tangents mean none.
  [[nodiscard]] Acad::ErrorStatus setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                               const AcGeVector3d& startTangent, const AcGeVector3d& endTangent);
  Acad::ErrorStatus getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                 Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                                 AcGeDoubleArray& weights, double& controlPtTol, double& knotTol) const;
  [[nodiscard]] Acad::ErrorStatus setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                 const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                                 const AcGeDoubleArray& weights, double controlPtTol = 0.0, double knotTol = 0.0);

  // The nearest point of the curve (extend is ignored: a spline has no natural extension);
  // eNotApplicable for a spline that is no curve yet (too few points).
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                      Adesk::Boolean extend = Adesk::kFalse) const override;
  Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
  Acad::ErrorStatus getArea(double& area) const override;

  // The box of the control points (which holds the curve), or of the fit points; eInvalidExtents
  // without points.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // A polyline through sample points at the draw's curve deviation (src/entities/CurveDrawing.cpp).
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  // Control points (NURBS data) move with any affine matrix; fit points and tangents (fit data) with a
  // similarity only, the control data fitted again. eCannotScaleNonUniformly, nothing changed, for a
  // projective matrix or a fit spline under a matrix that is not a similarity.
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  using Curve = kvs::standin::GeNurbCurve<kvs::standin::AcGeTag, 3>;
  struct Data {
    Data() { curve.set(1, {}, 0.0, {}); }
    bool fit = false;
    bool rational = false, closed = false;
    // Fit data (fit tolerance in its equalPoint) or the NURBS definition with its knot tolerance.
    Curve curve;
    double controlPointTolerance = 0.0;
  };
  Data m_data;
};

// Typed opens: eNotThatKindOfClass (nothing left open) for an object of another class (a derived class
// passes); otherwise as the plain open.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbCurve*& curve, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbLine*& line, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbCircle*& circle, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbArc*& arc, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbEllipse*& ellipse, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbSpline*& spline, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
