// The host's heavy polylines: the 2D polyline (simple, curve-fit and spline-fit) and the 3D polyline,
// their vertices as database objects of their own, and the iterator over a polyline's vertices.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcGe.h>

#include <vector>

namespace AcDb {
enum Poly2dType : int { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };
enum Vertex2dType : int { k2dVertex = 0, k2dCurveFitVertex = 1, k2dSplineCtlVertex = 2, k2dSplineFitVertex = 3 };
enum Poly3dType : int { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
enum Vertex3dType : int { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };
}  // namespace AcDb

class AcDbVertex;
namespace kvs::standin::host {
class VertexList;
}  // namespace kvs::standin::host

// An iterator over the objects an entity owns (a polyline's vertices, a block reference's attributes; see
// AcDbBlockReference.h) in the order they were appended, erased ones skipped. It
// works on the list as it was when made; the caller deletes it.
class KVS_HOST_API AcDbObjectIterator {
 public:
  ~AcDbObjectIterator();
  AcDbObjectIterator(const AcDbObjectIterator&) = delete;
  AcDbObjectIterator& operator=(const AcDbObjectIterator&) = delete;

  bool done() const;
  // To the first vertex, or the last one atEnd.
  void start(bool atEnd = false);
  void step(bool backwards = false, bool skipErased = true);
  // The vertex's id: null for a vertex of a polyline that is not resident yet (use entity()).
  AcDbObjectId objectId() const;
  // The vertex object itself; open a resident vertex by its id before using it. Null when done.
  AcDbEntity* entity() const;
  // Moves to the vertex of the id; false (position unchanged) when the list lacks it.
  bool seek(AcDbObjectId id);

 private:
  friend class kvs::standin::host::VertexList;
  friend class AcDbBlockReference;
  struct Entry {
    AcDbObjectId id;
    AcDbVertex* pending;  // a vertex of a polyline that is not resident yet
  };
  explicit AcDbObjectIterator(std::vector<Entry> entries);
  bool Gone(std::ptrdiff_t pos) const;
  void Skip(bool backwards);
  std::vector<Entry> m_entries;
  std::ptrdiff_t m_pos = 0;
};

// The base of the polylines' vertices.
class KVS_HOST_API AcDbVertex : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbVertex)
};

// A vertex of a 2D polyline: position (in the polyline's plane, z its elevation), bulge of the segment
// it starts, start and end widths, identifier and vertex type. Registered as "AcDb2dVertex" (DXF
// "VERTEX").
class KVS_HOST_API AcDb2dVertex : public AcDbVertex {
 public:
  ACRX_DECLARE_MEMBERS(AcDb2dVertex)
  AcDb2dVertex() = default;
  explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                        double endWidth = 0.0, double tangent = 0.0, Adesk::Int32 vertexIdentifier = 0);

  AcDb::Vertex2dType vertexType() const;
  [[nodiscard]] Acad::ErrorStatus setVertexType(AcDb::Vertex2dType type);
  AcGePoint3d position() const;
  [[nodiscard]] Acad::ErrorStatus setPosition(const AcGePoint3d& position);
  double bulge() const;
  [[nodiscard]] Acad::ErrorStatus setBulge(double bulge);
  double startWidth() const;
  [[nodiscard]] Acad::ErrorStatus setStartWidth(double width);
  double endWidth() const;
  [[nodiscard]] Acad::ErrorStatus setEndWidth(double width);
  double tangent() const;
  [[nodiscard]] Acad::ErrorStatus setTangent(double tangent);
  Adesk::Int32 vertexIdentifier() const;
  [[nodiscard]] Acad::ErrorStatus setVertexIdentifier(Adesk::Int32 identifier);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  struct Data {
    AcGePoint3d position;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
    double tangent = 0.0;
    Adesk::Int32 identifier = 0;
    AcDb::Vertex2dType type = AcDb::k2dVertex;
  };
  Data m_data;
};

// A vertex of a 3D polyline: its position in world coordinates and its type. Registered as
// "AcDb3dPolylineVertex" (DXF "VERTEX").
class KVS_HOST_API AcDb3dPolylineVertex : public AcDbVertex {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3dPolylineVertex)
  AcDb3dPolylineVertex() = default;
  explicit AcDb3dPolylineVertex(const AcGePoint3d& position);

  AcDb::Vertex3dType vertexType() const;
  [[nodiscard]] Acad::ErrorStatus setVertexType(AcDb::Vertex3dType type);
  AcGePoint3d position() const;
  [[nodiscard]] Acad::ErrorStatus setPosition(const AcGePoint3d& position);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  struct Data {
    AcGePoint3d position;
    AcDb::Vertex3dType type = AcDb::k3dSimpleVertex;
  };
  Data m_data;
};

