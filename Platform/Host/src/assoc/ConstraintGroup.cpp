// 2D constraint groups: the plane, the node list and its rollback, and the constrained geometry made
// from sub-entity paths (with its implicit points and geometry dependencies).
#include <Host/AcDbAssoc.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcGeNurbCurve.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include "assoc/AssocSupport.h"
#include "assoc/GroupData.h"
#include "db/ObjectAccess.h"
#include "rx/HostClass.h"
#include "tables/HostNames.h"

#include <memory>

using kvs::standin::host::ObjectAccess;
namespace assoc = kvs::standin::host::assoc;

// Keeps a work plane and a list of nodes, and turns sub-entity paths into geometry nodes on that
// list. The public calls check access and pass the path to Resolve, which returns the node already
// there or, when asked to create, builds one through MakeDependency and Insert. An edge gives a
// curve node together with its implicit points, and a vertex of a curve is answered by one of
// those points. Nodes refer to each other by id, and the dependencies they name are database
// objects that are erased and restored with the group.
KVS_HOST_DEFINE_CLASS(AcDbAssoc2dConstraintGroup, AcDbAssocAction, u"ACDBASSOC2DCONSTRAINTGROUP")

namespace {

// A point in the coordinates of the plane (its origin and axes).
AcGePoint3d InPlane(const AcGePlane& plane, const AcGePoint3d& world) {
  // The dot products are distances along the axes when these are unit vectors. With origin
  // (10,0,0) and the world's own axes, (12,3,0) becomes (2,3,0); the third value is the height
  // above the plane.
  AcGePoint3d origin;
  AcGeVector3d x, y;
  plane.getCoordSystem(origin, x, y);
  const AcGeVector3d v = world - origin;
  return {v.dotProduct(x), v.dotProduct(y), v.dotProduct(plane.normal())};
}

// The implicit points a curve has: start, end and mid when open, centre for circular curves.
struct CurvePoints {
  bool open = false;
  AcGePoint3d start, end, mid;
  bool hasCentre = false;
  AcGePoint3d centre;
};

// Collects the parameter range and decides whether the curve is closed, then fills the end points
// and the mid point for open curves only. Unbounded lines and rays count as closed here, so they
// get no implicit points.
CurvePoints PointsOf(const AcGeCurve3d& curve) {
  CurvePoints points;
  AcGePoint3d start, end;
  const bool bounded = curve.hasStartPoint(start) && curve.hasEndPoint(end);
  double from = 0, to = 0;
  bool closed = !bounded || start.isEqualTo(end);
  switch (curve.type()) {
    case AcGe::kLineSeg3d:
      from = 0, to = 1;
      break;
    case AcGe::kCircArc3d: {
      const auto& arc = static_cast<const AcGeCircArc3d&>(curve);
      from = arc.startAng(), to = arc.endAng();
      // The sweep decides for arcs, overriding the end point comparison; the small tolerance keeps
      // rounding in the angles from turning a full circle into an open arc.
      closed = to - from >= kvs::standin::kGeTwoPi - 1e-12;
      points.hasCentre = true;
      points.centre = arc.center();
      break;
    }
    case AcGe::kEllipArc3d: {
      const auto& arc = static_cast<const AcGeEllipArc3d&>(curve);
      from = arc.startAng(), to = arc.endAng();
      closed = to - from >= kvs::standin::kGeTwoPi - 1e-12;
      break;
    }
    case AcGe::kNurbCurve3d: {
      AcGeInterval interval;
      static_cast<const AcGeNurbCurve3d&>(curve).getInterval(interval);
      from = interval.lowerBound(), to = interval.upperBound();
      break;
    }
    default:
      break;
  }
  if (!closed) {
    points.open = true;
    points.start = start;
    points.end = end;
    // The middle is taken in the parameter, not in length: an arc from 0 to pi/2 is evaluated at
    // pi/4. On a spline this point need not halve the length.
    points.mid = curve.evalPoint((from + to) / 2);
  }
  return points;
}

// The node class of an edge curve's kind; null for a kind the group does not take.
std::shared_ptr<AcConstrainedCurve> CurveNodeOf(const AcGeCurve3d& curve, const AcDbEntity& entity) {
  switch (curve.type()) {
    case AcGe::kLineSeg3d:
    case AcGe::kLine3d:
    case AcGe::kRay3d:
      // Segments, lines and rays share one node class; AddCurve keeps the curve type in m_kind,
      // which still tells them apart.
      return assoc::MakeNode<AcConstrainedLine>();
    case AcGe::kCircArc3d:
      // A circle and an arc arrive with the same curve type, so the entity's class decides. An arc
      // edge of an entity that is not an AcDbCircle gets the arc node.
      if (AcDbCircle::cast(&entity)) return assoc::MakeNode<AcConstrainedCircle>();
      return assoc::MakeNode<AcConstrainedArc>();
    case AcGe::kEllipArc3d:
      return assoc::MakeNode<AcConstrainedEllipse>();
    case AcGe::kNurbCurve3d:
      return assoc::MakeNode<AcConstrainedSpline>();
    default:
      return nullptr;
  }
}

// Null when the entity has no such protocol extension; Resolve reports that as eNotApplicable.
const AcDbAssocPersSubentIdPE* ExtensionOf(const AcDbEntity& entity) {
  return AcDbAssocPersSubentIdPE::cast(entity.queryX(AcDbAssocPersSubentIdPE::desc()));
}

}  // namespace

