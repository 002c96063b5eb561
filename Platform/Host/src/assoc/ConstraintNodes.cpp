// The classes of a constraint group's nodes and their read-only answers.
#include <Host/AcDbAssoc.h>

#include "assoc/AssocSupport.h"
#include "assoc/GroupData.h"
#include "rx/HostClass.h"

// Registers the node classes with their bases, which the casts across the group code rely on, and
// answers questions about a node's paths and relations. Nodes keep ids of other nodes instead of
// pointers, so a relation is read by going from the node to its owning group and asking the group
// for each id. The answers are raw pointers to nodes the group holds, so a caller must not delete
// them. Each query empties the caller's array first, so nothing is left in it from an earlier
// call.
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGraphNode, AcRxObject)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcConstraintGroupNode, AcGraphNode)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcConstrainedGeometry, AcConstraintGroupNode)
KVS_HOST_DEFINE_CLASS_WITH(AcConstrainedPoint, AcConstrainedGeometry, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcConstrainedImplicitPoint, AcConstrainedPoint, nullptr, nullptr)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcConstrainedCurve, AcConstrainedGeometry)
KVS_HOST_DEFINE_CLASS_WITH(AcConstrainedLine, AcConstrainedCurve, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcConstrainedCircle, AcConstrainedCurve, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcConstrainedArc, AcConstrainedCircle, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcConstrainedEllipse, AcConstrainedCurve, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcConstrainedSpline, AcConstrainedCurve, nullptr, nullptr)

KVS_HOST_DEFINE_ABSTRACT_CLASS(AcGeomConstraint, AcConstraintGroupNode)
KVS_HOST_DEFINE_CLASS_WITH(AcHorizontalConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcVerticalConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcParallelConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcPerpendicularConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcColinearConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcPointCoincidenceConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcPointCurveConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcMidPointConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcConcentricConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcTangentConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcEqualRadiusConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcEqualLengthConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcSymmetricConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcFixedConstraint, AcGeomConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcCompositeConstraint, AcGeomConstraint)
KVS_HOST_DEFINE_CLASS_WITH(AcG2SmoothConstraint, AcCompositeConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcExplicitConstraint, AcGeomConstraint)
KVS_HOST_DEFINE_CLASS_WITH(AcDistanceConstraint, AcExplicitConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcRadiusDiameterConstraint, AcExplicitConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcAngleConstraint, AcExplicitConstraint, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(Ac3PointAngleConstraint, AcAngleConstraint, nullptr, nullptr)

namespace {

// The group that holds the node, read without opening it; null when it is gone.
const AcDbAssoc2dConstraintGroup* GroupOf(const AcConstraintGroupNode& node) {
  // Works from the group id that Insert stored in the node, so a node has to be in a group before
  // its relations can be read.
  return AcDbAssoc2dConstraintGroup::cast(kvs::standin::host::assoc::Peek(node.owningConstraintGroupId()));
}

}  // namespace

// A node without a path, such as an implicit mid point, gives an empty array and still eOk;
// callers must check the length before using the first path.
Acad::ErrorStatus AcConstrainedGeometry::getFullSubentPaths(AcArray<AcDbFullSubentPath>& paths) const {
  paths.removeAll();
  if (m_hasPath) paths.append(m_path);
  return Acad::eOk;
}

// The array stays empty when the group cannot be reached, and the status tells this apart from a
// constraint with no geometry.
Acad::ErrorStatus AcGeomConstraint::getConnectedGeometries(AcArray<AcConstrainedGeometry*>& geometries) const {
  geometries.removeAll();
  const AcDbAssoc2dConstraintGroup* group = GroupOf(*this);
  if (!group) return Acad::eNullObjectId;
  // Ids that do not lead to a geometry node are skipped, so the result can be shorter than
  // m_geometries: ids 7 and 9 give one entry if 9 is not found.
  for (AcGraphNode::Id id : m_geometries)
    if (auto* geometry = AcConstrainedGeometry::cast(group->getGroupNodePtr(id))) geometries.append(geometry);
  return Acad::eOk;
}

// The answer for a constraint that owns no others: an empty list is success, not an error.
Acad::ErrorStatus AcGeomConstraint::getOwnedConstraints(AcArray<AcGeomConstraint*>& constraints) const {
  constraints.removeAll();
  return Acad::eOk;
}

// Gives the constraints that the group's getConstraints leaves out because a composite owns them.
Acad::ErrorStatus AcCompositeConstraint::getOwnedConstraints(AcArray<AcGeomConstraint*>& constraints) const {
  constraints.removeAll();
  const AcDbAssoc2dConstraintGroup* group = GroupOf(*this);
  if (!group) return Acad::eNullObjectId;
  // Results follow the order of m_owned, and ids that lead to no constraint are skipped.
  for (AcGraphNode::Id id : m_owned)
    if (auto* owned = AcGeomConstraint::cast(group->getGroupNodePtr(id))) constraints.append(owned);
  return Acad::eOk;
}
