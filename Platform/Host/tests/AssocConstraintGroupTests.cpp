// 2D constraint groups: geometry from sub-entity paths, geometric and explicit constraints, node ids,
// deleting constraints, the plane's transformation and rollback.
#include "AssocFixture.h"

#include <Windows/Testing/Faults.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AssocSamples.h"

#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendClosed;
using kvs::testing::host::AssocNodeRecord;
using kvs::testing::host::AssocTest;
using kvs::testing::host::Opened;
using testing::ElementsAre;
using testing::ElementsAreArray;

// The index defaults to 1 because a line, arc, circle, ellipse or spline is named here by its one
// edge. A polyline counts its segments from 1, so its bulged second segment is Edge(id, 2).
AcDbFullSubentPath Edge(const AcDbObjectId& entity, int index = 1) {
  return AcDbFullSubentPath(entity, AcDb::kEdgeSubentType, index);
}
// There is no default index, because a curve has several vertices: for the arc below, 1 is the
// start, 2 the end and 3 the centre.
AcDbFullSubentPath Vertex(const AcDbObjectId& entity, int index) {
  return AcDbFullSubentPath(entity, AcDb::kVertexSubentType, index);
}

// Narrows character by character with a cast, which is right for ASCII class names but would
// mangle other text. A null name gives an empty string, so a mismatch shows up as a failed
// comparison instead of a crash.
std::string ClassName(const ACHAR* name) {
  std::string text;
  for (; name && *name; ++name) text.push_back(static_cast<char>(*name));
  return text;
}

// Keeps the order in which groupNodes lists the records. GeometryOfPaths compares that order too,
// so a group that made the same nodes in another order would fail.
std::vector<std::string> ClassNames(const AcDbAssoc2dConstraintGroup* group) {
  std::vector<std::string> names;
  for (const AssocNodeRecord& record : kvs::testing::host::groupNodes(group)) names.push_back(record.className);
  return names;
}

// Segment 1 of the sample is straight and segment 2 is bulged; the polyline cases below depend on
// that shape.
AcDbPolyline* OpenPolyline(bool closed) { return kvs::testing::host::AssocSamplePolyline(closed); }
AcDbSpline* Spline() { return kvs::testing::host::AssocSampleSpline(); }

// Fixture holding one fresh constraint group per test. Entities and groups are kept as ids, and a
// test opens them when it needs them, so that the same object can be reopened in another mode
// later in the test.
class AssocGroup : public AssocTest {
 public:
  // The base set-up comes first because the group is created on top of what it prepares.
  void SetUp() override {
    AssocTest::SetUp();
    m_group = Group();
  }
  // Takes a newly created entity, hands it to the test database and leaves it closed. Callers must
  // go on with the returned id, not with the raw pointer.
  AcDbObjectId Add(AcDbEntity* entity) { return AppendClosed(*db(), entity); }
  AcDbObjectId m_group;
};

