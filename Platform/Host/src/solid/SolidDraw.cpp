// The world drawing of a body through the host's graphics.
#include "solid/SolidDraw.h"

#include "entities/EntitySupport.h"
#include "solid/SolidShape.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <cmath>
#include <numbers>
#include <vector>

namespace kvs::standin::host::solid {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Draws each face as its own shell, so that each can carry its own selection marker.
void DrawFaces(AcGiWorldDraw& draw, const TopoDS_Shape& shape, double deviation) {
  // Meshing stores triangles in the shape itself. The copy keeps them out of the body, which is
  // shared and passed as const.
  const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape).Shape();
  // The first false makes deviation an absolute distance, not one relative to edge size; 0.5 is
  // the angular limit in radians, and the last false keeps meshing on one thread.
  BRepMesh_IncrementalMesh mesh(copy, deviation, false, 0.5, false);
  const std::vector<TopoDS_Shape> faces = Numbered(copy, true);
  for (std::size_t n = 1; n < faces.size(); ++n) {
    const TopoDS_Face& face = TopoDS::Face(faces[n]);
    TopLoc_Location location;
    const Handle(Poly_Triangulation) triangles = BRep_Tool::Triangulation(face, location);
    // A face without triangles is skipped but keeps its number, so the markers of later faces do
    // not shift.
    if (triangles.IsNull() || triangles->NbTriangles() == 0) continue;
    const gp_Trsf place = location.Transformation();
    std::vector<AcGePoint3d> vertices;
    // Nodes are stored in the face's local frame and need its location applied to land in world
    // coordinates.
    for (int i = 1; i <= triangles->NbNodes(); ++i) vertices.push_back(ToPoint(triangles->Node(i).Transformed(place)));
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    std::vector<Adesk::Int32> list;
    for (int i = 1; i <= triangles->NbTriangles(); ++i) {
      int a = 0, b = 0, c = 0;
      triangles->Triangle(i).Get(a, b, c);
      // Triangles wind with the surface, not with the face. On a reversed face (1,2,3) becomes
      // (1,3,2), which goes into the list as 3,0,2,1: the corner count, then zero-based indices.
      if (reversed) std::swap(b, c);
      list.insert(list.end(), {3, a - 1, b - 1, c - 1});
    }
    // Face 2 gets marker 9 and edge 2 gets marker 10. Remainders of 1 and 2 on division by 4 keep
    // the two kinds apart.
    draw.subEntityTraits().setSelectionMarker(static_cast<Adesk::LongPtr>(4 * n + 1));
    draw.geometry().shell(static_cast<Adesk::UInt32>(vertices.size()), vertices.data(),
                          static_cast<Adesk::UInt32>(list.size()), list.data());
  }
}

void DrawEdge(AcGiWorldDraw& draw, const TopoDS_Edge& edge, double deviation) {
  const BRepAdaptor_Curve curve(edge);
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  // The slack lets a full turn that rounding left slightly short still count as closed. The flag
  // is used only for circles and ellipses, whose parameters are angles.
  const bool whole = last - first >= kTwoPi - 1e-9;
  if (curve.GetType() == GeomAbs_Circle) {
    const gp_Circ circle = curve.Circle();
    const AcGePoint3d center = ToPoint(circle.Location());
    const AcGeVector3d normal = ToVector(circle.Axis().Direction());
    if (whole) {
      draw.geometry().circle(center, circle.Radius(), normal);
    } else {
      // The arc is given by a start vector and a sweep about the normal: parameters from 90 to 180
      // degrees start at 90 and sweep 90.
      const AcGeVector3d start = ToPoint(curve.Value(first)) - center;
      draw.geometry().circularArc(center, circle.Radius(), normal, start, last - first);
    }
    return;
  }
  if (curve.GetType() == GeomAbs_Ellipse) {
    const gp_Elips ellipse = curve.Ellipse();
    const AcGeVector3d normal = ToVector(ellipse.Axis().Direction());
    AcGeVector3d xAxis, yAxis;
    PlaneAxes(normal, xAxis, yAxis);
    const AcGeVector3d major = ToVector(ellipse.XAxis().Direction());
    // The tilt is the major axis's angle within the axes PlaneAxes derives from the normal. A
    // major axis along yAxis gives atan2(1, 0), a quarter turn.
    const double tilt = std::atan2(major.dotProduct(yAxis), major.dotProduct(xAxis));
    draw.geometry().ellipticalArc(ToPoint(ellipse.Location()), normal, ellipse.MajorRadius(), ellipse.MinorRadius(),
                                  whole ? 0.0 : first, whole ? kTwoPi : last, tilt);
    return;
  }
  std::vector<AcGePoint3d> points;
  if (curve.GetType() == GeomAbs_Line) {
    points = {ToPoint(curve.Value(first)), ToPoint(curve.Value(last))};
  } else {
    GCPnts_QuasiUniformDeflection samples(curve, deviation);
    if (samples.IsDone())
      for (int i = 1; i <= samples.NbPoints(); ++i) points.push_back(ToPoint(samples.Value(i)));
  }
  // Sampling that fails leaves no points, and the edge is then not drawn.
  if (points.size() >= 2) draw.geometry().polyline(static_cast<Adesk::UInt32>(points.size()), points.data());
}

}  // namespace

void DrawShape(AcGiWorldDraw& draw, const TopoDS_Shape& shape) {
  if (shape.IsNull()) return;
  AcDbExtents extents;
  AcGePoint3d centre;
  // Without extents the centre stays at the default point, and the deviation is asked for there.
  if (TightExtents(shape, extents)) centre = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) / 2.0;
  double deviation = draw.deviation(kAcGiMaxDevForCurve, centre);
  // The mesher and the sampler need a positive finite deviation, so NaN, infinity, zero and
  // negative answers become 0.01.
  if (!std::isfinite(deviation) || deviation <= 0.0) deviation = 0.01;
  (void)draw.numberOfIsolines();  // read as the host does; isolines are not drawn
  if (draw.regenType() == kAcGiShadedDisplay) {
    draw.subEntityTraits().setFillType(kAcGiFillAlways);  // shaded faces are filled
    DrawFaces(draw, shape, deviation);
  } else {
    const std::vector<TopoDS_Shape> edges = Numbered(shape, false);
    // Numbering starts at 1, so slot 0 is passed over here as in DrawFaces.
    for (std::size_t n = 1; n < edges.size(); ++n) {
      const TopoDS_Edge& edge = TopoDS::Edge(edges[n]);
      // A degenerated edge, such as the one at a sphere's pole, has no 3D curve to draw. Its
      // number stays taken.
      if (BRep_Tool::Degenerated(edge)) continue;
      draw.subEntityTraits().setSelectionMarker(static_cast<Adesk::LongPtr>(4 * n + 2));
      DrawEdge(draw, edge, deviation);
    }
  }
  // Resets the marker so that whatever is drawn next does not inherit the last face's or edge's.
  draw.subEntityTraits().setSelectionMarker(0);
}

}  // namespace kvs::standin::host::solid
