// The region entity: planar faces made from closed loops of curves.
#include <Host/AcDbRegion.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcGi.h>

#include "db/ObjectFiling.h"
#include "entities/EntitySupport.h"
#include "solid/SolidDraw.h"
#include "solid/SolidShape.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <vector>

namespace solid = kvs::standin::host::solid;

// The class row is registered with the other entity rows (entities/ClassRows.cpp).

namespace {

// The tolerance curve ends are joined within.
constexpr double kJoinTolerance = 1e-6;

// Takes just the first face the explorer meets, so area, perimeter, plane and normal describe that
// one face. False means a null body or a shape without a face, and face is then left as it was.
bool FaceOf(const std::shared_ptr<const solid::Shape>& body, TopoDS_Face& face) {
  if (!body) return false;
  TopExp_Explorer it(body->value, TopAbs_FACE);
  if (!it.More()) return false;
  face = TopoDS::Face(it.Current());
  return true;
}

// The face's normal with its orientation.
gp_Dir FaceNormal(const TopoDS_Face& face) {
  // The surface knows nothing of the face's orientation, so a reversed face needs its plane
  // direction turned round below. A surface that is not a Geom_Plane counts as facing +Z before
  // that turn.
  const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
  gp_Dir normal = plane.IsNull() ? gp_Dir(0, 0, 1) : plane->Axis().Direction();
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  return normal;
}

// The normal the region takes: the first curve's with a plane of its own, else +Z.
AcGeVector3d ReferenceNormal(const std::vector<const AcDbCurve*>& curves) {
  for (const AcDbCurve* curve : curves) {
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    // A curve that fails getPlane or reports another planarity is passed over, because it does not
    // fix a side to face. The order of the input therefore matters when the curves' normals point
    // opposite ways.
    if (curve->getPlane(plane, planarity) == Acad::eOk && planarity == AcDb::kPlanar) return plane.normal();
  }
  return AcGeVector3d::kZAxis;
}

}  // namespace

AcDbRegion::AcDbRegion() = default;
AcDbRegion::~AcDbRegion() = default;

// Makes one region for each closed loop. Nested loops are not subtracted: a circle inside another
// gives two regions, the outer one without a hole. The entries must be AcRxObject pointers, as
// they are cast from void. The caller receives the new objects through regions, which is appended
// to only after every loop has succeeded.
Acad::ErrorStatus AcDbRegion::createFromCurves(const AcDbVoidPtrArray& curveSegments, AcDbVoidPtrArray& regions) {
  std::vector<const AcDbCurve*> curves;
  for (int i = 0; i < curveSegments.length(); ++i) {
    const auto* object = static_cast<const AcRxObject*>(curveSegments[i]);
    const AcDbCurve* curve = object ? AcDbCurve::cast(object) : nullptr;
    // One null or non-curve entry refuses the whole call before any modeler work starts.
    if (!curve) return Acad::eInvalidInput;
    curves.push_back(curve);
  }
  if (curves.empty()) return Acad::eInvalidInput;
  if (Acad::ErrorStatus status = solid::Fault("region"); status != Acad::eOk) return status;
  std::vector<TopoDS_Face> faces;
  const Acad::ErrorStatus status = solid::Guarded([&] {
    Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
    for (const AcDbCurve* curve : curves) {
      std::vector<TopoDS_Edge> pieces;
      // A curve may give several edges. They all go into one flat list, so the loops are found
      // from where the ends meet and not from which curve an edge came from.
      if (!solid::CurveEdges(*curve, pieces)) return Acad::eInvalidInput;
      for (const TopoDS_Edge& edge : pieces) edges->Append(edge);
    }
    Handle(TopTools_HSequenceOfShape) wires = new TopTools_HSequenceOfShape;
    // The false argument joins ends by distance within kJoinTolerance. Matching by shared vertices
    // would not do, since each curve's edges are built separately and have vertices of their own.
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, kJoinTolerance, false, wires);
    const gp_Dir reference(solid::ToVec(ReferenceNormal(curves)));
    for (int i = 1; i <= wires->Length(); ++i) {
      const TopoDS_Wire wire = TopoDS::Wire(wires->Value(i));
      // An open chain fails everything, so a closed circle together with a stray line yields
      // eInvalidInput and no region at all.
      if (!BRep_Tool::IsClosed(wire)) return Acad::eInvalidInput;
      // The true argument accepts planar wires only; a closed but twisted loop ends with IsDone
      // false.
      BRepBuilderAPI_MakeFace make(wire, true);
      if (!make.IsDone()) return Acad::eInvalidInput;
      TopoDS_Face face = make.Face();
      // The plane found for a wire may face either side. With reference (0,0,1), a face normal of
      // (0,0,-1) gives a dot product of -1 and is reversed, so loops parallel to the reference
      // plane all face the same way.
      if (FaceNormal(face).Dot(reference) < 0.0) face.Reverse();
      faces.push_back(face);
    }
    return faces.empty() ? Acad::eInvalidInput : Acad::eOk;
  });
  if (status != Acad::eOk) return status;
  for (const TopoDS_Face& face : faces) {
    auto* region = new AcDbRegion;
    region->m_body = solid::MakeShape(face);
    regions.append(region);
  }
  return Acad::eOk;
}

