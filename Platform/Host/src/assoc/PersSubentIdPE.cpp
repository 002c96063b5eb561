// The sub-entity protocol extension: edges and vertices of lines, arcs, circles, lightweight
// polylines, points, ellipses and splines, numbered as Host/AcDbAssocSubent.h says.
#include <Host/AcDbAssoc.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcGeNurbCurve.h>

#include "entities/EntitySupport.h"
#include "entities/PolylineSegments.h"
#include "rx/HostClass.h"

#include <cmath>
#include <vector>

namespace {

namespace pl = kvs::standin::host::polyline;
using kvs::standin::host::PlaneAxes;

constexpr Adesk::IntPtr kStart = 1, kEnd = 2, kCentre = 3;

struct EdgeShape {
  Adesk::IntPtr id = 0;
  Adesk::IntPtr start = 0, end = 0;  // 0: none
  std::vector<Adesk::IntPtr> others;
};

struct VertexShape {
  Adesk::IntPtr id = 0;
  AcGePoint3d point;
};

// The sub-entities of an entity of one of the classes; false for another class.
struct Shape {
  std::vector<EdgeShape> edges;
  std::vector<VertexShape> vertices;
  const EdgeShape* Edge(Adesk::IntPtr id) const {
    for (const EdgeShape& e : edges)
      if (e.id == id) return &e;
    return nullptr;
  }
  const VertexShape* Vertex(Adesk::IntPtr id) const {
    for (const VertexShape& v : vertices)
      if (v.id == id) return &v;
    return nullptr;
  }
};

AcGeVector3d XAxisOf(const AcGeVector3d& normal) {
  AcGeVector3d x, y;
  PlaneAxes(normal, x, y);
  return x;
}

AcGeCircArc3d ArcOf(const AcDbArc& arc) {
  return AcGeCircArc3d(arc.center(), arc.normal(), XAxisOf(arc.normal()), arc.radius(), arc.startAngle(), arc.endAngle());
}

// A polyline segment's arc in world coordinates, running from the segment's start to its end.
AcGeCircArc3d ArcOf(const pl::Segment& segment, const pl::Plane& plane) {
  const AcGePoint3d centre = plane.World(segment.center);
  const AcGeVector3d normal = plane.normal.normal();
  const AcGeVector3d x = XAxisOf(plane.normal);
  // A clockwise segment is an arc about the reversed normal, whose angles run the other way.
  if (segment.sweep > 0) return AcGeCircArc3d(centre, normal, x, segment.radius, segment.start, segment.start + segment.sweep);
  return AcGeCircArc3d(centre, -normal, x, segment.radius, -segment.start, -segment.start - segment.sweep);
}

bool Describe(const AcDbEntity* entity, Shape& shape) {
  if (!entity) return false;
  if (const auto* line = AcDbLine::cast(entity)) {
    shape.edges.push_back({1, kStart, kEnd, {}});
    shape.vertices = {{kStart, line->startPoint()}, {kEnd, line->endPoint()}};
  } else if (const auto* arc = AcDbArc::cast(entity)) {
    const AcGeCircArc3d curve = ArcOf(*arc);
    shape.edges.push_back({1, kStart, kEnd, {kCentre}});
    shape.vertices = {{kStart, curve.startPoint()}, {kEnd, curve.endPoint()}, {kCentre, arc->center()}};
  } else if (const auto* circle = AcDbCircle::cast(entity)) {
    shape.edges.push_back({1, 0, 0, {kCentre}});
    shape.vertices = {{kCentre, circle->center()}};
  } else if (const auto* point = AcDbPoint::cast(entity)) {
    shape.vertices = {{1, point->position()}};
  } else if (AcDbEllipse::cast(entity) || AcDbSpline::cast(entity)) {
    shape.edges.push_back({1, 0, 0, {}});
  } else if (const auto* polyline = AcDbPolyline::cast(entity)) {
    const pl::Plane plane = pl::PlaneOf(*polyline);
    const unsigned count = polyline->numVerts();
    for (unsigned i = 0; i < count; ++i) {
      AcGePoint2d p;
      polyline->getPointAt(i, p);
      shape.vertices.push_back({static_cast<Adesk::IntPtr>(i + 1), plane.World(p)});
    }
    const std::vector<pl::Segment> segments = pl::SegmentsOf(*polyline);
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto id = static_cast<Adesk::IntPtr>(i + 1);
      EdgeShape edge{id, id, static_cast<Adesk::IntPtr>((i + 1) % count + 1), {}};
      if (segments[i].curved) {
        const Adesk::IntPtr centre = AcDbAssocPersSubentIdPE::kPolylineCentreBase + id;
        edge.others.push_back(centre);
        shape.vertices.push_back({centre, plane.World(segments[i].center)});
      }
      shape.edges.push_back(edge);
    }
  } else {
    return false;
  }
  return true;
}

