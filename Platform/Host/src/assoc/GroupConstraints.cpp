// 2D constraint groups: geometric constraints (checked against the table of
// Host/AcDbAssocConstraints.h), explicit constraints, and deleting constraints.
#include <Host/AcDbAssoc.h>
#include <Windows/Testing/Faults.h>

#include "assoc/AssocSupport.h"
#include "assoc/GroupData.h"
#include "db/ObjectAccess.h"
#include "tables/HostNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assoc = kvs::standin::host::assoc;
using kvs::standin::host::ObjectAccess;

namespace {

// The node kinds of the table.
enum Kind : unsigned { kPoint = 1, kLine = 2, kCircle = 4, kEllipse = 8, kSpline = 16 };
constexpr unsigned kCurves = kLine | kCircle | kEllipse | kSpline;
constexpr unsigned kAny = kPoint | kCurves;

Kind KindOf(const AcConstrainedGeometry& node) {
  if (AcConstrainedPoint::cast(&node)) return kPoint;
  if (AcConstrainedLine::cast(&node)) return kLine;
  if (AcConstrainedCircle::cast(&node)) return kCircle;
  if (AcConstrainedEllipse::cast(&node)) return kEllipse;
  return kSpline;
}

bool AllIn(const std::vector<AcConstrainedGeometry*>& nodes, unsigned kinds) {
  return std::all_of(nodes.begin(), nodes.end(), [&](const AcConstrainedGeometry* n) { return KindOf(*n) & kinds; });
}

bool AnyIs(const std::vector<AcConstrainedGeometry*>& nodes, unsigned kinds) {
  return std::any_of(nodes.begin(), nodes.end(), [&](const AcConstrainedGeometry* n) { return KindOf(*n) & kinds; });
}

// The curve node of an implicit point.
const AcConstrainedGeometry* CurveOf(const AcDbAssoc2dConstraintGroup& group, const AcConstrainedGeometry& node) {
  const auto* point = AcConstrainedImplicitPoint::cast(&node);
  return point ? AcConstrainedGeometry::cast(group.getGroupNodePtr(point->constrainedCurveId())) : nullptr;
}

// Whether the geometries suit the kind (the table in Host/AcDbAssocConstraints.h).
bool Suits(const AcDbAssoc2dConstraintGroup& group, AcGeomConstraint::GeomConstraintType type,
           const std::vector<AcConstrainedGeometry*>& nodes) {
  const std::size_t n = nodes.size();
  switch (type) {
    case AcGeomConstraint::kHorizontal:
    case AcGeomConstraint::kVertical:
      return (n == 1 && AllIn(nodes, kCurves)) || n == 2;
    case AcGeomConstraint::kParallel:
    case AcGeomConstraint::kPerpendicular:
    case AcGeomConstraint::kColinear:
      return n == 2 && AllIn(nodes, kLine);
    case AcGeomConstraint::kCoincident:
      return n == 2 && AnyIs(nodes, kPoint);
    case AcGeomConstraint::kConcentric:
      return n == 2 && AllIn(nodes, kCircle | kEllipse);
    case AcGeomConstraint::kTangent:
      return n == 2 && AllIn(nodes, kLine | kCircle | kEllipse);
    case AcGeomConstraint::kEqualRadius:
    case AcGeomConstraint::kEqualLength:
      return n == 2 && AllIn(nodes, kLine | kCircle);
    case AcGeomConstraint::kSymmetric:
      return n == 3 && KindOf(*nodes[2]) == kLine;
    case AcGeomConstraint::kG2Smooth: {
      if (n != 2) return false;
      std::vector<AcConstrainedGeometry*> curves;
      for (AcConstrainedGeometry* node : nodes) {
        const AcConstrainedGeometry* curve = KindOf(*node) == kPoint ? CurveOf(group, *node) : node;
        if (!curve) return false;
        curves.push_back(const_cast<AcConstrainedGeometry*>(curve));
      }
      return AllIn(curves, kLine | kCircle | kSpline) && AnyIs(curves, kSpline) && curves[0] != curves[1];
    }
    case AcGeomConstraint::kFix:
      return n == 1;
    default:
      return false;
  }
}

std::shared_ptr<AcGeomConstraint> MakeOfKind(AcGeomConstraint::GeomConstraintType type,
                                             const std::vector<AcConstrainedGeometry*>& nodes) {
  switch (type) {
    case AcGeomConstraint::kHorizontal: return assoc::MakeNode<AcHorizontalConstraint>();
    case AcGeomConstraint::kVertical: return assoc::MakeNode<AcVerticalConstraint>();
    case AcGeomConstraint::kParallel: return assoc::MakeNode<AcParallelConstraint>();
    case AcGeomConstraint::kPerpendicular: return assoc::MakeNode<AcPerpendicularConstraint>();
    case AcGeomConstraint::kColinear: return assoc::MakeNode<AcColinearConstraint>();
    case AcGeomConstraint::kCoincident:
      if (AllIn(nodes, kPoint)) return assoc::MakeNode<AcPointCoincidenceConstraint>();
      return assoc::MakeNode<AcPointCurveConstraint>();
    case AcGeomConstraint::kConcentric: return assoc::MakeNode<AcConcentricConstraint>();
    case AcGeomConstraint::kTangent: return assoc::MakeNode<AcTangentConstraint>();
    case AcGeomConstraint::kEqualRadius: return assoc::MakeNode<AcEqualRadiusConstraint>();
    case AcGeomConstraint::kEqualLength: return assoc::MakeNode<AcEqualLengthConstraint>();
    case AcGeomConstraint::kSymmetric: return assoc::MakeNode<AcSymmetricConstraint>();
    case AcGeomConstraint::kG2Smooth: return assoc::MakeNode<AcG2SmoothConstraint>();
    case AcGeomConstraint::kFix: return assoc::MakeNode<AcFixedConstraint>();
    default: return nullptr;
  }
}

// The end points (start and end implicit points) of a curve node.
std::vector<AcConstrainedImplicitPoint*> EndsOf(const AcDbAssoc2dConstraintGroup& group, const AcConstrainedGeometry& node) {
  std::vector<AcConstrainedImplicitPoint*> ends;
  if (const auto* curve = AcConstrainedCurve::cast(&node))
    for (AcGraphNode::Id id : curve->implicitPointIds())
      if (auto* point = AcConstrainedImplicitPoint::cast(group.getGroupNodePtr(id));
          point && (point->pointType() == AcConstrainedImplicitPoint::kStartImplicit ||
                    point->pointType() == AcConstrainedImplicitPoint::kEndImplicit))
        ends.push_back(point);
  return ends;
}

// The points where two curves meet for a G2 constraint: the given points, or the nearest pair of ends.
bool MeetingPoints(const AcDbAssoc2dConstraintGroup& group, const std::vector<AcConstrainedGeometry*>& nodes,
                   std::vector<AcConstrainedGeometry*>& points) {
  if (AllIn(nodes, kPoint)) {
    points = nodes;
    return true;
  }
  const AcConstrainedGeometry* a = KindOf(*nodes[0]) == kPoint ? CurveOf(group, *nodes[0]) : nodes[0];
  const AcConstrainedGeometry* b = KindOf(*nodes[1]) == kPoint ? CurveOf(group, *nodes[1]) : nodes[1];
  std::vector<AcConstrainedImplicitPoint*> endsA = EndsOf(group, *a), endsB = EndsOf(group, *b);
  if (KindOf(*nodes[0]) == kPoint) endsA = {AcConstrainedImplicitPoint::cast(nodes[0])};
  if (KindOf(*nodes[1]) == kPoint) endsB = {AcConstrainedImplicitPoint::cast(nodes[1])};
  double best = std::numeric_limits<double>::infinity();
  for (AcConstrainedImplicitPoint* p : endsA)
    for (AcConstrainedImplicitPoint* q : endsB)
      if (const double d = p->point().distanceTo(q->point()); d < best) {
        best = d;
        points = {p, q};
      }
  return !points.empty();
}

bool Distinct(const std::vector<AcConstrainedGeometry*>& nodes) {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (std::size_t k = i + 1; k < nodes.size(); ++k)
      if (nodes[i] == nodes[k]) return false;
  return true;
}

}  // namespace