// The node id and group id are set here, so neither may be relied on before this call. The node's
// group id is what later leads from a constraint back to its group.
void AssocNodeAccess::Insert(AcDbAssoc2dConstraintGroup& group, const std::shared_ptr<AcConstraintGroupNode>& node) {
  node->m_nodeId = group.m_pData->nextId++;
  node->m_groupId = group.objectId();
  group.m_pData->nodes.push_back(node);
}

// A geometry dependency on the entity for the sub-entity; the null id when a step fails (what was
// made is erased).
AcDbObjectId AssocNodeAccess::MakeDependency(AcDbAssoc2dConstraintGroup& group, const AcDbObjectId& entityId, const AcDbSubentId& subentId,
                                   Acad::ErrorStatus& status) {
  auto* dependency = new AcDbAssocGeomDependency();
  if (!dependency) {
    status = Acad::eOutOfMemory;
    return AcDbObjectId();
  }
  AcDbObjectId id;
  status = group.database()->addAcDbObject(id, dependency);
  // Until the database has accepted the object it still belongs to this function and is deleted
  // directly. After that the database owns it, and a failure must erase it instead.
  if (status != Acad::eOk) {
    delete dependency;
    return AcDbObjectId();
  }
  dependency->setOwnerId(group.objectId());
  status = dependency->setSubentity(subentId);
  if (status == Acad::eOk) status = dependency->attachToObject(AcDbCompoundObjectId(entityId));
  if (status != Acad::eOk) dependency->erase();
  // A newly added object is still open, so it is closed on the failure path too.
  dependency->close();
  return status == Acad::eOk ? id : AcDbObjectId();
}

// The explicit (non-implicit) geometry node of exactly this path.
AcConstrainedGeometry* AssocNodeAccess::Explicit(const AcDbAssoc2dConstraintGroup& group, const AcDbFullSubentPath& path) {
  for (const auto& node : group.m_pData->nodes) {
    auto* geometry = AcConstrainedGeometry::cast(node.get());
    if (geometry && geometry->m_hasPath && !AcConstrainedImplicitPoint::cast(geometry) && geometry->m_path == path)
      return geometry;
  }
  return nullptr;
}

// Searches just this curve's own points. A point without a path, such as a mid point, cannot
// match.
AcConstrainedImplicitPoint* AssocNodeAccess::ImplicitOf(const AcDbAssoc2dConstraintGroup& group, const AcConstrainedCurve& curve,
                                              const AcDbFullSubentPath& vertexPath) {
  for (AcGraphNode::Id id : curve.m_implicitPoints) {
    auto* point = AcConstrainedImplicitPoint::cast(group.m_pData->Node(id));
    if (point && point->m_hasPath && point->m_path == vertexPath) return point;
  }
  return nullptr;
}