bool AcDbRegion::isNull() const {
  assertReadEnabled();
  return !m_body;
}

// With unit density the surface mass is the area, 6 for a 2 by 3 rectangle. The output is assigned
// only after the properties are computed, so a region without a face leaves it untouched.
Acad::ErrorStatus AcDbRegion::getArea(double& area) const {
  assertReadEnabled();
  TopoDS_Face face;
  if (!FaceOf(m_body, face)) return Acad::eInvalidInput;
  return solid::Guarded([&] {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    area = props.Mass();
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbRegion::getPerimeter(double& perimeter) const {
  assertReadEnabled();
  TopoDS_Face face;
  if (!FaceOf(m_body, face)) return Acad::eInvalidInput;
  return solid::Guarded([&] {
    GProp_GProps props;
    // The linear mass is the summed length of the face's edges, 10 for a 2 by 3 rectangle. Edges
    // of inner loops, where a face read from a file has them, count too.
    BRepGProp::LinearProperties(face, props);
    perimeter = props.Mass();
    return Acad::eOk;
  });
}

// Pairs the surface's location with the oriented normal, so the plane faces the same way as
// normal(). A non-planar surface is an error here, whereas normal() has no status to return and
// falls back on +Z.
Acad::ErrorStatus AcDbRegion::getPlane(AcGePlane& plane) const {
  assertReadEnabled();
  TopoDS_Face face;
  if (!FaceOf(m_body, face)) return Acad::eInvalidInput;
  return solid::Guarded([&] {
    const Handle(Geom_Plane) surface = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
    if (surface.IsNull()) return Acad::eInvalidInput;
    plane = AcGePlane(solid::ToPoint(surface->Location()), solid::ToVector(FaceNormal(face)));
    return Acad::eOk;
  });
}

AcGeVector3d AcDbRegion::normal() const {
  assertReadEnabled();
  TopoDS_Face face;
  if (!FaceOf(m_body, face)) return AcGeVector3d::kZAxis;
  return solid::ToVector(FaceNormal(face));
}

Acad::ErrorStatus AcDbRegion::kvsHostDwgOutFields(AcDbDwgFiler* filer) const {
  // An empty region is written as a null shape, which kvsHostDwgInFields turns back into a null
  // body.
  return solid::WriteShape(filer, m_body ? m_body->value : TopoDS_Shape());
}

Acad::ErrorStatus AcDbRegion::kvsHostDwgInFields(AcDbDwgFiler* filer) {
  TopoDS_Shape shape;
  if (Acad::ErrorStatus status = solid::ReadShape(filer, shape); status != Acad::eOk) return status;
  // A null shape is a valid empty region, but a shape without any face is reported as unreadable.
  // Both checks come before m_body is assigned, so a failed read keeps the old body.
  if (!shape.IsNull()) {
    TopExp_Explorer it(shape, TopAbs_FACE);
    if (!it.More()) return kvs::standin::host::Unreadable(*filer);
  }
  m_body = shape.IsNull() ? nullptr : solid::MakeShape(shape);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::kvsHostTransformBy(const AcGeMatrix3d& xform) {
  // The matrix is judged before the body is looked at, so an empty region refuses the same
  // matrices as a filled one.
  if (!xform.isUniScaledOrtho(solid::BodyTolerance())) return Acad::eCannotScaleNonUniformly;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      if (!kvs::standin::host::Finite(xform(r, c))) return Acad::eCannotScaleNonUniformly;
  if (!m_body) return Acad::eOk;
  std::shared_ptr<const solid::Shape> moved;
  const Acad::ErrorStatus status = solid::Guarded([&] {
    // The result is built beside the old body and swapped in on success. The old shape is not
    // altered, which snapshots sharing it depend on.
    moved = solid::MakeShape(solid::Transformed(m_body->value, xform));
    return Acad::eOk;
  });
  if (status != Acad::eOk) return status;
  m_body = std::move(moved);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::kvsHostGeomExtents(AcDbExtents& extents) const {
  if (!m_body) return Acad::eInvalidExtents;
  AcDbExtents box;
  const Acad::ErrorStatus status = solid::Guarded(
      [&] { return solid::TightExtents(m_body->value, box) ? Acad::eOk : Acad::eInvalidExtents; });
  if (status == Acad::eOk) extents = box;
  return status;
}

Adesk::Boolean AcDbRegion::kvsHostWorldDraw(AcGiWorldDraw* draw) {
  // The answer is kTrue even with nothing to draw or after a failed drawing, so no per-viewport
  // drawing is requested.
  if (!m_body || !draw) return Adesk::kTrue;
  solid::Guarded([&] {
    solid::DrawShape(*draw, m_body->value);
    return Acad::eOk;
  });
  return Adesk::kTrue;
}

std::function<void()> AcDbRegion::kvsEntitySnapshot() {
  // Copying the shared pointer is enough, because bodies are replaced and not edited in place. The
  // function holds a plain this and must be called while the region still exists.
  return [this, body = m_body] { m_body = body; };
}