void AssocNodeAccess::AddConstraint(AcDbAssoc2dConstraintGroup& group, const std::shared_ptr<AcGeomConstraint>& constraint,
                                    const std::vector<AcConstrainedGeometry*>& geometries, AcGraphNode::Id owner) {
  for (const AcConstrainedGeometry* geometry : geometries) constraint->m_geometries.push_back(geometry->nodeId());
  constraint->m_ownerId = owner;
  Insert(group, constraint);
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::addGeometricalConstraint(AcGeomConstraint::GeomConstraintType type,
                                                                       const AcArray<AcDbFullSubentPath>& paths,
                                                                       AcGeomConstraint** newConstraint,
                                                                       const AcGeMatrix3d*) {
  if (newConstraint) *newConstraint = nullptr;
  if (const Acad::ErrorStatus status = CheckWritable(); status != Acad::eOk) return status;
  if (auto injected =
          kvs::testing::faults().check("host.assoc.addGeometricalConstraint", ObjectAccess::Name(objectId())))
    return kvs::standin::host::InjectedStatus(*injected);
  std::vector<AcConstrainedGeometry*> nodes;
  for (int i = 0; i < paths.length(); ++i) {
    AcConstrainedGeometry* node = nullptr;
    if (AssocNodeAccess::Resolve(*this, paths[i], false, node) != Acad::eAlreadyInGroup) return Acad::eInvalidInput;
    nodes.push_back(node);
  }
  if (!Distinct(nodes) || !Suits(*this, type, nodes)) return Acad::eInvalidInput;
  std::vector<AcConstrainedGeometry*> meeting;
  if (type == AcGeomConstraint::kG2Smooth && !MeetingPoints(*this, nodes, meeting)) return Acad::eInvalidInput;
  std::shared_ptr<AcGeomConstraint> constraint = MakeOfKind(type, nodes);
  std::shared_ptr<AcGeomConstraint> owned;
  if (type == AcGeomConstraint::kG2Smooth) owned = assoc::MakeNode<AcPointCoincidenceConstraint>();
  if (!constraint || (type == AcGeomConstraint::kG2Smooth && !owned)) return Acad::eOutOfMemory;
  assertWriteEnabled();
  AssocNodeAccess::AddConstraint(*this, constraint, nodes);
  if (owned) {
    AssocNodeAccess::AddConstraint(*this, owned, meeting, constraint->nodeId());
    AssocNodeAccess::Own(*constraint, owned->nodeId());
  }
  if (newConstraint) *newConstraint = constraint.get();
  return Acad::eOk;
}

namespace {

// Checks explicit constraint operands: non-null nodes of this group, each once.
bool Operands(const AcDbAssoc2dConstraintGroup& group, const std::vector<AcConstrainedGeometry*>& nodes) {
  for (const AcConstrainedGeometry* node : nodes)
    if (!node || !AssocNodeAccess::DataOf(group).Holds(node)) return false;
  return Distinct(nodes);
}

}  // namespace

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::addDistanceConstraint(
    AcConstrainedGeometry* geometry1, AcConstrainedGeometry* geometry2, AcDistanceConstraint::DirectionType directionType,
    const AcDbObjectId& valueDependencyId, const AcDbObjectId& dimDependencyId, const AcGeVector3d* fixedDirection,
    const AcConstrainedLine* directionLine, AcDistanceConstraint** newConstraint) {
  if (newConstraint) *newConstraint = nullptr;
  if (const Acad::ErrorStatus status = CheckWritable(); status != Acad::eOk) return status;
  if (!Operands(*this, {geometry1, geometry2})) return Acad::eInvalidInput;
  AcGeVector3d direction;
  AcGraphNode::Id lineId = AcGraphNode::kNullId;
  if (directionType == AcDistanceConstraint::kFixedDirection) {
    if (!fixedDirection) return Acad::eInvalidInput;
    AcGePoint3d origin;
    AcGeVector3d x, y;
    m_pData->plane.getCoordSystem(origin, x, y);
    direction = AcGeVector3d(fixedDirection->dotProduct(x), fixedDirection->dotProduct(y), 0.0);
    const double length = direction.length();
    if (!(length > 1e-12) || !std::isfinite(length)) return Acad::eInvalidInput;
    direction = direction / length;
  } else if (directionType == AcDistanceConstraint::kPerpendicularToLine) {
    if (!directionLine || !m_pData->Holds(directionLine)) return Acad::eInvalidInput;
    lineId = directionLine->nodeId();
  } else if (directionType != AcDistanceConstraint::kNotDirected) {
    return Acad::eInvalidInput;
  }
  auto constraint = assoc::MakeNode<AcDistanceConstraint>();
  if (!constraint) return Acad::eOutOfMemory;
  assertWriteEnabled();
  AssocNodeAccess::SetDependencies(*constraint, valueDependencyId, dimDependencyId);
  AssocNodeAccess::SetDistance(*constraint, directionType, direction, lineId);
  AssocNodeAccess::AddConstraint(*this, constraint, {geometry1, geometry2});
  if (newConstraint) *newConstraint = constraint.get();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::addRadiusDiameterConstraint(
    AcConstrainedGeometry* circle, AcRadiusDiameterConstraint::RadiusDiameterConstrType type,
    const AcDbObjectId& valueDependencyId, const AcDbObjectId& dimDependencyId,
    AcRadiusDiameterConstraint** newConstraint) {
  if (newConstraint) *newConstraint = nullptr;
  if (const Acad::ErrorStatus status = CheckWritable(); status != Acad::eOk) return status;
  if (!Operands(*this, {circle}) || !AcConstrainedCircle::cast(circle)) return Acad::eInvalidInput;
  if (type != AcRadiusDiameterConstraint::kCircleRadius && type != AcRadiusDiameterConstraint::kCircleDiameter)
    return Acad::eInvalidInput;
  auto constraint = assoc::MakeNode<AcRadiusDiameterConstraint>();
  if (!constraint) return Acad::eOutOfMemory;
  assertWriteEnabled();
  AssocNodeAccess::SetDependencies(*constraint, valueDependencyId, dimDependencyId);
  AssocNodeAccess::SetRadiusType(*constraint, type);
  AssocNodeAccess::AddConstraint(*this, constraint, {circle});
  if (newConstraint) *newConstraint = constraint.get();
  return Acad::eOk;
}

namespace {

bool ValidSector(AcAngleConstraint::SectorType sector) { return sector >= 0 && sector <= 3; }

}  // namespace

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::addAngleConstraint(AcConstrainedLine* line1, AcConstrainedLine* line2,
                                                                 AcAngleConstraint::SectorType sectorType,
                                                                 const AcDbObjectId& valueDependencyId,
                                                                 const AcDbObjectId& dimDependencyId,
                                                                 AcAngleConstraint** newConstraint) {
  if (newConstraint) *newConstraint = nullptr;
  if (const Acad::ErrorStatus status = CheckWritable(); status != Acad::eOk) return status;
  if (!Operands(*this, {line1, line2}) || !ValidSector(sectorType)) return Acad::eInvalidInput;
  auto constraint = assoc::MakeNode<AcAngleConstraint>();
  if (!constraint) return Acad::eOutOfMemory;
  assertWriteEnabled();
  AssocNodeAccess::SetDependencies(*constraint, valueDependencyId, dimDependencyId);
  AssocNodeAccess::SetSector(*constraint, sectorType);
  AssocNodeAccess::AddConstraint(*this, constraint, {line1, line2});
  if (newConstraint) *newConstraint = constraint.get();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::add3PointAngleConstraint(
    AcConstrainedPoint* point1, AcConstrainedPoint* point2, AcConstrainedPoint* point3,
    AcAngleConstraint::SectorType sectorType, const AcDbObjectId& valueDependencyId,
    const AcDbObjectId& dimDependencyId, Ac3PointAngleConstraint** newConstraint) {
  if (newConstraint) *newConstraint = nullptr;
  if (const Acad::ErrorStatus status = CheckWritable(); status != Acad::eOk) return status;
  if (!Operands(*this, {point1, point2, point3}) || !ValidSector(sectorType)) return Acad::eInvalidInput;
  auto constraint = assoc::MakeNode<Ac3PointAngleConstraint>();
  if (!constraint) return Acad::eOutOfMemory;
  assertWriteEnabled();
  AssocNodeAccess::SetDependencies(*constraint, valueDependencyId, dimDependencyId);
  AssocNodeAccess::SetSector(*constraint, sectorType);
  AssocNodeAccess::AddConstraint(*this, constraint, {point1, point2, point3});
  if (newConstraint) *newConstraint = constraint.get();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::deleteConstraint(AcGeomConstraint* constraint) {
  if (const Acad::ErrorStatus status = CheckWritable(); status != Acad::eOk) return status;
  if (!constraint || !m_pData->Holds(constraint) ||
      constraint->owningCompositeConstraintId() != AcGraphNode::kNullId)
    return Acad::eInvalidInput;
  // The dependencies first: a failed erase leaves everything as it was.
  std::vector<AcDbObjectId> erased;
  if (const auto* explicitOne = AcExplicitConstraint::cast(constraint)) {
    for (const AcDbObjectId& id : {explicitOne->valueDependencyId(), explicitOne->dimDependencyId()}) {
      if (id.isNull() || id.isErased()) continue;
      if (const Acad::ErrorStatus status = assoc::SetErased(id, true); status != Acad::eOk) {
        for (const AcDbObjectId& back : erased) assoc::SetErased(back, false);
        return status;
      }
      erased.push_back(id);
    }
  }
  assertWriteEnabled();
  std::vector<AcGraphNode::Id> gone = AssocNodeAccess::OwnedIds(*constraint);
  gone.push_back(constraint->nodeId());
  std::erase_if(m_pData->nodes, [&](const std::shared_ptr<AcConstraintGroupNode>& node) {
    return std::find(gone.begin(), gone.end(), node->nodeId()) != gone.end();
  });
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssoc2dConstraintGroup::deleteConstrainedGeometry(AcConstrainedGeometry* geometry) {
  if (const Acad::ErrorStatus status = CheckWritable(); status != Acad::eOk) return status;
  if (!geometry || !m_pData->Holds(geometry) || AcConstrainedImplicitPoint::cast(geometry)) return Acad::eInvalidInput;
  std::vector<AcGraphNode::Id> gone = {geometry->nodeId()};
  if (const auto* curve = AcConstrainedCurve::cast(geometry))
    gone.insert(gone.end(), curve->implicitPointIds().begin(), curve->implicitPointIds().end());
  const auto isGone = [&](AcGraphNode::Id id) { return std::find(gone.begin(), gone.end(), id) != gone.end(); };
  for (const auto& node : m_pData->nodes)
    if (const auto* constraint = AcGeomConstraint::cast(node.get()))
      for (AcGraphNode::Id id : AssocNodeAccess::GeometryIds(*constraint))
        if (isGone(id)) return Acad::eInvalidInput;
  if (const Acad::ErrorStatus status = assoc::SetErased(geometry->geomDependencyId(), true); status != Acad::eOk)
    return status;
  assertWriteEnabled();
  std::erase_if(m_pData->nodes,
                [&](const std::shared_ptr<AcConstraintGroupNode>& node) { return isGone(node->nodeId()); });
  return Acad::eOk;
}