// Makes the curve node of an edge path with its implicit points and its dependency.
Acad::ErrorStatus AssocNodeAccess::AddCurve(AcDbAssoc2dConstraintGroup& group, const AcDbEntity& entity, const AcDbAssocPersSubentIdPE& pe,
                                  const AcDbFullSubentPath& path, AcConstrainedGeometry*& geometry) {
  AcGeCurve3d* curve = nullptr;
  if (const Acad::ErrorStatus status = pe.getEdgeSubentityGeometry(&entity, path.subentId(), curve);
      status != Acad::eOk)
    return status;
  // The geometry call hands over a new curve, which this owner frees on each return below.
  std::unique_ptr<AcGeCurve3d> owned(curve);
  std::shared_ptr<AcConstrainedCurve> node = CurveNodeOf(*curve, entity);
  if (!node) return Acad::eNotApplicable;
  AcDbSubentId start, end;
  AcArray<AcDbSubentId> others;
  if (const Acad::ErrorStatus status = pe.getEdgeVertexSubentities(&entity, path.subentId(), start, end, others);
      status != Acad::eOk)
    return status;
  const CurvePoints points = PointsOf(*curve);
  struct Implicit {
    AcConstrainedImplicitPoint::ImplicitPointType type;
    AcGePoint3d point;
    AcDbSubentId vertex;
  };
  std::vector<Implicit> implicits;
  if (points.open) {
    implicits.push_back({AcConstrainedImplicitPoint::kStartImplicit, points.start, start});
    implicits.push_back({AcConstrainedImplicitPoint::kEndImplicit, points.end, end});
    // The mid point is not a vertex of the edge, so it gets an empty sub-entity id and later no
    // path.
    implicits.push_back({AcConstrainedImplicitPoint::kMidImplicit, points.mid, AcDbSubentId()});
  }
  // The centre takes the first of the edge's other vertices as its sub-entity, when there is one.
  // A full circle has only this point; an open arc has it after start, end and mid.
  if (points.hasCentre)
    implicits.push_back({AcConstrainedImplicitPoint::kCenterImplicit, points.centre,
                         others.isEmpty() ? AcDbSubentId() : others[0]});
  std::vector<std::shared_ptr<AcConstrainedImplicitPoint>> made;
  // The points are allocated before the dependency is made, so running out of memory here leaves
  // no database object behind.
  for (std::size_t i = 0; i < implicits.size(); ++i) {
    auto point = assoc::MakeNode<AcConstrainedImplicitPoint>();
    if (!point) return Acad::eOutOfMemory;
    made.push_back(point);
  }
  Acad::ErrorStatus status = Acad::eOk;
  const AcDbObjectId dependency = MakeDependency(group, path.objectIds().last(), path.subentId(), status);
  if (dependency.isNull()) return status;

  node->m_geomDependencyId = dependency;
  node->m_path = path;
  node->m_hasPath = true;
  node->m_kind = curve->type();
  // The curve goes in first because its points store its id. With nextId at 7, an open arc gets 7
  // and its start, end, mid and centre get 8, 9, 10 and 11.
  Insert(group, node);
  for (std::size_t i = 0; i < made.size(); ++i) {
    AcConstrainedImplicitPoint& point = *made[i];
    point.m_type = implicits[i].type;
    point.m_curveId = node->nodeId();
    point.m_point = InPlane(group.m_pData->plane, implicits[i].point);
    point.m_kind = kvs::standin::GeKind::kPosition3d;
    // Only a point with a real vertex gets a path, and only a point with a path can be found by
    // one.
    if (implicits[i].vertex.type() == AcDb::kVertexSubentType) {
      point.m_path = AcDbFullSubentPath(path.objectIds(), implicits[i].vertex);
      point.m_hasPath = true;
    }
    Insert(group, made[i]);
    node->m_implicitPoints.push_back(point.nodeId());
  }
  geometry = node.get();
  return Acad::eOk;
}

