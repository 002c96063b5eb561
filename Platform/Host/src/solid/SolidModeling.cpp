// The 3D solid's modeling operations: extrude, revolve, sweep, booleans and the separation of lumps.
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbRegion.h>

#include "entities/EntitySupport.h"
#include "solid/SolidShape.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <numbers>
#include <vector>

namespace solid = kvs::standin::host::solid;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The region's face; false for an empty region.
bool RegionFace(const AcDbRegion* region, TopoDS_Face& face) {
  if (!region || !region->kvsBody()) return false;
  TopExp_Explorer it(region->kvsBody()->value, TopAbs_FACE);
  if (!it.More()) return false;
  face = TopoDS::Face(it.Current());
  return true;
}

// The shape turned outside out when its volume is negative (a sweep of a reversed face).
TopoDS_Shape Outward(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass() < 0.0 ? shape.Reversed() : shape;
}

// A body made by an operation: it must hold a solid of some volume.
Acad::ErrorStatus Accept(AcDb3dSolid& target, const TopoDS_Shape& shape) {
  if (shape.IsNull() || solid::SolidCount(shape) == 0) return Acad::eGeneralModelingFailure;
  const TopoDS_Shape outward = Outward(shape);
  GProp_GProps props;
  BRepGProp::VolumeProperties(outward, props);
  if (!(props.Mass() > 1e-12)) return Acad::eGeneralModelingFailure;
  target.kvsSetBody(solid::MakeShape(outward));
  return Acad::eOk;
}

// The taper's far profile: the face's outer wire offset inward by the distance (outward when negative)
// and moved along the extrusion; false when the offset vanishes or splits.
bool FarProfile(const TopoDS_Face& face, double inset, const gp_Vec& along, TopoDS_Wire& wire) {
  BRepOffsetAPI_MakeOffset offset(face, GeomAbs_Intersection);
  offset.Perform(-inset);
  if (!offset.IsDone()) return false;
  int wires = 0;
  for (TopExp_Explorer it(offset.Shape(), TopAbs_WIRE); it.More(); it.Next()) {
    wire = TopoDS::Wire(it.Current());
    ++wires;
  }
  if (wires != 1 || !BRep_Tool::IsClosed(wire)) return false;
  // The offset must keep the profile's sense: an inset past the profile's middle turns it inside out.
  BRepBuilderAPI_MakeFace far(wire, true);
  if (!far.IsDone()) return false;
  GProp_GProps props;
  BRepGProp::SurfaceProperties(far.Face(), props);
  if (!(props.Mass() > 1e-12)) return false;
  gp_Trsf move;
  move.SetTranslation(along);
  wire = TopoDS::Wire(wire.Moved(TopLoc_Location(move)));
  return true;
}

// Whether the axis runs through the inside of the face (touching its boundary is allowed).
bool AxisCrossesFace(const TopoDS_Face& face, const gp_Ax1& axis) {
  const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
  if (plane.IsNull()) return false;
  const gp_Pln pln = plane->Pln();
  const gp_Dir normal = pln.Axis().Direction();
  const double along = axis.Direction().Dot(normal);
  if (std::fabs(along) > 1e-9) {
    // The axis meets the plane at one point: refused when the point is inside.
    const gp_Vec toPlane(axis.Location(), pln.Location());
    const double t = toPlane.Dot(gp_Vec(normal)) / along;
    const gp_Pnt hit = axis.Location().Translated(t * gp_Vec(axis.Direction()));
    BRepClass_FaceClassifier classifier(face, hit, 1e-7);
    return classifier.State() == TopAbs_IN;
  }
  if (std::fabs(gp_Vec(pln.Location(), axis.Location()).Dot(gp_Vec(normal))) > 1e-9) return false;  // parallel
  // The axis lies in the plane: refused when the boundary has points on both of its sides.
  const gp_Vec side = gp_Vec(normal).Crossed(gp_Vec(axis.Direction()));
  bool left = false, right = false;
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
    for (int i = 0; i <= 32; ++i) {
      const double u = curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * i / 32;
      const double d = gp_Vec(axis.Location(), curve.Value(u)).Dot(side);
      left = left || d > 1e-7;
      right = right || d < -1e-7;
    }
  }
  return left && right;
}

}  // namespace

Acad::ErrorStatus AcDb3dSolid::extrude(const AcDbRegion* region, double height, double taperAngle) {
  if (Acad::ErrorStatus status = CheckWrite(); status != Acad::eOk) return status;
  TopoDS_Face face;
  if (!RegionFace(region, face) || !std::isfinite(height) || !std::isfinite(taperAngle) || std::fabs(height) < 1e-9 ||
      std::fabs(taperAngle) >= std::numbers::pi / 2)
    return Acad::eInvalidInput;
  if (Acad::ErrorStatus status = solid::Fault("extrude"); status != Acad::eOk) return status;
  const gp_Vec along = height * solid::ToVec(region->normal());
  return solid::Guarded([&] {
    if (std::fabs(taperAngle) < 1e-12) return Accept(*this, BRepPrimAPI_MakePrism(face, along).Shape());
    TopoDS_Wire far;
    if (!FarProfile(face, std::fabs(height) * std::tan(taperAngle), along, far)) return Acad::eGeneralModelingFailure;
    BRepOffsetAPI_ThruSections loft(true, true);
    loft.AddWire(BRepTools::OuterWire(face));
    loft.AddWire(far);
    loft.Build();
    if (!loft.IsDone()) return Acad::eGeneralModelingFailure;
    return Accept(*this, loft.Shape());
  });
}

