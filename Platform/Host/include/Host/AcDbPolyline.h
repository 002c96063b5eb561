// The host's lightweight polyline: 2D vertices in the plane of its normal, with bulges, widths and
// vertex identifiers.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcGe.h>
#include <Host/AcGeCurves.h>

#include <vector>

// A lightweight polyline. Registered as "AcDbPolyline" (DXF "LWPOLYLINE").
//
// Implementation notes:
// - Vertices are (x, y) in the plane of the normal at the elevation (the arbitrary-axis frame), each with
//   the bulge of the segment it starts, start and end widths and an identifier (0 by default).
// - A negative width stands for "the constant width": addVertexAt's defaults (-1) and setConstantWidth
//   give every vertex that width, and getWidthsAt answers the constant width for it.
// - An index outside the vertices answers eInvalidInput and changes nothing.
// - Filed after the entity's data: normal, elevation, thickness, constant width, closed flag, then the
//   counted vertices.
// - As a curve (src/polylines/PolylineCurve.cpp): vertex i lies at parameter i; along a straight segment
//   the parameter grows with the distance, along an arc with the angle swept, so segment i holds the
//   parameters [i, i + 1]. The end parameter is the number of segments (vertices − 1, or vertices when
//   closed). A polyline without a segment answers eNotApplicable.
// - Its length and area are measured as the 2D polyline's: the length along the segments (arcs from
//   their bulges), and for a closed polyline the area of the loop, each arc adding or taking away its
//   circular segment; an open polyline has no area (eNotApplicable).
class KVS_HOST_API AcDbPolyline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPolyline)
  AcDbPolyline() = default;

  // Inserts a vertex before `index` (numVerts() appends).
  [[nodiscard]] Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge = 0.0,
                                double startWidth = -1.0, double endWidth = -1.0,
                                Adesk::Int32 vertexIdentifier = 0);
  [[nodiscard]] Acad::ErrorStatus removeVertexAt(unsigned int index);
  unsigned int numVerts() const;

  Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& point) const;
  // The vertex in world coordinates: the plane of the normal at the elevation.
  Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& point) const;
  [[nodiscard]] Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& point);
  Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
  [[nodiscard]] Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
  Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
  [[nodiscard]] Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
  Acad::ErrorStatus getVertexIdentifierAt(unsigned int index, Adesk::Int32& vertexIdentifier) const;
  [[nodiscard]] Acad::ErrorStatus setVertexIdentifierAt(unsigned int index, Adesk::Int32 vertexIdentifier);

  // The constant width: eOk when every vertex has it at both ends (also without vertices),
  // eNotApplicable when the widths vary; width is the constant width set last either way.
  Acad::ErrorStatus getConstantWidth(double& width) const;
  // Gives every vertex the width at both ends; eInvalidInput for a negative width.
  [[nodiscard]] Acad::ErrorStatus setConstantWidth(double width);

  // What segment `index` is (the one starting at vertex index): a line, an arc (bulge not 0), a
  // zero-length segment (kCoincident), the one vertex of a polyline of one vertex (kPoint), or no
  // segment at all (kEmpty: an index past the last segment).
  enum SegType { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };
  SegType segType(unsigned int index) const;
  // The segment in world coordinates; eInvalidInput for an index naming no segment of that kind.
  Acad::ErrorStatus getLineSegAt(unsigned int index, AcGeLineSeg3d& line) const;
  // The arc runs counter-clockwise about the polyline's normal (a clockwise bulge from its end vertex).
  Acad::ErrorStatus getArcSegAt(unsigned int index, AcGeCircArc3d& arc) const;

  // Curve queries (AcDbCurve): parameters as above; planar in the plane of its normal at its elevation.
  KVS_HOST_CURVE_QUERIES
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getArea(double& area) const override;

  bool isClosed() const override;
  void setClosed(bool closed);
  bool isOnlyLines() const;
  AcGeVector3d normal() const;
  // eInvalidInput for a zero-length vector; the normal is kept unit length.
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double elevation() const;
  // eInvalidInput for an elevation that is not finite.
  [[nodiscard]] Acad::ErrorStatus setElevation(double elevation);
  // Linetype generation across the vertices (off at first); kept in memory, not filed.
  bool hasPlinegen() const { return m_data.plinegen; }
  void setPlinegen(bool on);
  double thickness() const;
  [[nodiscard]] Acad::ErrorStatus setThickness(double thickness);

  // Takes over the vertices, bulges, widths, identifiers, normal, elevation, thickness, closed flag and
  // entity properties of a simple or curve-fit 2D polyline (its spline control vertices left out).
  // eInvalidInput for null or another class, eNotApplicable for a spline-fit polyline; this polyline
  // must be new (not resident) for transferId (eInvalidInput). With transferId the 2D polyline, resident
  // and open for write, hands its identity over to this polyline (handOverTo) and is deleted with its
  // vertices erased; entity then points at this polyline, open for write in its place. A refused
  // hand-over answers its status with the 2D polyline as it was. Without transferId entity is left alone.
  [[nodiscard]] Acad::ErrorStatus convertFrom(AcDbEntity*& entity, Adesk::Boolean transferId = Adesk::kTrue);

  // Snap points: see src/entities/EntitySnaps.cpp.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  // A line per straight segment and an arc per curved one (in the polyline's plane, with its thickness
  // and properties; widths are dropped); segments of zero length give nothing.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // Runs of straight segments as polylines (segment i carrying marker i + 1), arcs as circular arcs
  // (src/polylines/PolylineDrawing.cpp); widths are not drawn.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Vertex {
    AcGePoint2d point;
    double bulge = 0.0;
    double startWidth = -1.0;
    double endWidth = -1.0;
    Adesk::Int32 identifier = 0;
  };
  struct Data {
    std::vector<Vertex> vertices;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    double elevation = 0.0;
    double thickness = 0.0;
    double constantWidth = 0.0;
    bool closed = false;
    bool plinegen = false;
  };
  const Vertex* VertexAt(unsigned int index) const;
  Vertex* WritableVertexAt(unsigned int index);
  Data m_data;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a lightweight polyline.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbPolyline*& polyline, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