// The node of the path: an existing one (eAlreadyInGroup), a new one when create (eOk), else
// eKeyNotFound; the other statuses of Host/AcDbAssocConstraints.h.
Acad::ErrorStatus AssocNodeAccess::Resolve(AcDbAssoc2dConstraintGroup& group, const AcDbFullSubentPath& path, bool create,
                                 AcConstrainedGeometry*& geometry) {
  geometry = nullptr;
  if (path.objectIds().isEmpty()) return Acad::eInvalidInput;
  const AcDb::SubentType type = path.subentId().type();
  if (type != AcDb::kEdgeSubentType && type != AcDb::kVertexSubentType) return Acad::eWrongSubentityType;
  if ((geometry = Explicit(group, path))) return Acad::eAlreadyInGroup;

  const AcDbObjectId entityId = path.objectIds().last();
  if (const Acad::ErrorStatus status = ObjectAccess::CheckExists(entityId, false); status != Acad::eOk) return status;
  const AcDbEntity* entity = AcDbEntity::cast(assoc::Peek(entityId));
  if (!entity) return Acad::eNotThatKindOfClass;
  const AcDbAssocPersSubentIdPE* pe = ExtensionOf(*entity);
  if (!pe) return Acad::eNotApplicable;

  if (type == AcDb::kEdgeSubentType) {
    // The geometry is fetched only to learn whether the edge exists, so a bad edge reports its own
    // status rather than eKeyNotFound, even when nothing is to be created. AddCurve fetches it
    // again.
    AcGeCurve3d* probe = nullptr;
    if (const Acad::ErrorStatus status = pe->getEdgeSubentityGeometry(entity, path.subentId(), probe);
        status != Acad::eOk)
      return status;
    delete probe;
    if (!create) return Acad::eKeyNotFound;
    return AddCurve(group, *entity, *pe, path, geometry);
  }

  AcArray<AcDbSubentId> edges;
  pe->getAllSubentities(entity, AcDb::kEdgeSubentType, edges);
  // No edges means the vertex cannot belong to a curve, so it gets an explicit node with its own
  // dependency.
  if (edges.isEmpty()) {
    // A point entity: a point node of its own.
    AcGePoint3d position;
    if (const Acad::ErrorStatus status = pe->getVertexSubentityGeometry(entity, path.subentId(), position);
        status != Acad::eOk)
      return status;
    if (!create) return Acad::eKeyNotFound;
    auto node = assoc::MakeNode<AcConstrainedPoint>();
    if (!node) return Acad::eOutOfMemory;
    Acad::ErrorStatus status = Acad::eOk;
    node->m_geomDependencyId = MakeDependency(group, entityId, path.subentId(), status);
    if (node->m_geomDependencyId.isNull()) return status;
    node->m_path = path;
    node->m_hasPath = true;
    node->m_kind = kvs::standin::GeKind::kPosition3d;
    node->m_point = InPlane(group.m_pData->plane, position);
    Insert(group, node);
    geometry = node.get();
    return Acad::eOk;
  }

  // A vertex of a curve: the implicit point of the first edge that has it.
  std::vector<AcDbFullSubentPath> candidates;
  // An edge whose vertices cannot be read is passed over. The others are kept in entity order,
  // which decides the edge to add below.
  for (int i = 0; i < edges.length(); ++i) {
    AcDbSubentId start, end;
    AcArray<AcDbSubentId> others;
    if (pe->getEdgeVertexSubentities(entity, edges[i], start, end, others) != Acad::eOk) continue;
    bool has = start == path.subentId() || end == path.subentId();
    for (int k = 0; k < others.length(); ++k) has = has || others[k] == path.subentId();
    if (has) candidates.emplace_back(path.objectIds(), edges[i]);
  }
  if (candidates.empty()) return Acad::eInvalidInput;
  // Edges already in the group are tried before one is added. If the vertex joins edges 1 and 2
  // and only edge 2 is in the group, the point of edge 2 is returned, though edge 1 comes first.
  for (const AcDbFullSubentPath& edgePath : candidates) {
    auto* curve = AcConstrainedCurve::cast(Explicit(group, edgePath));
    if (!curve) continue;
    if ((geometry = ImplicitOf(group, *curve, path))) return Acad::eAlreadyInGroup;
  }
  if (!create) return Acad::eKeyNotFound;
  AcConstrainedGeometry* made = nullptr;
  // The first edge is in the group but has no point for this vertex; adding it again would put two
  // nodes on one path.
  if (AcConstrainedCurve::cast(Explicit(group, candidates.front()))) return Acad::eInvalidInput;
  if (const Acad::ErrorStatus status = AddCurve(group, *entity, *pe, candidates.front(), made); status != Acad::eOk)
    return status;
  // AddCurve made all points of the edge, and the one at the asked vertex is picked out. The
  // caller gets that point, not the curve.
  geometry = ImplicitOf(group, *AcConstrainedCurve::cast(made), path);
  return geometry ? Acad::eOk : Acad::eInvalidInput;
}

AcDbAssoc2dConstraintGroup::AcDbAssoc2dConstraintGroup() : m_pData(std::make_shared<Data>()) {}

AcDbAssoc2dConstraintGroup::AcDbAssoc2dConstraintGroup(const AcGePlane& plane) : AcDbAssoc2dConstraintGroup() {
  m_pData->plane = plane;
}

AcDbAssoc2dConstraintGroup::~AcDbAssoc2dConstraintGroup() = default;