// Adds one path per case to an empty group and checks the node answered, the whole node list, the
// dependency made on the entity and what a second add of the same path does.
TEST_F(AssocGroup, GeometryOfPaths) {
  // A line brings its curve node and three implicit points: start, end and middle.
  const std::vector<std::string> line = {"AcConstrainedLine", "AcConstrainedImplicitPoint", "AcConstrainedImplicitPoint",
                                         "AcConstrainedImplicitPoint"};
  // An arc has one implicit point more than a line, for its centre.
  const std::vector<std::string> arc = {"AcConstrainedArc", "AcConstrainedImplicitPoint", "AcConstrainedImplicitPoint",
                                        "AcConstrainedImplicitPoint", "AcConstrainedImplicitPoint"};
  // One row of the table: an entity, the path into it and what the group must hold afterwards.
  struct Case {
    const char* name;
    // A factory rather than an entity, so that the object is created just before Add takes it over
    // and a failed earlier case leaves none behind.
    std::function<AcDbEntity*()> make;
    // Chooses between an edge path and a vertex path; index is the sub-entity number within that
    // type.
    bool edge;
    int index;
    const char* answered;                // the class of the node answered
    std::vector<std::string> nodes;      // the group's nodes afterwards
    // The text expected after the entity's id name, as type and index: "#2.1" is edge 1 and "#3.2"
    // is vertex 2.
    std::vector<std::string> pathsOfAnswered;
  };
  // The last two rows name a vertex of a curve. The answer is an implicit point, yet the node list
  // is that of a whole line, because the point can't exist in the group without its curve. An
  // ellipse brings no implicit points and a circle just its centre.
  const Case cases[] = {
      {"line edge", [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)); }, true, 1,
       "AcConstrainedLine", line, {"#2.1"}},
      {"arc edge", [] { return new AcDbArc(AcGePoint3d(), AcGeVector3d::kZAxis, 5, 0, std::numbers::pi / 2); }, true, 1,
       "AcConstrainedArc", arc, {"#2.1"}},
      {"circle edge", [] { return new AcDbCircle(AcGePoint3d(), AcGeVector3d::kZAxis, 5); }, true, 1,
       "AcConstrainedCircle", {"AcConstrainedCircle", "AcConstrainedImplicitPoint"}, {"#2.1"}},
      {"polyline straight segment", [] { return OpenPolyline(false); }, true, 1, "AcConstrainedLine", line, {"#2.1"}},
      {"polyline bulged segment", [] { return OpenPolyline(false); }, true, 2, "AcConstrainedArc", arc, {"#2.2"}},
      {"ellipse edge",
       [] { return new AcDbEllipse(AcGePoint3d(), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5); }, true, 1,
       "AcConstrainedEllipse", {"AcConstrainedEllipse"}, {"#2.1"}},
      {"spline edge", [] { return Spline(); }, true, 1, "AcConstrainedSpline",
       {"AcConstrainedSpline", "AcConstrainedImplicitPoint", "AcConstrainedImplicitPoint", "AcConstrainedImplicitPoint"},
       {"#2.1"}},
      {"point vertex", [] { return new AcDbPoint(AcGePoint3d(1, 2, 0)); }, false, 1, "AcConstrainedPoint",
       {"AcConstrainedPoint"}, {"#3.1"}},
      {"line end vertex", [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)); }, false, 2,
       "AcConstrainedImplicitPoint", line, {"#3.2"}},
      {"polyline inner vertex: the end of the segment before it", [] { return OpenPolyline(false); }, false, 2,
       "AcConstrainedImplicitPoint", line, {"#3.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new group for each case, replacing the one from SetUp; otherwise nodes of earlier cases
    // would be counted in the lists below.
    m_group = Group();
    const AcDbObjectId entity = Add(c.make());
    const AcDbFullSubentPath path = c.edge ? Edge(entity, c.index) : Vertex(entity, c.index);
    Opened<AcDbAssoc2dConstraintGroup> group(m_group, AcDb::kForWrite);
    AcConstrainedGeometry* node = nullptr;
    ASSERT_EQ(group->addConstrainedGeometry(path, node), Acad::eOk);
    ASSERT_NE(node, nullptr);
    // For a vertex of a curve this is the implicit point, not the curve node that was created
    // along with it.
    EXPECT_EQ(ClassName(node->isA()->name()), c.answered);
    EXPECT_THAT(ClassNames(group.object), ElementsAreArray(c.nodes));
    AcArray<AcDbFullSubentPath> paths;
    node->getFullSubentPaths(paths);
    ASSERT_EQ(paths.length(), 1);
    EXPECT_EQ(kvs::testing::host::pathText(paths[0]), kvs::testing::host::idName(entity) + c.pathsOfAnswered[0]);
    EXPECT_EQ(node->owningConstraintGroupId(), m_group);

    // One geometry dependency on the entity, owned by the group, among the entity's reactors, with the
    // edge's (or the point's) sub-entity id.
    const auto records = kvs::testing::host::groupNodes(group.object);
    // The first record is the curve or the point itself, which carries the dependency. The
    // answered node won't do here: for a curve's vertex it is an implicit point, and those have no
    // dependency of their own.
    const AcDbObjectId dependency = records.front().dependency;
    ASSERT_FALSE(dependency.isNull());
    {
      Opened<AcDbAssocGeomDependency> read(dependency, AcDb::kForRead);
      EXPECT_EQ(read->dependentOnObject(), entity);
      EXPECT_EQ(read->ownerId(), m_group);
      AcArray<AcDbSubentId> ids;
      ASSERT_EQ(read->getTransientSubentIds(ids), Acad::eOk);
      ASSERT_EQ(ids.length(), 1);
      // An edge path, or the vertex of a point entity (the non-edge case with one node), is
      // depended on as given. A curve's vertex is not: the dependency names the curve's edge. For
      // line vertex 2 there are four nodes, so edge 1 is expected; for polyline vertex 2 it is
      // also edge 1, the segment that ends there.
      const AcDbSubentId expected = c.edge || c.nodes.size() == 1 ? path.subentId() : Edge(entity, 1).subentId();
      EXPECT_EQ(ids[0], expected);
      ASSERT_NE(read->persistentSubentId(), nullptr);
      EXPECT_EQ(read->persistentSubentId()->subentId(), expected);
    }
    Opened<AcDbEntity> target(entity, AcDb::kForRead);
    // Matching the full list also proves that creating the implicit points attached no further
    // reactors.
    EXPECT_THAT(target->persistentReactorIds(), ElementsAre(dependency));

    // The same path again: 260 and the same node; found with and without artificial creation.
    AcConstrainedGeometry* again = nullptr;
    EXPECT_EQ(group->addConstrainedGeometry(path, again), Acad::eAlreadyInGroup);
    EXPECT_EQ(again, node);
    EXPECT_EQ(group->getConstrainedGeometry(path, again, false), Acad::eOk);
    EXPECT_EQ(again, node);
    // The count is still that of the first add, so neither the repeated add nor the lookup left
    // extra nodes.
    EXPECT_EQ(ClassNames(group.object).size(), c.nodes.size());
  }
}

