// Test control of the associative framework: a constraint's implied flag, and a group's nodes as plain
// records for table-driven checks.
#pragma once

#include <Host/AcDbAssoc.h>

#include <string>
#include <vector>

namespace kvs::testing::host {

// Sets the flag isImplied() answers.
KVS_HOST_API void setImplied(AcGeomConstraint* constraint, bool implied);

// One node of a group: its id, class name, the ids of its connected geometries (a constraint), of its
// implicit points (a curve) or its curve (an implicit point), its paths as pathText writes them, and its
// dependency ids (geometry; value and dimension for explicit constraints), owner 0 unless owned.
struct AssocNodeRecord {
  int id = 0;
  std::string className;
  std::vector<int> linked;
  std::vector<std::string> paths;
  AcDbObjectId dependency, valueDependency, dimDependency;
  int owner = 0;
};
// The group's nodes in creation order.
KVS_HOST_API std::vector<AssocNodeRecord> groupNodes(const AcDbAssoc2dConstraintGroup* group);
// "<id name of the last object>#<type>.<index>", the other objects of the chain before it joined by ">".
KVS_HOST_API std::string pathText(const AcDbFullSubentPath& path);

}  // namespace kvs::testing::host