const AcGePlane& AcDbAssoc2dConstraintGroup::getWorkPlane() const {
  assertReadEnabled();
  return m_pData->plane;
}

// Returns a status where the assert calls return nothing. A database is required because
// MakeDependency adds its object to the group's database.
Acad::ErrorStatus AcDbAssoc2dConstraintGroup::CheckWritable() {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!database()) return Acad::eNoDatabase;
  return Acad::eOk;
}

// Moves the plane alone. Point nodes hold plane coordinates, so a point at (2,3) keeps these
// numbers when the plane is shifted or turned.
Acad::ErrorStatus AcDbAssoc2dConstraintGroup::transformActionBy(const AcGeMatrix3d& transform) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  // A test can make this call fail for a group by name; it returns before the plane is touched.
  if (auto injected = kvs::testing::faults().check("host.assoc.transformActionBy", ObjectAccess::Name(objectId())))
    return kvs::standin::host::InjectedStatus(*injected);
  assertWriteEnabled();
  m_pData->plane.transformBy(transform);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::addConstrainedGeometry(const AcDbFullSubentPath& path,
                                                                     AcConstrainedGeometry*& geometry) {
  geometry = nullptr;
  if (const Acad::ErrorStatus status = CheckWritable(); status != Acad::eOk) return status;
  assertWriteEnabled();
  return AssocNodeAccess::Resolve(*this, path, true, geometry);
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::getConstrainedGeometry(const AcDbFullSubentPath& path,
                                                                     AcConstrainedGeometry*& geometry,
                                                                     bool createArtificial) {
  geometry = nullptr;
  // Creating changes the group and needs write access; a plain lookup needs read access and
  // changes nothing.
  if (createArtificial) {
    if (const Acad::ErrorStatus status = CheckWritable(); status != Acad::eOk) return status;
    assertWriteEnabled();
  } else {
    assertReadEnabled();
  }
  const Acad::ErrorStatus status = AssocNodeAccess::Resolve(*this, path, createArtificial, geometry);
  // A node found is success here, while addConstrainedGeometry passes eAlreadyInGroup on with the
  // node set. A lookup that finds nothing gives eKeyNotFound.
  return status == Acad::eAlreadyInGroup ? Acad::eOk : status;
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::getConstraints(AcArray<AcGeomConstraint*>& constraints) const {
  assertReadEnabled();
  constraints.removeAll();
  // Constraints owned by a composite are left out; they are reached through the composite's
  // getOwnedConstraints.
  for (const auto& node : m_pData->nodes)
    if (auto* constraint = AcGeomConstraint::cast(node.get());
        constraint && constraint->owningCompositeConstraintId() == AcGraphNode::kNullId)
      constraints.append(constraint);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::getConstrainedGeometries(AcArray<AcConstrainedGeometry*>& geometries) const {
  assertReadEnabled();
  geometries.removeAll();
  for (const auto& node : m_pData->nodes)
    if (auto* geometry = AcConstrainedGeometry::cast(node.get())) geometries.append(geometry);
  return Acad::eOk;
}

// Makes no access check, since constraint nodes call it on a group they read without opening.
AcConstraintGroupNode* AcDbAssoc2dConstraintGroup::getGroupNodePtr(AcGraphNode::Id nodeId) const {
  return m_pData->Node(nodeId);
}

std::function<void()> AcDbAssoc2dConstraintGroup::kvsSnapshot() {
  // Copies the plane, the id counter and the node list. The list holds shared pointers, so nodes
  // removed later stay alive for the rollback, and nodes added later drop off the list.
  return [this, parent = AcDbAssocAction::kvsSnapshot(), saved = *m_pData]() {
    parent();
    *m_pData = saved;
  };
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::subErase(bool erasing) {
  // The group's dependencies go (and come back) with it.
  for (const auto& node : m_pData->nodes) {
    if (const auto* geometry = AcConstrainedGeometry::cast(node.get()))
      assoc::SetErased(geometry->geomDependencyId(), erasing);
    // An explicit constraint names two dependencies, one for its value and one for its dimension,
    // and both follow the group.
    if (const auto* constraint = AcExplicitConstraint::cast(node.get())) {
      assoc::SetErased(constraint->valueDependencyId(), erasing);
      assoc::SetErased(constraint->dimDependencyId(), erasing);
    }
  }
  return AcDbAssocAction::subErase(erasing);
}