// Checks the nodes made with an arc: their ids, kinds, positions and paths, then how lookups and
// unusable paths are answered.
TEST_F(AssocGroup, ImplicitPointsOfACurve) {
  // A half circle of radius 2 around (1, 1) from angle 0 to pi, so the start is (3, 1), the end
  // (-1, 1) and the middle (1, 3).
  const AcDbObjectId arc = Add(new AcDbArc(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2, 0, std::numbers::pi));
  Opened<AcDbAssoc2dConstraintGroup> group(m_group, AcDb::kForWrite);
  AcConstrainedGeometry* node = nullptr;
  ASSERT_EQ(group->addConstrainedGeometry(Edge(arc), node), Acad::eOk);
  const auto records = kvs::testing::host::groupNodes(group.object);
  ASSERT_EQ(records.size(), 5u);
  // In a fresh group the curve is node 1, and its implicit points follow as nodes 2 to 5.
  EXPECT_THAT(records[0].linked, ElementsAre(2, 3, 4, 5));
  const std::string name = kvs::testing::host::idName(arc);
  struct Expected {
    AcConstrainedImplicitPoint::ImplicitPointType type;
    AcGePoint3d point;
    std::vector<std::string> paths;
  };
  // In creation order: start, end, middle, centre. The middle has an empty path list because no
  // vertex sub-entity names it; the centre is vertex 3.
  const Expected expected[] = {
      {AcConstrainedImplicitPoint::kStartImplicit, {3, 1, 0}, {name + "#3.1"}},
      {AcConstrainedImplicitPoint::kEndImplicit, {-1, 1, 0}, {name + "#3.2"}},
      {AcConstrainedImplicitPoint::kMidImplicit, {1, 3, 0}, {}},
      {AcConstrainedImplicitPoint::kCenterImplicit, {1, 1, 0}, {name + "#3.3"}},
  };
  // Two offsets are in play: node ids start at 1 and records at 0, and the curve is first in both.
  // For i = 3, the centre is node 5 and records[4].
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto* point = AcConstrainedImplicitPoint::cast(group->getGroupNodePtr(i + 2));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->pointType(), expected[i].type);
    // Each point refers back to its curve by node id, here 1.
    EXPECT_EQ(point->constrainedCurveId(), 1);
    EXPECT_EQ(point->pointIndex(), -1);
    EXPECT_TRUE(point->point().isEqualTo(expected[i].point, AcGeTol())) << point->point().x << "," << point->point().y;
    EXPECT_THAT(records[static_cast<std::size_t>(i) + 1].paths, ElementsAreArray(expected[i].paths));
    // The link to the entity belongs to the curve node; an implicit point reaches it through that
    // curve.
    EXPECT_TRUE(point->geomDependencyId().isNull());
  }
  // The centre's vertex path answers its implicit point; a missing path without creation is a failure.
  AcConstrainedGeometry* found = nullptr;
  EXPECT_EQ(group->getConstrainedGeometry(Vertex(arc, 3), found, false), Acad::eOk);
  EXPECT_EQ(found, group->getGroupNodePtr(5));
  const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(), AcGePoint3d(1, 0, 0)));
  // The line was added to the database but not to the group, and with creation switched off the
  // lookup reports that and clears the pointer, which held the arc's centre until now.
  EXPECT_EQ(group->getConstrainedGeometry(Edge(line), found, false), Acad::eKeyNotFound);
  EXPECT_EQ(found, nullptr);
  // The same path with creation allowed succeeds by making the line's node.
  EXPECT_EQ(group->getConstrainedGeometry(Edge(line), found, true), Acad::eOk);
  EXPECT_TRUE(AcConstrainedLine::cast(found));
  // Paths that name nothing.
  EXPECT_EQ(group->addConstrainedGeometry(Edge(line, 2), found), Acad::eInvalidInput);
  // A sub-entity type that can't be constrained has its own status, distinct from a bad index
  // (edge 2 of a line) or an empty path, which both give eInvalidInput.
  EXPECT_EQ(group->addConstrainedGeometry(AcDbFullSubentPath(line, AcDb::kFaceSubentType, 1), found),
            Acad::eWrongSubentityType);
  EXPECT_EQ(group->addConstrainedGeometry(AcDbFullSubentPath(), found), Acad::eInvalidInput);
}