Acad::ErrorStatus AcDb3dSolid::revolve(const AcDbRegion* region, const AcGePoint3d& axisPoint,
                                       const AcGeVector3d& axisDir, double angleOfRevolution) {
  if (Acad::ErrorStatus status = CheckWrite(); status != Acad::eOk) return status;
  TopoDS_Face face;
  if (!RegionFace(region, face) || !kvs::standin::host::Finite(axisPoint) ||
      !kvs::standin::host::UsableDirection(axisDir) || !std::isfinite(angleOfRevolution) ||
      std::fabs(angleOfRevolution) < 1e-9)
    return Acad::eInvalidInput;
  if (Acad::ErrorStatus status = solid::Fault("revolve"); status != Acad::eOk) return status;
  return solid::Guarded([&] {
    gp_Dir direction(solid::ToVec(axisDir));
    if (angleOfRevolution < 0.0) direction.Reverse();
    const gp_Ax1 axis(solid::ToPnt(axisPoint), direction);
    if (AxisCrossesFace(face, axis)) return Acad::eInvalidInput;
    const double angle = std::fabs(angleOfRevolution);
    if (angle >= kTwoPi - 1e-6) return Accept(*this, BRepPrimAPI_MakeRevol(face, axis).Shape());
    return Accept(*this, BRepPrimAPI_MakeRevol(face, axis, angle).Shape());
  });
}

Acad::ErrorStatus AcDb3dSolid::extrudeAlongPath(const AcDbRegion* region, const AcDbCurve* path, double taperAngle) {
  if (Acad::ErrorStatus status = CheckWrite(); status != Acad::eOk) return status;
  TopoDS_Face face;
  if (!RegionFace(region, face) || !path || !std::isfinite(taperAngle)) return Acad::eInvalidInput;
  if (std::fabs(taperAngle) > 1e-12) return Acad::eNotImplementedYet;
  if (Acad::ErrorStatus status = solid::Fault("sweep"); status != Acad::eOk) return status;
  std::vector<TopoDS_Edge> edges;
  if (!solid::CurveEdges(*path, edges)) return Acad::eInvalidInput;
  return solid::Guarded([&] {
    BRepBuilderAPI_MakeWire spine;
    for (const TopoDS_Edge& edge : edges) spine.Add(edge);
    if (!spine.IsDone()) return Acad::eInvalidInput;
    BRepOffsetAPI_MakePipe pipe(spine.Wire(), face);
    pipe.Build();
    if (!pipe.IsDone()) return Acad::eGeneralModelingFailure;
    return Accept(*this, pipe.Shape());
  });
}

Acad::ErrorStatus AcDb3dSolid::booleanOper(AcDb::BoolOperType operation, AcDb3dSolid* other) {
  if (Acad::ErrorStatus status = CheckWrite(); status != Acad::eOk) return status;
  if (!other || other == this || operation < AcDb::kBoolUnite || operation > AcDb::kBoolSubtract)
    return Acad::eInvalidInput;
  if (!other->objectId().isNull() && !other->isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (Acad::ErrorStatus status = solid::Fault("boolean"); status != Acad::eOk) return status;
  const TopoDS_Shape mine = kvsBody() ? kvsBody()->value : TopoDS_Shape();
  const TopoDS_Shape theirs = other->kvsBody() ? other->kvsBody()->value : TopoDS_Shape();
  TopoDS_Shape result;
  const Acad::ErrorStatus status = solid::Guarded([&] {
    if (mine.IsNull() || theirs.IsNull()) {
      // With an empty side: a union is the other body, an intersection empty, a subtraction unchanged.
      result = operation == AcDb::kBoolUnite ? (mine.IsNull() ? theirs : mine)
               : operation == AcDb::kBoolSubtract ? mine
                                                  : TopoDS_Shape();
      return Acad::eOk;
    }
    TopoDS_Shape raw;
    if (operation == AcDb::kBoolUnite) {
      BRepAlgoAPI_Fuse op(mine, theirs);
      if (op.HasErrors()) return Acad::eGeneralModelingFailure;
      raw = op.Shape();
    } else if (operation == AcDb::kBoolIntersect) {
      BRepAlgoAPI_Common op(mine, theirs);
      if (op.HasErrors()) return Acad::eGeneralModelingFailure;
      raw = op.Shape();
    } else {
      BRepAlgoAPI_Cut op(mine, theirs);
      if (op.HasErrors()) return Acad::eGeneralModelingFailure;
      raw = op.Shape();
    }
    if (solid::SolidCount(raw) == 0) return Acad::eOk;  // nothing left
    ShapeUpgrade_UnifySameDomain unify(raw, true, true, true);
    unify.Build();
    result = unify.Shape();
    return Acad::eOk;
  });
  if (status != Acad::eOk) return status;
  kvsSetBody(result.IsNull() || solid::SolidCount(result) == 0 ? nullptr : solid::MakeShape(result));
  other->kvsSetBody(nullptr);
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::separateBody(AcArray<AcDb3dSolid*>& newSolids) {
  if (Acad::ErrorStatus status = CheckWrite(); status != Acad::eOk) return status;
  if (Acad::ErrorStatus status = solid::Fault("separate"); status != Acad::eOk) return status;
  if (!kvsBody()) return Acad::eOk;
  std::vector<TopoDS_Shape> lumps;
  for (TopExp_Explorer it(kvsBody()->value, TopAbs_SOLID); it.More(); it.Next()) lumps.push_back(it.Current());
  if (lumps.size() < 2) return Acad::eOk;
  for (std::size_t i = 1; i < lumps.size(); ++i) {
    auto* lump = new AcDb3dSolid;
    lump->kvsSetBody(solid::MakeShape(lumps[i]));
    newSolids.append(lump);
  }
  const AcGeMatrix3d transform = kvsBodyTransform();
  kvsSetBody(solid::MakeShape(lumps[0]));
  m_transform = transform;
  return Acad::eOk;
}
