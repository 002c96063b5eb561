// The modeler's side of the host's solids and regions: the shape a body holds, the conversions between
// host values and the modeler's, and the pieces the solid and the region share (filing, extents,
// transforms, numbering, fault points). Included only by the files of this folder.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>

#include <TopAbs_ShapeEnum.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvs::standin::host::solid {

// A body: the modeler's shape and the numbering of its faces, edges and vertices. Immutable once made,
// so the entity's snapshots share it; a changed body is a new Shape, with a numbering of its own.
//
// Implementation notes: the numbering is a map of the shape's sub-shapes told apart as the modeler's
// IsSame does (the same underlying shape at the same place). The underlying shape alone does not name a
// face: an extrusion's top cap is its bottom cap moved, so both share one. A numbered item's identity
// is therefore its entry in the map, whose address stays put while the Shape lives (the map is built at
// the first question and never changed after).
struct Shape {
 public:
  explicit Shape(const TopoDS_Shape& shape) : value(shape) {}
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  // How many faces, edges or vertices the body has (0 for any other kind).
  int Count(TopAbs_ShapeEnum kind) const;
  // Entry n (from 1) of the kind's numbering; null below 1, past the last or for any other kind.
  const TopoDS_Shape* Item(TopAbs_ShapeEnum kind, int n) const;

  const TopoDS_Shape value;

 private:
  const TopTools_IndexedMapOfShape* Map(TopAbs_ShapeEnum kind) const;

  mutable std::once_flag m_built[3];
  mutable TopTools_IndexedMapOfShape m_maps[3];  // faces, edges, vertices
};
using ShapePtr = std::shared_ptr<const Shape>;
inline ShapePtr MakeShape(const TopoDS_Shape& value) { return std::make_shared<const Shape>(value); }

inline gp_Pnt ToPnt(const AcGePoint3d& p) { return gp_Pnt(p.x, p.y, p.z); }
inline gp_Vec ToVec(const AcGeVector3d& v) { return gp_Vec(v.x, v.y, v.z); }
inline AcGePoint3d ToPoint(const gp_Pnt& p) { return AcGePoint3d(p.X(), p.Y(), p.Z()); }
inline AcGeVector3d ToVector(const gp_Vec& v) { return AcGeVector3d(v.X(), v.Y(), v.Z()); }
inline AcGeVector3d ToVector(const gp_Dir& d) { return AcGeVector3d(d.X(), d.Y(), d.Z()); }

// The tolerance a transform of a body is checked with (uniformly scaled and orthogonal).
AcGeTol BodyTolerance();
// The modeler's form of a uniformly scaled orthogonal matrix (the caller checked it).
gp_Trsf ToTrsf(const AcGeMatrix3d& xform);
// The shape moved by the matrix (a copy; scaled geometry is rebuilt).
TopoDS_Shape Transformed(const TopoDS_Shape& shape, const AcGeMatrix3d& xform);

// The tight box of the shape's geometry (not grown by tolerances); false for a null or empty shape.
bool TightExtents(const TopoDS_Shape& shape, AcDbExtents& extents);

// The shape's sub-shapes of the kind in the order of a depth-first walk, each once (IsSame): the order
// Shape numbers them in, from 1.
void NumberItems(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind, TopTools_IndexedMapOfShape& items);
// The shape's faces and edges, numbered as NumberItems does (index 0 is unused).
std::vector<TopoDS_Shape> Numbered(const TopoDS_Shape& shape, bool faces);
// How many solids the shape holds.
int SolidCount(const TopoDS_Shape& shape);

// Runs a modeling step, answering eGeneralModelingFailure when the modeler throws (its exceptions never
// leave this folder) and the step's own status otherwise.
template <class F>
Acad::ErrorStatus Guarded(F&& step) noexcept {
  try {
    return step();
  } catch (...) {
    return Acad::eGeneralModelingFailure;
  }
}

// The fault point "host.solid.<operation>": the status it answers, eOk when it does not fire.
Acad::ErrorStatus Fault(const char* operation);

// The shape's record: the modeler's text form and its checksum (a damaged text is refused before the
// modeler reads it). A null shape files as an empty text.
Acad::ErrorStatus WriteShape(AcDbDwgFiler* filer, const TopoDS_Shape& shape);
// Reads what WriteShape wrote; eRecordNotReadable (the filer stopped) for a text that does not match its
// checksum or that the modeler cannot read.
Acad::ErrorStatus ReadShape(AcDbDwgFiler* filer, TopoDS_Shape& shape);

// The curve's edges in world coordinates: a line, arc, circle or ellipse is one edge, a lightweight
// polyline one per segment, any other curve a polyline through points sampled along it. False for a
// curve the modeler cannot take (degenerate, unreadable).
bool CurveEdges(const AcDbCurve& curve, std::vector<TopoDS_Edge>& edges);

}  // namespace kvs::standin::host::solid
