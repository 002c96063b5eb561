// The modeler's side of the host's solids and regions: conversions, filing, extents and numbering.
#include "solid/SolidShape.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbPolyline.h>
#include <Windows/Testing/Faults.h>

#include "db/ObjectFiling.h"
#include "tables/HostNames.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeArcOfEllipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <zlib.h>

#include <cmath>
#include <sstream>
#include <string>

namespace kvs::standin::host::solid {

namespace {

// Points a curve that is neither a line nor a conic is sampled at.
constexpr int kCurveSamples = 64;

bool FinitePoint(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

std::uint32_t Checksum(const std::string& text) {
  return static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// The edge through three points of an arc (start, middle, end), or the segment when they are collinear.
bool ArcOrLine(const gp_Pnt& start, const gp_Pnt& middle, const gp_Pnt& end, std::vector<TopoDS_Edge>& edges) {
  if (start.Distance(end) < 1e-9) return false;
  const gp_Vec chord(start, end);
  const gp_Vec side(start, middle);
  if (chord.Crossed(side).Magnitude() <= 1e-12 * chord.SquareMagnitude()) {
    edges.push_back(BRepBuilderAPI_MakeEdge(start, end).Edge());
    return true;
  }
  GC_MakeArcOfCircle arc(start, middle, end);
  if (!arc.IsDone()) return false;
  edges.push_back(BRepBuilderAPI_MakeEdge(arc.Value()).Edge());
  return true;
}

bool PointAt(const AcDbCurve& curve, double param, gp_Pnt& point) {
  AcGePoint3d p;
  if (curve.getPointAtParam(param, p) != Acad::eOk || !FinitePoint(p)) return false;
  point = ToPnt(p);
  return true;
}

bool SampledEdges(const AcDbCurve& curve, std::vector<TopoDS_Edge>& edges) {
  double start = 0.0, end = 0.0;
  if (curve.getStartParam(start) != Acad::eOk || curve.getEndParam(end) != Acad::eOk || !(end > start)) return false;
  BRepBuilderAPI_MakePolygon polygon;
  gp_Pnt last;
  for (int i = 0; i <= kCurveSamples; ++i) {
    gp_Pnt p;
    if (!PointAt(curve, start + (end - start) * i / kCurveSamples, p)) return false;
    if (i > 0 && p.Distance(last) < 1e-9) continue;
    polygon.Add(p);
    last = p;
  }
  if (!polygon.IsDone()) return false;
  for (TopExp_Explorer it(polygon.Wire(), TopAbs_EDGE); it.More(); it.Next()) edges.push_back(TopoDS::Edge(it.Current()));
  return true;
}

bool PolylineEdges(const AcDbPolyline& polyline, std::vector<TopoDS_Edge>& edges) {
  const unsigned count = polyline.numVerts();
  const unsigned segments = polyline.isClosed() ? count : (count > 0 ? count - 1 : 0);
  for (unsigned i = 0; i < segments; ++i) {
    gp_Pnt start, middle, end;
    if (!PointAt(polyline, i, start) || !PointAt(polyline, i + 0.5, middle) || !PointAt(polyline, i + 1.0, end))
      return false;
    if (start.Distance(end) < 1e-9) continue;  // a repeated vertex
    if (!ArcOrLine(start, middle, end, edges)) return false;
  }
  return !edges.empty();
}

}  // namespace

AcGeTol BodyTolerance() {
  AcGeTol tol;
  tol.setEqualPoint(0.0001);
  tol.setEqualVector(0.0001);
  return tol;
}

gp_Trsf ToTrsf(const AcGeMatrix3d& m) {
  gp_Trsf trsf;
  trsf.SetValues(m(0, 0), m(0, 1), m(0, 2), m(0, 3), m(1, 0), m(1, 1), m(1, 2), m(1, 3), m(2, 0), m(2, 1), m(2, 2),
                 m(2, 3));
  return trsf;
}

TopoDS_Shape Transformed(const TopoDS_Shape& shape, const AcGeMatrix3d& xform) {
  if (shape.IsNull()) return shape;
  BRepBuilderAPI_Transform transform(shape, ToTrsf(xform), true);
  return transform.Shape();
}

bool TightExtents(const TopoDS_Shape& shape, AcDbExtents& extents) {
  if (shape.IsNull()) return false;
  Bnd_Box box;
  BRepBndLib::AddOptimal(shape, box, false, false);
  if (box.IsVoid()) return false;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  extents = AcDbExtents(AcGePoint3d(x0, y0, z0), AcGePoint3d(x1, y1, z1));
  return true;
}

const TopTools_IndexedMapOfShape* Shape::Map(TopAbs_ShapeEnum kind) const {
  int slot = 0;
  switch (kind) {
    case TopAbs_FACE: slot = 0; break;
    case TopAbs_EDGE: slot = 1; break;
    case TopAbs_VERTEX: slot = 2; break;
    default: return nullptr;
  }
  std::call_once(m_built[slot], [&] { NumberItems(value, kind, m_maps[slot]); });
  return &m_maps[slot];
}

int Shape::Count(TopAbs_ShapeEnum kind) const {
  const TopTools_IndexedMapOfShape* items = Map(kind);
  return items ? items->Extent() : 0;
}

const TopoDS_Shape* Shape::Item(TopAbs_ShapeEnum kind, int n) const {
  const TopTools_IndexedMapOfShape* items = Map(kind);
  if (!items || n < 1 || n > items->Extent()) return nullptr;
  return &items->FindKey(n);
}

void NumberItems(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind, TopTools_IndexedMapOfShape& items) {
  items.Clear();
  if (!shape.IsNull()) TopExp::MapShapes(shape, kind, items);
}

std::vector<TopoDS_Shape> Numbered(const TopoDS_Shape& shape, bool faces) {
  std::vector<TopoDS_Shape> items(1);
  TopTools_IndexedMapOfShape map;
  NumberItems(shape, faces ? TopAbs_FACE : TopAbs_EDGE, map);
  for (int i = 1; i <= map.Extent(); ++i) items.push_back(map(i));
  return items;
}

int SolidCount(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return 0;
  int count = 0;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) ++count;
  return count;
}

Acad::ErrorStatus Fault(const char* operation) {
  if (const auto fault = kvs::testing::faults().check(std::string("host.solid.") + operation))
    return InjectedStatus(*fault);
  return Acad::eOk;
}

Acad::ErrorStatus WriteShape(AcDbDwgFiler* filer, const TopoDS_Shape& shape) {
  std::string text;
  if (!shape.IsNull()) {
    std::ostringstream out;
    try {
      BRepTools::Write(shape, out, false, false, TopTools_FormatVersion_CURRENT);
    } catch (const Standard_Failure&) {
      filer->setFilerStatus(Acad::eFilerError);
      return Acad::eFilerError;
    }
    text = out.str();
  }
  const std::u16string wide(text.begin(), text.end());
  filer->writeString(wide.c_str());
  filer->writeUInt32(Checksum(text));
  return filer->filerStatus();
}

Acad::ErrorStatus ReadShape(AcDbDwgFiler* filer, TopoDS_Shape& shape) {
  std::u16string wide;
  Adesk::UInt32 checksum = 0;
  filer->readString(wide);
  filer->readUInt32(&checksum);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  std::string text;
  text.reserve(wide.size());
  for (const char16_t c : wide) {
    if (c > 0x7F) return Unreadable(*filer);  // the modeler's text is plain ASCII
    text.push_back(static_cast<char>(c));
  }
  if (Checksum(text) != checksum) return Unreadable(*filer);
  TopoDS_Shape read;
  if (!text.empty()) {
    try {
      std::istringstream in(text);
      BRep_Builder builder;
      BRepTools::Read(read, in, builder);
    } catch (const Standard_Failure&) {
      return Unreadable(*filer);
    }
    if (read.IsNull()) return Unreadable(*filer);
  }
  shape = read;
  return Acad::eOk;
}

bool CurveEdges(const AcDbCurve& curve, std::vector<TopoDS_Edge>& edges) {
  try {
    if (const AcDbLine* line = AcDbLine::cast(&curve)) {
      if (!FinitePoint(line->startPoint()) || !FinitePoint(line->endPoint())) return false;
      if (line->startPoint().distanceTo(line->endPoint()) < 1e-9) return false;
      edges.push_back(BRepBuilderAPI_MakeEdge(ToPnt(line->startPoint()), ToPnt(line->endPoint())).Edge());
      return true;
    }
    if (const AcDbCircle* circle = AcDbCircle::cast(&curve)) {
      if (!(circle->radius() > 0.0) || !FinitePoint(circle->center()) || circle->normal().isZeroLength()) return false;
      const gp_Ax2 axes(ToPnt(circle->center()), gp_Dir(ToVec(circle->normal())));
      edges.push_back(BRepBuilderAPI_MakeEdge(gp_Circ(axes, circle->radius())).Edge());
      return true;
    }
    if (const AcDbEllipse* ellipse = AcDbEllipse::cast(&curve)) {
      const double major = ellipse->majorAxis().length();
      const double minor = major * ellipse->radiusRatio();
      if (!(minor > 0.0) || ellipse->normal().isZeroLength()) return false;
      const gp_Ax2 axes(ToPnt(ellipse->center()), gp_Dir(ToVec(ellipse->normal())),
                        gp_Dir(ToVec(ellipse->majorAxis())));
      const gp_Elips conic(axes, major, minor);
      if (ellipse->isClosed()) {
        edges.push_back(BRepBuilderAPI_MakeEdge(conic).Edge());
        return true;
      }
      double start = 0.0, end = 0.0;
      if (ellipse->getStartParam(start) != Acad::eOk || ellipse->getEndParam(end) != Acad::eOk) return false;
      GC_MakeArcOfEllipse arc(conic, start, end, true);
      if (!arc.IsDone()) return false;
      edges.push_back(BRepBuilderAPI_MakeEdge(arc.Value()).Edge());
      return true;
    }
    if (AcDbArc::cast(&curve)) {
      double start = 0.0, end = 0.0;
      gp_Pnt a, m, b;
      if (curve.getStartParam(start) != Acad::eOk || curve.getEndParam(end) != Acad::eOk) return false;
      if (!PointAt(curve, start, a) || !PointAt(curve, (start + end) / 2, m) || !PointAt(curve, end, b)) return false;
      return ArcOrLine(a, m, b, edges);
    }
    if (const AcDbPolyline* polyline = AcDbPolyline::cast(&curve)) return PolylineEdges(*polyline, edges);
    return SampledEdges(curve, edges);
  } catch (const Standard_Failure&) {
    return false;
  }
}

}  // namespace kvs::standin::host::solid