// The group's geometry for the constraint tests: two lines, an arc, a circle, an ellipse, a spline and
// a point, with their nodes.
class AssocConstraints : public AssocGroup {
 public:
  // Spreads the entities along the X axis and enters them into the group, so that tests can start
  // from existing nodes.
  void SetUp() override {
    AssocGroup::SetUp();
    m_line1 = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    m_line2 = Add(new AcDbLine(AcGePoint3d(0, 5, 0), AcGePoint3d(10, 6, 0)));
    m_arc = Add(new AcDbArc(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 3, 0, 2));
    m_circle = Add(new AcDbCircle(AcGePoint3d(30, 0, 0), AcGeVector3d::kZAxis, 2));
    m_ellipse = Add(new AcDbEllipse(AcGePoint3d(40, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5));
    m_spline = Add(Spline());
    m_point = Add(new AcDbPoint(AcGePoint3d(1, 1, 0)));
    Opened<AcDbAssoc2dConstraintGroup> group(m_group, AcDb::kForWrite);
    // The order fixes the node ids: line1 takes 1 to 4, line2 5 to 8, the arc 9 to 13, the circle
    // 14 and 15, the ellipse 16, the spline 17 to 20 and the point 21.
    // ExplicitConstraintsKeepWhatTheyAreGiven relies on node 4 being the middle of line1, so a new
    // entity belongs at the end.
    for (const AcDbFullSubentPath& path : {Edge(m_line1), Edge(m_line2), Edge(m_arc), Edge(m_circle), Edge(m_ellipse),
                                           Edge(m_spline), Vertex(m_point, 1)}) {
      AcConstrainedGeometry* node = nullptr;
      ASSERT_EQ(group->addConstrainedGeometry(path, node), Acad::eOk);
    }
  }
  AcDbObjectId m_line1, m_line2, m_arc, m_circle, m_ellipse, m_spline, m_point;
};

// Keeps the order, which matters: a constraint is expected to list its geometry in the order of
// the paths it was made from.
AcArray<AcDbFullSubentPath> Paths(const std::vector<AcDbFullSubentPath>& paths) {
  AcArray<AcDbFullSubentPath> array;
  for (const AcDbFullSubentPath& path : paths) array.append(path);
  return array;
}

// Runs one table over a single group: every row must refuse unsuited geometry without leaving a
// node, and rows with suited geometry must then build the expected class.
TEST_F(AssocConstraints, GeometricKindsWithSuitedAndUnsuitedGeometry) {
  using C = AcGeomConstraint;
  const AcDbFullSubentPath l1 = Edge(m_line1), l2 = Edge(m_line2), arc = Edge(m_arc), circle = Edge(m_circle),
                           ellipse = Edge(m_ellipse), spline = Edge(m_spline), point = Vertex(m_point, 1),
                           l1End = Vertex(m_line1, 2);
  struct Case {
    C::GeomConstraintType type;
    // Left empty when there is nothing to build; such a row checks the refusal alone.
    std::vector<AcDbFullSubentPath> suited;
    const char* className;
    std::vector<AcDbFullSubentPath> unsuited;
  };
  // The class depends on the geometry as well as the type: kCoincident gives a point coincidence
  // for two points but a point-on-curve constraint for a point and an arc. Unsuited rows cover a
  // wrong kind of geometry, a wrong number of paths and, for kPerpendicular, the same line given
  // twice.
  const Case cases[] = {
      {C::kHorizontal, {l1}, "AcHorizontalConstraint", {point}},
      {C::kVertical, {point, l1End}, "AcVerticalConstraint", {l1, l2, arc}},
      {C::kParallel, {l1, l2}, "AcParallelConstraint", {l1, arc}},
      {C::kPerpendicular, {l2, l1}, "AcPerpendicularConstraint", {l1, l1}},
      {C::kColinear, {l1, l2}, "AcColinearConstraint", {l1, circle}},
      {C::kCoincident, {point, l1End}, "AcPointCoincidenceConstraint", {l1, l2}},
      {C::kCoincident, {point, arc}, "AcPointCurveConstraint", {point}},
      {C::kConcentric, {arc, circle}, "AcConcentricConstraint", {arc, l1}},
      {C::kTangent, {l1, arc}, "AcTangentConstraint", {l1, spline}},
      {C::kEqualRadius, {arc, circle}, "AcEqualRadiusConstraint", {arc, ellipse}},
      {C::kEqualLength, {l1, l2}, "AcEqualLengthConstraint", {l1, point}},
      {C::kSymmetric, {point, l1End, l2}, "AcSymmetricConstraint", {point, l1End, arc}},
      {C::kG2Smooth, {spline, l1}, "AcG2SmoothConstraint", {l1, l2}},
      {C::kFix, {point}, "AcFixedConstraint", {point, l1}},
      {C::kNormal, {}, "", {l1, l2}},
  };
  Opened<AcDbAssoc2dConstraintGroup> group(m_group, AcDb::kForWrite);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Taken afresh in each pass, since the constraints of earlier rows stay in the group.
    const std::size_t before = kvs::testing::host::groupNodes(group.object).size();
    AcGeomConstraint* made = nullptr;
    // The refusal is tried first, while made is still null, so the checks below see what this call
    // alone did.
    EXPECT_EQ(group->addGeometricalConstraint(c.type, Paths(c.unsuited), &made),
              Acad::eInvalidInput);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(kvs::testing::host::groupNodes(group.object).size(), before);
    if (c.suited.empty()) continue;
    ASSERT_EQ(group->addGeometricalConstraint(c.type, Paths(c.suited), &made), Acad::eOk);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ClassName(made->isA()->name()), c.className);
    EXPECT_FALSE(made->isImplied());
    AcArray<AcConstrainedGeometry*> connected;
    ASSERT_EQ(made->getConnectedGeometries(connected), Acad::eOk);
    ASSERT_EQ(connected.length(), static_cast<int>(c.suited.size()));
    // The connected nodes must be the group's existing ones, compared by pointer and in path
    // order.
    for (int i = 0; i < connected.length(); ++i) {
      AcConstrainedGeometry* expected = nullptr;
      ASSERT_EQ(group->getConstrainedGeometry(c.suited[static_cast<std::size_t>(i)], expected), Acad::eOk);
      EXPECT_EQ(connected[i], expected);
    }
    AcArray<AcGeomConstraint*> owned;
    made->getOwnedConstraints(owned);
    // G2 smoothness is a composite: besides its own node it creates a coincidence that holds the
    // two curves together. No other kind in the table owns a constraint.
    if (c.type == C::kG2Smooth) {
      ASSERT_EQ(owned.length(), 1);
      EXPECT_TRUE(AcPointCoincidenceConstraint::cast(owned[0]));
      EXPECT_EQ(owned[0]->owningCompositeConstraintId(), made->nodeId());
      // The meeting points: the spline's start and the line's start, both at the origin.
      AcArray<AcConstrainedGeometry*> ends;
      owned[0]->getConnectedGeometries(ends);
      ASSERT_EQ(ends.length(), 2);
      // The ends follow the order of the paths, so the first belongs to the spline and the second
      // to the line.
      EXPECT_EQ(AcConstrainedImplicitPoint::cast(ends[0])->pointType(), AcConstrainedImplicitPoint::kStartImplicit);
      EXPECT_EQ(AcConstrainedImplicitPoint::cast(ends[1])->pointType(), AcConstrainedImplicitPoint::kStartImplicit);
    } else {
      EXPECT_EQ(owned.length(), 0);
    }
  }
  // getConstraints lists them in creation order without the owned coincidence.
  AcArray<AcGeomConstraint*> all;
  ASSERT_EQ(group->getConstraints(all), Acad::eOk);
  // Fifteen rows less kNormal, which builds nothing. The coincidence owned by the G2 constraint
  // would make it 15 if it were listed.
  ASSERT_EQ(all.length(), 14);
  // Ids are handed out in rising order, so strictly rising ids mean creation order without
  // duplicates.
  for (int i = 1; i < all.length(); ++i) EXPECT_LT(all[i - 1]->nodeId(), all[i]->nodeId());
}

