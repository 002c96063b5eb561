// The data of a 2D constraint group and the helpers its sources share.
#pragma once

#include <Host/AcDbAssoc.h>

#include <memory>
#include <vector>

struct AcDbAssoc2dConstraintGroup::Data {
  AcGePlane plane;
  AcGraphNode::Id nextId = 1;
  // Creation order; ids rise along it.
  std::vector<std::shared_ptr<AcConstraintGroupNode>> nodes;

  AcConstraintGroupNode* Node(AcGraphNode::Id id) const {
    for (const auto& node : nodes)
      if (node->nodeId() == id) return node.get();
    return nullptr;
  }
  bool Holds(const AcConstraintGroupNode* node) const {
    for (const auto& held : nodes)
      if (held.get() == node) return true;
    return false;
  }
};

// The group's work on its nodes (a friend of the node classes): geometry in ConstraintGroup.cpp,
// constraints in GroupConstraints.cpp.
struct AssocNodeAccess {
  static void Insert(AcDbAssoc2dConstraintGroup& group, const std::shared_ptr<AcConstraintGroupNode>& node);
  // A geometry dependency on the entity for the sub-entity; the null id when a step fails (what was
  // made is erased).
  static AcDbObjectId MakeDependency(AcDbAssoc2dConstraintGroup& group, const AcDbObjectId& entityId,
                                     const AcDbSubentId& subentId, Acad::ErrorStatus& status);
  // The explicit (not implicit) geometry node of exactly this path.
  static AcConstrainedGeometry* Explicit(const AcDbAssoc2dConstraintGroup& group, const AcDbFullSubentPath& path);
  static AcConstrainedImplicitPoint* ImplicitOf(const AcDbAssoc2dConstraintGroup& group,
                                                const AcConstrainedCurve& curve, const AcDbFullSubentPath& vertexPath);
  // Makes the curve node of an edge path with its implicit points and its dependency.
  static Acad::ErrorStatus AddCurve(AcDbAssoc2dConstraintGroup& group, const AcDbEntity& entity,
                                    const AcDbAssocPersSubentIdPE& pe, const AcDbFullSubentPath& path,
                                    AcConstrainedGeometry*& geometry);
  // The node of the path: an existing one (eAlreadyInGroup), a new one when create (eOk), else
  // eKeyNotFound; the other statuses of Host/AcDbAssocConstraints.h.
  static Acad::ErrorStatus Resolve(AcDbAssoc2dConstraintGroup& group, const AcDbFullSubentPath& path, bool create,
                                   AcConstrainedGeometry*& geometry);

  static AcDbAssoc2dConstraintGroup::Data& DataOf(const AcDbAssoc2dConstraintGroup& group) { return *group.m_pData; }
  // Adds the constraint on the geometries (ids taken in order); the owner of an owned constraint.
  static void AddConstraint(AcDbAssoc2dConstraintGroup& group, const std::shared_ptr<AcGeomConstraint>& constraint,
                            const std::vector<AcConstrainedGeometry*>& geometries,
                            AcGraphNode::Id owner = AcGraphNode::kNullId);
  static void SetImplied(AcGeomConstraint& constraint, bool implied) { constraint.m_implied = implied; }
  static void Own(AcGeomConstraint& composite, AcGraphNode::Id owned) { composite.m_owned.push_back(owned); }
  static void SetDependencies(AcExplicitConstraint& constraint, const AcDbObjectId& value, const AcDbObjectId& dim) {
    constraint.m_valueDependencyId = value;
    constraint.m_dimDependencyId = dim;
  }
  static void SetDistance(AcDistanceConstraint& constraint, AcDistanceConstraint::DirectionType type,
                          const AcGeVector3d& direction, AcGraphNode::Id line) {
    constraint.m_directionType = type;
    constraint.m_direction = direction;
    constraint.m_lineId = line;
  }
  static void SetRadiusType(AcRadiusDiameterConstraint& constraint,
                            AcRadiusDiameterConstraint::RadiusDiameterConstrType type) {
    constraint.m_type = type;
  }
  static void SetSector(AcAngleConstraint& constraint, AcAngleConstraint::SectorType sector) {
    constraint.m_sector = sector;
  }
  static const std::vector<AcGraphNode::Id>& GeometryIds(const AcGeomConstraint& c) { return c.m_geometries; }
  static const std::vector<AcGraphNode::Id>& OwnedIds(const AcGeomConstraint& c) { return c.m_owned; }
};

namespace kvs::standin::host::assoc {

// A new node on the host heap, shared by the group and its snapshots; null when the heap refuses.
template <class T>
std::shared_ptr<T> MakeNode() {
  T* made = new T();
  if (!made) return nullptr;
  return std::shared_ptr<T>(made, [](T* node) { delete node; });
}

}  // namespace kvs::standin::host::assoc