AcGeCurve3d* EdgeCurve(const AcDbEntity* entity, Adesk::IntPtr index) {
  if (const auto* line = AcDbLine::cast(entity)) return new AcGeLineSeg3d(line->startPoint(), line->endPoint());
  if (const auto* arc = AcDbArc::cast(entity)) return new AcGeCircArc3d(ArcOf(*arc));
  if (const auto* circle = AcDbCircle::cast(entity))
    return new AcGeCircArc3d(circle->center(), circle->normal(), XAxisOf(circle->normal()), circle->radius(), 0.0,
                             kvs::standin::kGeTwoPi);
  if (const auto* ellipse = AcDbEllipse::cast(entity)) {
    // The curve takes the ellipse's parameters, into which the entity's angles turn.
    const double major = ellipse->majorAxis().length();
    double start = 0.0, sweep = 0.0;
    kvs::standin::host::EllipseParameters(ellipse->startAngle(), ellipse->endAngle(), ellipse->radiusRatio(), start,
                                          sweep);
    return new AcGeEllipArc3d(ellipse->center(), ellipse->majorAxis().normal(), ellipse->minorAxis().normal(), major,
                              major * ellipse->radiusRatio(), start, start + sweep);
  }
  if (const auto* spline = AcDbSpline::cast(entity)) {
    int degree = 0;
    Adesk::Boolean rational = false, closed = false, periodic = false;
    AcGePoint3dArray points;
    AcGeDoubleArray knots, weights;
    double pointTol = 0, knotTol = 0;
    if (spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTol, knotTol) != Acad::eOk)
      return nullptr;
    return new AcGeNurbCurve3d(degree, AcGeKnotVector(knots, knotTol), points, weights, periodic);
  }
  if (const auto* polyline = AcDbPolyline::cast(entity)) {
    const std::vector<pl::Segment> segments = pl::SegmentsOf(*polyline);
    const pl::Segment& segment = segments[static_cast<std::size_t>(index - 1)];
    const pl::Plane plane = pl::PlaneOf(*polyline);
    if (segment.curved) return new AcGeCircArc3d(ArcOf(segment, plane));
    return new AcGeLineSeg3d(plane.World(segment.a), plane.World(segment.b));
  }
  return nullptr;
}

Acad::ErrorStatus CheckType(const AcDbSubentId& id, AcDb::SubentType type) {
  if (id.type() != type) return Acad::eWrongSubentityType;
  return Acad::eOk;
}

}  // namespace

AcRxClass* AcDbAssocPersSubentIdPE::isA() const { return desc(); }

AcRxClass* AcDbAssocPersSubentIdPE::desc() {
  static AcRxClass* const cached = [] {
    AcRxClass* peClass = kvs::standin::host::HostClass(u"AcDbAssocPersSubentIdPE");
    static AcDbAssocPersSubentIdPE extension;
    for (AcRxClass* entityClass : {AcDbLine::desc(), AcDbArc::desc(), AcDbCircle::desc(), AcDbPolyline::desc(),
                                   AcDbPoint::desc(), AcDbSpline::desc(), AcDbEllipse::desc()})
      kvs::standin::host::AddHostExtension(entityClass, peClass, &extension);
    return peClass;
  }();
  return cached;
}

static const kvs::standin::host::HostClassRegistrar kvsHostClassRegistrar_AcDbAssocPersSubentIdPE(
    kvs::standin::host::HostClassSpec{u"AcDbAssocPersSubentIdPE", u"AcRxObject", nullptr, nullptr});

Acad::ErrorStatus AcDbAssocPersSubentIdPE::getAllSubentities(const AcDbEntity* entity, AcDb::SubentType type,
                                                            AcArray<AcDbSubentId>& ids) const {
  ids.removeAll();
  Shape shape;
  if (!Describe(entity, shape)) return Acad::eNotApplicable;
  if (type == AcDb::kEdgeSubentType) {
    for (const EdgeShape& e : shape.edges) ids.append(AcDbSubentId(type, e.id));
  } else if (type == AcDb::kVertexSubentType) {
    for (const VertexShape& v : shape.vertices) ids.append(AcDbSubentId(type, v.id));
  } else {
    return Acad::eWrongSubentityType;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocPersSubentIdPE::getEdgeVertexSubentities(const AcDbEntity* entity, const AcDbSubentId& edge,
                                                                   AcDbSubentId& startVertex, AcDbSubentId& endVertex,
                                                                   AcArray<AcDbSubentId>& otherVertices) const {
  startVertex = endVertex = AcDbSubentId();
  otherVertices.removeAll();
  Shape shape;
  if (!Describe(entity, shape)) return Acad::eNotApplicable;
  if (const Acad::ErrorStatus status = CheckType(edge, AcDb::kEdgeSubentType); status != Acad::eOk) return status;
  const EdgeShape* found = shape.Edge(edge.index());
  if (!found) return Acad::eInvalidInput;
  if (found->start) startVertex = AcDbSubentId(AcDb::kVertexSubentType, found->start);
  if (found->end) endVertex = AcDbSubentId(AcDb::kVertexSubentType, found->end);
  for (Adesk::IntPtr other : found->others) otherVertices.append(AcDbSubentId(AcDb::kVertexSubentType, other));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocPersSubentIdPE::getVertexSubentityGeometry(const AcDbEntity* entity,
                                                                     const AcDbSubentId& vertex,
                                                                     AcGePoint3d& point) const {
  Shape shape;
  if (!Describe(entity, shape)) return Acad::eNotApplicable;
  if (const Acad::ErrorStatus status = CheckType(vertex, AcDb::kVertexSubentType); status != Acad::eOk) return status;
  const VertexShape* found = shape.Vertex(vertex.index());
  if (!found) return Acad::eInvalidInput;
  point = found->point;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocPersSubentIdPE::getEdgeSubentityGeometry(const AcDbEntity* entity, const AcDbSubentId& edge,
                                                                   AcGeCurve3d*& curve) const {
  curve = nullptr;
  Shape shape;
  if (!Describe(entity, shape)) return Acad::eNotApplicable;
  if (const Acad::ErrorStatus status = CheckType(edge, AcDb::kEdgeSubentType); status != Acad::eOk) return status;
  if (!shape.Edge(edge.index())) return Acad::eInvalidInput;
  curve = EdgeCurve(entity, edge.index());
  return curve ? Acad::eOk : Acad::eNotApplicable;
}