// Builds distance, radius, angle and three-point constraints, reads back what was passed in and
// tries the arguments that each must refuse.
TEST_F(AssocConstraints, ExplicitConstraintsKeepWhatTheyAreGiven) {
  // Neither dependency is attached to an object here; the test needs just two distinct ids to find
  // again on the constraints.
  const AcDbObjectId value = kvs::testing::host::AddClosed(db(), new AcDbAssocValueDependency);
  const AcDbObjectId dim = kvs::testing::host::AddClosed(db(), new AcDbAssocDependency);
  Opened<AcDbAssoc2dConstraintGroup> group(m_group, AcDb::kForWrite);
  // Uses EXPECT because a fatal ASSERT returns without a value, which a lambda with a result can't
  // do. On failure it hands back null.
  auto node = [&](const AcDbFullSubentPath& path) {
    AcConstrainedGeometry* geometry = nullptr;
    EXPECT_EQ(group->getConstrainedGeometry(path, geometry, true), Acad::eOk);
    return geometry;
  };
  AcConstrainedGeometry* start = node(Vertex(m_line1, 1));
  AcConstrainedGeometry* end = node(Vertex(m_line1, 2));
  // Looked up by id because the middle has no vertex path. Node 4 is the last implicit point of
  // line1, the first entity SetUp entered.
  AcConstrainedGeometry* mid = group->getGroupNodePtr(4) ? AcConstrainedGeometry::cast(group->getGroupNodePtr(4)) : nullptr;
  auto* line1 = AcConstrainedLine::cast(node(Edge(m_line1)));
  auto* line2 = AcConstrainedLine::cast(node(Edge(m_line2)));

  AcDistanceConstraint* distance = nullptr;
  // Length 3 on purpose: the constraint keeps the unit vector (0, 1, 0), as checked below.
  const AcGeVector3d up(0, 3, 0);
  ASSERT_EQ(group->addDistanceConstraint(start, end, AcDistanceConstraint::kFixedDirection, value, dim, &up, nullptr,
                                         &distance),
            Acad::eOk);
  EXPECT_EQ(distance->directionType(), AcDistanceConstraint::kFixedDirection);
  EXPECT_TRUE(distance->direction().isEqualTo(AcGeVector3d(0, 1, 0)));
  EXPECT_EQ(distance->valueDependencyId(), value);
  EXPECT_EQ(distance->dimDependencyId(), dim);
  AcDistanceConstraint* aligned = nullptr;
  // An undirected distance needs no vector, so both direction arguments are null.
  ASSERT_EQ(group->addDistanceConstraint(start, end, AcDistanceConstraint::kNotDirected, value, dim, nullptr, nullptr,
                                         &aligned),
            Acad::eOk);
  EXPECT_EQ(aligned->directionType(), AcDistanceConstraint::kNotDirected);
  // A distance needs two different points.
  EXPECT_EQ(group->addDistanceConstraint(start, start, AcDistanceConstraint::kNotDirected, value, dim),
            Acad::eInvalidInput);
  // Parallel to the normal of the group's plane, so nothing of it is left within the plane to
  // measure along.
  const AcGeVector3d along(0, 0, 1);
  EXPECT_EQ(group->addDistanceConstraint(start, end, AcDistanceConstraint::kFixedDirection, value, dim, &along),
            Acad::eInvalidInput);

  AcRadiusDiameterConstraint* diameter = nullptr;
  // An arc is accepted for a circle diameter as well as a full circle would be.
  ASSERT_EQ(group->addRadiusDiameterConstraint(node(Edge(m_arc)), AcRadiusDiameterConstraint::kCircleDiameter, value,
                                               dim, &diameter),
            Acad::eOk);
  EXPECT_EQ(diameter->constrType(), AcRadiusDiameterConstraint::kCircleDiameter);
  // The cast gives the braced list a single element type; without it the line pointer and the
  // geometry pointers would not deduce. A line, an ellipse and a point all lack a single radius.
  for (AcConstrainedGeometry* notCircular : {static_cast<AcConstrainedGeometry*>(line1), node(Edge(m_ellipse)), mid})
    EXPECT_EQ(group->addRadiusDiameterConstraint(notCircular, AcRadiusDiameterConstraint::kCircleRadius, value, dim),
              Acad::eInvalidInput);

  AcAngleConstraint* angle = nullptr;
  ASSERT_EQ(group->addAngleConstraint(line1, line2, AcAngleConstraint::kAntiParallelClockwise, value, dim, &angle),
            Acad::eOk);
  EXPECT_EQ(angle->sectorType(), AcAngleConstraint::kAntiParallelClockwise);
  // The value 4 lies outside the accepted sector types and must be refused instead of stored.
  EXPECT_EQ(group->addAngleConstraint(line1, line2, static_cast<AcAngleConstraint::SectorType>(4), value, dim),
            Acad::eInvalidInput);
  Ac3PointAngleConstraint* threePoints = nullptr;
  // The middle point is passed second, between the two ends of the line.
  ASSERT_EQ(group->add3PointAngleConstraint(AcConstrainedPoint::cast(start), AcConstrainedPoint::cast(mid),
                                            AcConstrainedPoint::cast(end), AcAngleConstraint::kParallelClockwise,
                                            value, dim, &threePoints),
            Acad::eOk);
  // The three-point form is a kind of angle constraint, so code that handles angles by class also
  // receives it.
  EXPECT_TRUE(threePoints->isKindOf(AcAngleConstraint::desc()));
  EXPECT_EQ(threePoints->sectorType(), AcAngleConstraint::kParallelClockwise);

  // The class tests answer each kind and only its parents.
  EXPECT_FALSE(distance->isKindOf(AcRadiusDiameterConstraint::desc()));
  EXPECT_TRUE(AcExplicitConstraint::cast(angle));
  EXPECT_EQ(AcAngleConstraint::cast(diameter), nullptr);
}

