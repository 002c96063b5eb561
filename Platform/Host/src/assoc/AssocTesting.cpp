// Test control of the associative framework.
#include <Host/Testing/AssocTesting.h>
#include <Host/Testing/HostTesting.h>

#include "assoc/GroupData.h"
#include "tables/HostNames.h"

namespace kvs::testing::host {

// Gives tests a readable view of a constraint group and lets them set a constraint's implied flag.
// groupNodes copies each node into a plain record, using pathText to write its sub-entity paths as
// strings. Null input is accepted: no constraint changes nothing, and no group gives an empty
// list.
void setImplied(AcGeomConstraint* constraint, bool implied) {
  if (constraint) AssocNodeAccess::SetImplied(*constraint, implied);
}

std::string pathText(const AcDbFullSubentPath& path) {
  std::string text;
  const AcDbObjectIdArray& ids = path.objectIds();
  for (int i = 0; i < ids.length(); ++i) text += (i ? ">" : "") + idName(ids[i]);
  // Ids named A and B with sub-entity type 2 and index 5 give "A>B#2.5"; a path without ids gives
  // "#2.5".
  return text + "#" + std::to_string(path.subentId().type()) + "." + std::to_string(path.subentId().index());
}

std::vector<AssocNodeRecord> groupNodes(const AcDbAssoc2dConstraintGroup* group) {
  std::vector<AssocNodeRecord> records;
  if (!group) return records;
  for (const auto& node : AssocNodeAccess::DataOf(*group).nodes) {
    AssocNodeRecord record;
    record.id = node->nodeId();
    record.className = kvs::standin::host::Utf8(kvs::standin::host::View(node->isA()->name()));
    // The casts are independent tests, not alternatives, so a node that passes several fills the
    // fields of each. Fields of kinds it is not keep their defaults.
    if (const auto* geometry = AcConstrainedGeometry::cast(node.get())) {
      AcArray<AcDbFullSubentPath> paths;
      geometry->getFullSubentPaths(paths);
      for (int i = 0; i < paths.length(); ++i) record.paths.push_back(pathText(paths[i]));
      record.dependency = geometry->geomDependencyId();
    }
    if (const auto* curve = AcConstrainedCurve::cast(node.get()))
      record.linked.assign(curve->implicitPointIds().begin(), curve->implicitPointIds().end());
    if (const auto* point = AcConstrainedImplicitPoint::cast(node.get())) record.linked = {point->constrainedCurveId()};
    if (const auto* constraint = AcGeomConstraint::cast(node.get())) {
      const auto& ids = AssocNodeAccess::GeometryIds(*constraint);
      // Replaces the whole linked list, which curves, implicit points and constraints share for
      // different kinds of id.
      record.linked.assign(ids.begin(), ids.end());
      record.owner = constraint->owningCompositeConstraintId();
    }
    if (const auto* explicitOne = AcExplicitConstraint::cast(node.get())) {
      record.valueDependency = explicitOne->valueDependencyId();
      record.dimDependency = explicitOne->dimDependencyId();
    }
    records.push_back(record);
  }
  return records;
}

}  // namespace kvs::testing::host