namespace kvs::standin::host {

// The vertices a heavy polyline owns.
//
// Implementation notes: a vertex appended to a resident polyline becomes resident at once, owned by the
// polyline and left open for write, as an entity appended to a block is. A vertex appended to a polyline
// that is not resident yet stays with the polyline in memory (not resident, not open: the caller does not
// close it) and joins the polyline's database, in order, the next time the polyline's vertices are used
// while it is resident (an iterator, an append). Until then the polyline files such vertices in its own
// record, and deletes them when it is deleted first. Opening the polyline adopts nothing: a save opens
// the objects it files, and must not see new ones appear.
class KVS_HOST_API VertexList {
 public:
  VertexList() = default;
  ~VertexList();
  VertexList(const VertexList&) = delete;
  VertexList& operator=(const VertexList&) = delete;

  // Needs the owner open for write when it is resident (eNotOpenForWrite); eInvalidInput for null or a
  // resident vertex; otherwise the database's statuses.
  Acad::ErrorStatus Append(AcDbEntity& owner, AcDbObjectId& id, AcDbVertex* vertex);
  // Makes the vertices kept in memory resident once the owner is (a refused add keeps them).
  void Adopt(const AcDbEntity& owner);
  AcDbObjectIterator* NewIterator(const AcDbEntity& owner);
  // The vertex objects in order, erased ones left out (read without an open: the owner's own use).
  std::vector<AcDbVertex*> Live() const;
  // Opens each resident vertex for write and erases (or unerases) it; those that cannot be opened are
  // left as they are.
  void EraseAll(bool erasing);

  const std::vector<AcDbObjectId>& Ids() const { return m_ids; }

  // Filing: the owned ids of the resident vertices, then the vertices kept in memory, each as its own
  // fields (a polyline saved before it first used them keeps them). A read fills a Filed that Replace
  // then installs, so a polyline whose own read fails changes nothing; the Filed deletes what it holds.
  struct Filed {
    Filed() = default;
    ~Filed();
    Filed(const Filed&) = delete;
    Filed& operator=(const Filed&) = delete;
    std::vector<AcDbObjectId> ids;
    std::vector<AcDbVertex*> pending;
  };
  void Write(AcDbDwgFiler& filer) const;
  // make gives a new vertex of the polyline's kind (null when the host heap refuses: eOutOfMemory).
  Acad::ErrorStatus Read(AcDbDwgFiler& filer, AcDbVertex* (*make)(), Filed& filed) const;
  // Takes the read's vertices; those kept in memory before are deleted.
  void Replace(Filed& filed);
  // Puts the resident ids back as they were (a rollback); the vertices kept in memory stay.
  void RestoreIds(std::vector<AcDbObjectId> ids) { m_ids = std::move(ids); }

 private:
  std::vector<AcDbObjectId> m_ids;
  std::vector<AcDbVertex*> m_pending;
};

}  // namespace kvs::standin::host