// Follows the ids through creation, deletion and another creation, with the ids counted from
// firstFree.
TEST_F(AssocConstraints, NodeIdsDeletionAndImpliedFlag) {
  Opened<AcDbAssoc2dConstraintGroup> group(m_group, AcDb::kForWrite);
  // The geometry (7 nodes and their implicit points) took the first ids.
  const int firstFree = kvs::testing::host::groupNodes(group.object).back().id + 1;
  AcGeomConstraint* horizontal = nullptr;
  AcGeomConstraint* smooth = nullptr;
  AcGeomConstraint* fix = nullptr;
  ASSERT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kHorizontal, Paths({Edge(m_line1)}), &horizontal), Acad::eOk);
  ASSERT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kG2Smooth, Paths({Edge(m_spline), Edge(m_line1)}), &smooth),
            Acad::eOk);
  // SetUp leaves 21 geometry nodes, so firstFree is 22: the horizontal constraint is 22, the
  // smooth one 23 and its coincidence 24.
  EXPECT_EQ(horizontal->nodeId(), firstFree);
  EXPECT_EQ(smooth->nodeId(), firstFree + 1);  // its coincidence is firstFree + 2
  EXPECT_EQ(group->getGroupNodePtr(firstFree), horizontal);

  // A newly made constraint is not implied, so the flag is set through a test helper.
  kvs::testing::host::setImplied(horizontal, true);
  EXPECT_TRUE(horizontal->isImplied());

  // Deleting the composite takes its coincidence; the geometry stays; ids are not given again.
  const std::size_t geometryNodes = kvs::testing::host::groupNodes(group.object).size() - 3;
  // The count above subtracts the three constraint nodes from 24, leaving the 21 geometry nodes.
  ASSERT_EQ(group->deleteConstraint(smooth), Acad::eOk);
  EXPECT_EQ(group->getGroupNodePtr(firstFree + 1), nullptr);
  EXPECT_EQ(group->getGroupNodePtr(firstFree + 2), nullptr);
  // The 21 geometry nodes and the horizontal constraint remain.
  EXPECT_EQ(kvs::testing::host::groupNodes(group.object).size(), geometryNodes + 1);
  ASSERT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kFix, Paths({Vertex(m_point, 1)}), &fix), Acad::eOk);
  // Gets 25, although 23 and 24 are vacant. A stale id therefore can't come to mean a different
  // constraint.
  EXPECT_EQ(fix->nodeId(), firstFree + 3);
  AcArray<AcGeomConstraint*> all;
  group->getConstraints(all);
  EXPECT_EQ(all.length(), 2);
  EXPECT_EQ(all[0], horizontal);
  EXPECT_EQ(all[1], fix);
  EXPECT_EQ(group->deleteConstraint(nullptr), Acad::eInvalidInput);
}

// Follows a deletion out of the group: the value and dimension dependencies are erased, and the
// variable loses its reactor.
TEST_F(AssocConstraints, DeletingAnExplicitConstraintErasesItsDependencies) {
  const AcDbObjectId network = Network();
  const AcDbObjectId variable = Variable(network, u"d1", 10.0);
  auto* valueDependency = new AcDbAssocValueDependency();
  AcDbObjectId value;
  // The dependency enters the database before it is attached, because the variable records it by
  // id. It stays open after the add, so attaching works on the same pointer and the close is left
  // to this test.
  ASSERT_EQ(db()->addAcDbObject(value, valueDependency), Acad::eOk);
  ASSERT_EQ(valueDependency->attachToObject(AcDbCompoundObjectId(variable)), Acad::eOk);
  valueDependency->close();
  const AcDbObjectId dim = kvs::testing::host::AddClosed(db(), new AcDbAssocDependency);
  {
    // The scope closes the group before the erased ids and the variable are examined.
    Opened<AcDbAssoc2dConstraintGroup> group(m_group, AcDb::kForWrite);
    AcConstrainedGeometry* circle = nullptr;
    ASSERT_EQ(group->getConstrainedGeometry(Edge(m_circle), circle), Acad::eOk);
    AcRadiusDiameterConstraint* radius = nullptr;
    ASSERT_EQ(group->addRadiusDiameterConstraint(circle, AcRadiusDiameterConstraint::kCircleRadius, value, dim, &radius),
              Acad::eOk);
    // Without write access nothing changes.
    group->downgradeOpen();
    // The refused call must leave the constraint intact, since the same pointer is deleted
    // successfully once write access is back.
    EXPECT_EQ(group->deleteConstraint(radius), Acad::eNotOpenForWrite);
    ASSERT_EQ(group->upgradeOpen(), Acad::eOk);
    ASSERT_EQ(group->deleteConstraint(radius), Acad::eOk);
    AcArray<AcGeomConstraint*> all;
    group->getConstraints(all);
    EXPECT_EQ(all.length(), 0);
    EXPECT_EQ(group->getConstrainedGeometry(Edge(m_circle), circle), Acad::eOk);
  }
  EXPECT_TRUE(value.isErased());
  EXPECT_TRUE(dim.isErased());
  Opened<AcDbObject> target(variable, AcDb::kForRead);
  // An erased dependency must also detach itself; an id left here would notify an object that no
  // longer exists.
  EXPECT_TRUE(target->persistentReactorIds().empty());
}