// A 2D polyline: its vertices are AcDb2dVertex objects it owns. Registered as "AcDb2dPolyline" (DXF
// "POLYLINE"). The type only labels the polyline: no fit or spline vertices are generated. Filed after
// the entity's data: type, closed flag, normal, elevation, thickness, default widths, then the owned
// vertex ids.
class KVS_HOST_API AcDb2dPolyline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDb2dPolyline)
  AcDb2dPolyline() = default;
  // A polyline of the type with one simple vertex per point (its bulge by place, 0 when missing), all
  // with the default widths.
  AcDb2dPolyline(AcDb::Poly2dType type, const std::vector<AcGePoint3d>& vertices, double elevation = 0.0,
                 bool closed = false, double defaultStartWidth = 0.0, double defaultEndWidth = 0.0,
                 const std::vector<double>* bulges = nullptr);
  ~AcDb2dPolyline() override;

  AcDb::Poly2dType polyType() const;
  // eInvalidInput for a value outside the four types.
  [[nodiscard]] Acad::ErrorStatus setPolyType(AcDb::Poly2dType type);
  [[nodiscard]] Acad::ErrorStatus convertToPolyType(AcDb::Poly2dType type) { return setPolyType(type); }
  bool isClosed() const override;
  Acad::ErrorStatus makeClosed();
  Acad::ErrorStatus makeOpen();
  // eOk with the width when every vertex has the same start and end width as the defaults;
  // eNotApplicable otherwise (width: the default start width).
  Acad::ErrorStatus constantWidth(double& width) const;
  // Sets the default widths and those of every vertex (opened for write; eInvalidInput for a negative
  // width).
  [[nodiscard]] Acad::ErrorStatus setConstantWidth(double width);
  double defaultStartWidth() const;
  double defaultEndWidth() const;
  [[nodiscard]] Acad::ErrorStatus setDefaultStartWidth(double width);
  [[nodiscard]] Acad::ErrorStatus setDefaultEndWidth(double width);
  AcGeVector3d normal() const;
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double elevation() const;
  [[nodiscard]] Acad::ErrorStatus setElevation(double elevation);
  // Linetype generation across the vertices (off at first); kept in memory, not filed.
  bool isLinetypeGenerationOn() const { return m_data.linetypeGeneration; }
  Acad::ErrorStatus setLinetypeGenerationOn();
  Acad::ErrorStatus setLinetypeGenerationOff();
  double thickness() const;
  [[nodiscard]] Acad::ErrorStatus setThickness(double thickness);

  // See VertexList for when the vertex becomes resident.
  [[nodiscard]] Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
  [[nodiscard]] Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex);
  // Null only when the host heap refuses it; the caller deletes the iterator.
  AcDbObjectIterator* vertexIterator() const;
  // One line or arc per segment as drawn (spline control vertices left out; zero-length straight
  // segments give nothing), with the polyline's thickness and properties; widths are dropped.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

  // ---- As a curve (src/polylines/HeavyPolylineCurve.cpp) ----
  // Over the vertices as drawn (spline control vertices left out): vertex i lies at parameter i, and a
  // segment's parameter grows with the distance along it. Fewer than two such vertices answer
  // eNotApplicable; a parameter outside the curve (1e-6) or not finite answers eInvalidInput, the out
  // value untouched. The area is that of a closed polyline in its plane, its arcs from the bulges; an open one answers eNotApplicable.
  Acad::ErrorStatus getStartParam(double& param) const override;
  Acad::ErrorStatus getEndParam(double& param) const override;
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getArea(double& area) const override;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // As the lightweight polyline draws (src/polylines/PolylineDrawing.cpp).
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  // Moves the vertices (opened for write through the database's top transaction when one is active,
  // else each opened and closed), all or none: a vertex that cannot be opened fails the whole move.
  // Bulges or widths need a uniformly scaled orthogonal matrix (eCannotScaleNonUniformly otherwise).
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // Erasing the polyline erases its vertices with it.
  Acad::ErrorStatus subErase(bool erasing) override;

 private:
  struct Data {
    AcDb::Poly2dType type = AcDb::k2dSimplePoly;
    bool closed = false;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    double elevation = 0.0;
    double thickness = 0.0;
    double defaultStartWidth = 0.0;
    double defaultEndWidth = 0.0;
    bool linetypeGeneration = false;
  };
  Data m_data;
  mutable kvs::standin::host::VertexList m_vertices;
};

// A 3D polyline: its vertices are AcDb3dPolylineVertex objects it owns. Registered as "AcDb3dPolyline"
// (DXF "POLYLINE"). Filed after the entity's data: type, closed flag, then the owned vertex ids.
class KVS_HOST_API AcDb3dPolyline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3dPolyline)
  AcDb3dPolyline() = default;
  // A polyline of the type with one simple vertex per point.
  AcDb3dPolyline(AcDb::Poly3dType type, const std::vector<AcGePoint3d>& vertices, bool closed = false);
  ~AcDb3dPolyline() override;

  AcDb::Poly3dType polyType() const;
  // eInvalidInput for a value outside the three types.
  [[nodiscard]] Acad::ErrorStatus setPolyType(AcDb::Poly3dType type);
  [[nodiscard]] Acad::ErrorStatus convertToPolyType(AcDb::Poly3dType type) { return setPolyType(type); }
  bool isClosed() const override;
  Acad::ErrorStatus makeClosed();
  Acad::ErrorStatus makeOpen();

  [[nodiscard]] Acad::ErrorStatus appendVertex(AcDb3dPolylineVertex* vertex);
  [[nodiscard]] Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb3dPolylineVertex* vertex);
  AcDbObjectIterator* vertexIterator() const;
  // One line per segment as drawn (control vertices left out; zero-length segments give nothing), with
  // the polyline's properties.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

  // ---- As a curve (src/polylines/HeavyPolylineCurve.cpp) ----
  // Over the vertices as drawn (spline control vertices left out): vertex i lies at parameter i, and a
  // segment's parameter grows with the distance along it. Fewer than two such vertices answer
  // eNotApplicable; a parameter outside the curve (1e-6) or not finite answers eInvalidInput, the out
  // value untouched. The area is that of a closed polyline whose vertices lie in one plane (1e-9 of its extent); an open one answers eNotApplicable.
  Acad::ErrorStatus getStartParam(double& param) const override;
  Acad::ErrorStatus getEndParam(double& param) const override;
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getArea(double& area) const override;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // One polyline through the vertices (src/polylines/PolylineDrawing.cpp).
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subErase(bool erasing) override;

 private:
  struct Data {
    AcDb::Poly3dType type = AcDb::k3dSimplePoly;
    bool closed = false;
  };
  Data m_data;
  mutable kvs::standin::host::VertexList m_vertices;
};

// Typed opens: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDb2dPolyline*& polyline, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDb3dPolyline*& polyline, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDb2dVertex*& vertex, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDb3dPolylineVertex*& vertex, AcDbObjectId id,
                                              AcDb::OpenMode mode, bool openErased = false);