TEST_F(AssocGroup, TransformActionByMovesThePlaneUnlessTheFaultFires) {
  const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(0, 0, 5));
  Opened<AcDbAssoc2dConstraintGroup> group(m_group, AcDb::kForWrite);
  // The fault is bound to this group's name and keeps firing until it is cleared, so the clear
  // below is needed before the second attempt.
  kvs::testing::faults().failAlways("host.assoc.transformActionBy", Acad::eInvalidInput,
                                    kvs::testing::host::idName(m_group));
  EXPECT_EQ(group->transformActionBy(move), Acad::eInvalidInput);
  // The plane is still at the origin: the failing call returned before moving it.
  EXPECT_TRUE(group->getWorkPlane().pointOnPlane().isEqualTo(AcGePoint3d()));
  kvs::testing::faults().clear();
  EXPECT_EQ(group->transformActionBy(move), Acad::eOk);
  EXPECT_TRUE(group->getWorkPlane().pointOnPlane().isEqualTo(AcGePoint3d(0, 0, 5)));
  // A translation shifts the plane's origin but must leave its normal alone.
  EXPECT_TRUE(group->getWorkPlane().normal().isEqualTo(AcGeVector3d::kZAxis));
}

// Makes the same two changes, a new constraint and a moved plane, in an aborted and then a
// committed transaction.
TEST_F(AssocGroup, AbortedTransactionGivesTheGroupBack) {
  const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(), AcGePoint3d(4, 0, 0)));
  {
    // The line enters the group before the transactions start, so its four nodes are the state
    // that an abort must return to.
    Opened<AcDbAssoc2dConstraintGroup> group(m_group, AcDb::kForWrite);
    AcConstrainedGeometry* node = nullptr;
    ASSERT_EQ(group->addConstrainedGeometry(Edge(line), node), Acad::eOk);
  }
  // Abort runs first, so the commit pass also proves that the group is usable after a rollback and
  // starts again from the untouched state.
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "abort");
    ASSERT_NE(tm()->startTransaction(), nullptr);
    AcDbObject* object = nullptr;
    // Opened through the transaction, which closes the object when it ends; there is no close
    // here.
    ASSERT_EQ(tm()->getObject(object, m_group, AcDb::kForWrite), Acad::eOk);
    auto* group = AcDbAssoc2dConstraintGroup::cast(object);
    ASSERT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kHorizontal, Paths({Edge(line)})), Acad::eOk);
    ASSERT_EQ(group->transformActionBy(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))), Acad::eOk);
    if (commit)
      tm()->endTransaction();
    else
      tm()->abortTransaction();
    // Opened after the transaction is over, so the checks read the settled state.
    Opened<AcDbAssoc2dConstraintGroup> after(m_group, AcDb::kForRead);
    AcArray<AcGeomConstraint*> all;
    after->getConstraints(all);
    EXPECT_EQ(all.length(), commit ? 1 : 0);
    // A move by 1 along X from the origin gives exactly 1.0 after a commit, and an abort restores
    // 0.0.
    EXPECT_EQ(after->getWorkPlane().pointOnPlane().x, commit ? 1.0 : 0.0);
    // The line's 4 nodes, plus the horizontal constraint when committed.
    EXPECT_EQ(kvs::testing::host::groupNodes(after.object).size(), commit ? 5u : 4u);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
