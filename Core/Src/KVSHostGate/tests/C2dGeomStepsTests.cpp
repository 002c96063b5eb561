// Geometric constraint creation: the validity of operands per kind, each kind's creation through the
// manager, and what a failed creation leaves behind (nothing it made).
#include "ConstraintGeomFixture.h"

#include "Constraints2d/ConstraintSubentGeometry.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/StubTesting.h>
#include <KvxCtl/Testing/SketchSamples.h>
#include <Windows/Testing/Faults.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ConstraintGeomTest;
using testing::HasSubstr;
using Kind = AcGeomConstraint::GeomConstraintType;
// Shorthand for the subentity paths the tests expect. Indices in those paths count from one,
// unlike the operand's segment index: polyline segment 1 is edge 2, and a line's start and end are
// vertices 1 and 2.
constexpr AcDb::SubentType kEdge = AcDb::kEdgeSubentType;
constexpr AcDb::SubentType kVertex = AcDb::kVertexSubentType;

// Drives the 2d constraint manager on the base fixture's entities plus an ellipse. A test builds
// its operands with Op or At, packs them with Info and hands them to createConstraint or to a
// single step of the manager. It then reads the group back through ConstraintText, GeometryPaths
// and Reactors, so a check compares what the host holds and not just the returned code.
class C2dGeomStepsTest : public ConstraintGeomTest {
 protected:
  void SetUp() override {
    // The base goes first, since the entities and the helpers used below come from it.
    ConstraintGeomTest::SetUp();
    // The creation steps are set globally and one test here swaps them for its own, so every test
    // starts by putting the default ones back.
    SetC2dCreationSteps(DefaultC2dCreationSteps());
    // Centred at (60,0), with a major half axis of 4 and a ratio of 0.5, so a minor half axis of
    // 2.
    m_ellipse = Append(new AcDbEllipse(AcGePoint3d(60, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5));
    m_manager = NewManager();
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
    // manager that has no group.
    ASSERT_EQ(m_manager->init(kvsWorkID(), true), S_OK);
  }
  void TearDown() override {
    // Faults set with failAlways outlive the call they were meant for. They go before the base
    // teardown, which would otherwise run under them, as would the next test.
    kvs::testing::faults().clear();
    ConstraintGeomTest::TearDown();
  }

  // One picked operand: the entity, the point it was picked at and the polyline segment. A point
  // of Unknown() means no pick point, and an index of -1 means no segment was named; segments
  // count from zero.
  struct Operand {
    AcDbObjectId id;
    KvGePoint3d point;
    int idx = -1;
  };
  // The entity as a whole, or one segment of it by index, with no pick point. Steps that need a
  // point refuse such an operand.
  Operand Op(const AcDbObjectId& id, int idx = -1) const { return {id, Unknown(), idx}; }
  // The entity picked at a point of the drawing plane. The index stays -1, so a vertex or a
  // segment can be found from the point alone.
  static Operand At(const AcDbObjectId& id, double x, double y) { return {id, KvGePoint3d(x, y, 0), -1}; }
  // Spreads the operands over the info's parallel arrays, where slot i of the id, point and index
  // arrays describes operand i. The order matters: for a symmetric constraint the third operand is
  // the axis. The arrays have a fixed length that is not checked here; the tests pass three
  // operands at most.
  static Kvs2dConstraintInfo Info(std::int32_t type, const std::vector<Operand>& operands) {
    Kvs2dConstraintInfo info;
    info.type = type;
    for (std::size_t i = 0; i < operands.size(); ++i) {
      info.idObject[i] = Simple(operands[i].id);
      info.ptRefOnObj[i] = operands[i].point;
      info.idxPolylineSegment[i] = operands[i].idx;
    }
    return info;
  }
  // "<class> <path> <path> ..." of the group's constraint of the node id, its geometries by their paths.
  std::string ConstraintText(AcGraphNode::Id nodeId) const {
    AcDbAssoc2dConstraintGroup* group = nullptr;
    // A group that cannot be opened gives a text of its own, which shows up in the failed
    // comparison in place of a crash.
    if (acdbOpenObject(group, m_manager->groupHostId(), AcDb::kForRead) != Acad::eOk) return "no group";
    // The records are copies, so the group can be closed before they are searched.
    const std::vector<kvs::testing::host::AssocNodeRecord> nodes = kvs::testing::host::groupNodes(group);
    group->close();
    const auto find = [&](int id) -> const kvs::testing::host::AssocNodeRecord* {
      for (const auto& node : nodes)
        if (node.id == id) return &node;
      return nullptr;
    };
    const auto* constraint = find(nodeId);
    if (!constraint) return "none";
    std::string text = constraint->className;
    // Follows the constraint's links in their stored order, which makes the text sensitive to
    // operand order. A linked id without a record is skipped, and a node without paths appears as
    // "-". For two lines the result reads as the class name, the path of the first and the path of
    // the second.
    for (int linked : constraint->linked)
      if (const auto* geometry = find(linked)) text += " " + (geometry->paths.empty() ? "-" : geometry->paths[0]);
    return text;
  }
  // The paths of the group's geometry nodes made from paths (implicit points left out).
  std::vector<std::string> GeometryPaths() const {
    AcDbAssoc2dConstraintGroup* group = nullptr;
    if (acdbOpenObject(group, m_manager->groupHostId(), AcDb::kForRead) != Acad::eOk) return {};
    std::vector<std::string> paths;
    // A node counts when it has both a dependency on an entity and a path. The first path stands
    // for the node.
    for (const auto& node : kvs::testing::host::groupNodes(group))
      if (!node.dependency.isNull() && !node.paths.empty()) paths.push_back(node.paths[0]);
    group->close();
    return paths;
  }
  // The ids of the objects that watch the entity. Geometry added to a group puts a dependency
  // among them, so comparing the lists before and after a creation shows whether one was left
  // behind.
  static std::vector<AcDbObjectId> Reactors(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return {};
    std::vector<AcDbObjectId> reactors = object->persistentReactorIds();
    object->close();
    return reactors;
  }
  // The node id of the constraint a creation answered.
  AcGraphNode::Id NodeOf(const kvsWorkID& idNew) {
    OpenedObjPtr<AcGeomConstraint> constraint;
    m_manager->findConstraint(idNew, constraint);
    return constraint ? constraint->nodeId() : AcGraphNode::kNullId;
  }

  C2dConstrMan* m_manager = nullptr;
  AcDbObjectId m_ellipse;
};

// Each constraint kind against one entity of each geometry kind: point 5, arc 11, ellipse 17, line 23,
// spline 42 (the characters of the row in this order).
TEST_F(C2dGeomStepsTest, ValidityOfOperandKinds) {
  // This order, the geometry kinds below and the columns of the table must stay in step, since one
  // index reads all three.
  const std::vector<AcDbObjectId> entities = {m_point, m_arc, m_ellipse, m_line, m_spline};
  const std::vector<int> kinds = {5, 11, 17, 23, 42};
  // The row number is the numeric value of the constraint type. Row 7, "01100", accepts the arc
  // and the ellipse and refuses the point, the line and the spline.
  const char* const table[] = {
      "11111", "11111", "00010", "00010", "00000", "00010", "11111", "01100",
      "01110", "01010", "01010", "11111", "01011", "11111", "00000",
  };
  // Runs over the table's 15 rows and casts the row number to the enum, so a row added or moved
  // without its enum value shifts the meaning of those after it.
  for (int constraint = 0; constraint < 15; ++constraint) {
    for (std::size_t e = 0; e < entities.size(); ++e) {
      SCOPED_TRACE("kind " + std::to_string(constraint) + ", geometry " + std::to_string(kinds[e]));
      // Reset for each pair, so that a value left by the previous entity cannot satisfy the check.
      // The kind is expected on refused pairs as well: the geometry is classified whatever the
      // verdict.
      int geomType = 0;
      EXPECT_EQ(_s_util_isValidConstraintGeom(Simple(entities[e]), Unknown(), -1, static_cast<Kind>(constraint),
                                              &geomType),
                table[constraint][e] == '1');
      EXPECT_EQ(geomType, kinds[e]);
    }
  }
  // A polyline's segment by its index: the bulged one is an arc.
  int geomType = 0;
  // Index 1 names the second segment. Without it the polyline as a whole would be asked about, and
  // the arc kind 11 could not be expected.
  EXPECT_TRUE(_s_util_isValidConstraintGeom(Simple(m_poly), Unknown(), 1, AcGeomConstraint::kConcentric, &geomType));
  EXPECT_EQ(geomType, 11);
}

// A projection-sketch entity cannot be fixed: refused before its geometry is looked at.
TEST_F(C2dGeomStepsTest, ProjectionSketchEntityIsNotFixed) {
  // The platform entity is linked to the line's host id, so its work id leads to an ordinary line.
  // What differs from m_line is the sketch object behind the id.
  auto* projected = kvs::testing::TestProjectedSketchEntity::registerNew();
  ASSERT_TRUE(gIdsManager.Link(projected->m_ID, m_line));
  kvsComplexWorkID id;
  id.append(projected->m_ID);
  int geomType = 0;
  EXPECT_FALSE(_s_util_isValidConstraintGeom(id, Unknown(), -1, AcGeomConstraint::kFix, &geomType));
  EXPECT_EQ(geomType, -1) << "no geometry was selected";
  // The same id passes for a horizontal constraint, which shows that the link resolves and that
  // the refusal above belongs to the fix kind.
  EXPECT_TRUE(_s_util_isValidConstraintGeom(id, Unknown(), -1, AcGeomConstraint::kHorizontal));

  Kvs2dConstraintInfo info = Info(KVS_2DC_FIX, {Op(m_line)});
  // Replaces the id Info made from the host line by the one that leads to the sketch entity.
  info.idObject[0] = id;
  // The log is shared and grows, so its length is noted before the call and the lines after that
  // mark are searched.
  const std::size_t lines = MonitorLines().size();
  kvsWorkID idNew;
  EXPECT_EQ(m_manager->createConstraint(info, idNew, false, true), E_INVALIDARG);
  EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr("RETERRIF marco, expr: !isValidEnt ")));
  EXPECT_EQ(ConstraintCount(m_manager->groupHostId()), 0);
}

// Each kind's creation through the manager: accepted rows leave their constraint on the expected
// geometry, refused rows log their check.
TEST_F(C2dGeomStepsTest, CreationThroughTheManager) {
  // One creation with its expected result. The meaning of the last field depends on the result
  // code, as the loop below reads it.
  struct Row {
    const char* name;
    Kvs2dConstraintInfo info;
    HRESULT hr;
    std::string expected;  // the constraint's text, or the logged check
  };
  // The default index 1 fits entities that are a single curve; the polyline rows pass their own.
  const auto edge = [](const AcDbObjectId& id, int index = 1) { return Path(id, kEdge, index); };
  const auto vertex = [](const AcDbObjectId& id, int index) { return Path(id, kVertex, index); };
  // Some rows differ in just one respect, to pin down what decides. A circle with an arc gets an
  // equal radius, while a circle with a line gets an equal length. In the spline-line row the
  // point (0,0) turns the line into its start vertex, while the spline stays an edge. The polyline
  // row names segments 1 and 0 and expects edges 2 and 1.
  const Row rows[] = {
      {"parallel line-line", Info(KVS_2DC_PARALLEL, {Op(m_line), Op(m_line2)}), S_OK,
       "AcParallelConstraint " + edge(m_line) + " " + edge(m_line2)},
      {"parallel line-arc", Info(KVS_2DC_PARALLEL, {Op(m_line), Op(m_arc)}), E_INVALIDARG,
       "!isValidCrv1 || !isValidCrv2"},
      {"tangent line-arc", Info(KVS_2DC_TANGENT, {Op(m_line), Op(m_arc)}), S_OK,
       "AcTangentConstraint " + edge(m_line) + " " + edge(m_arc)},
      {"horizontal on an edge", Info(KVS_2DC_HORIZONTAL, {Op(m_line2)}), S_OK,
       "AcHorizontalConstraint " + edge(m_line2)},
      {"vertical through two points", Info(KVS_2DC_VERTICAL, {At(m_line, 0, 0), At(m_line2, 10, 7)}), S_OK,
       "AcVerticalConstraint " + vertex(m_line, 1) + " " + vertex(m_line2, 2)},
      {"fix", Info(KVS_2DC_FIX, {Op(m_circle)}), S_OK, "AcFixedConstraint " + edge(m_circle)},
      {"coincident of two line ends", Info(KVS_2DC_COINCIDENT, {At(m_line, 10, 0), At(m_line2, 0, 5)}), S_OK,
       "AcPointCoincidenceConstraint " + vertex(m_line, 2) + " " + vertex(m_line2, 1)},
      {"equal circle-arc", Info(KVS_2DC_EQUAL, {Op(m_circle), Op(m_arc)}), S_OK,
       "AcEqualRadiusConstraint " + edge(m_circle) + " " + edge(m_arc)},
      {"equal circle-line", Info(KVS_2DC_EQUAL, {Op(m_circle), Op(m_line)}), S_OK,
       "AcEqualLengthConstraint " + edge(m_circle) + " " + edge(m_line)},
      {"equal polylines without points", Info(KVS_2DC_EQUAL, {Op(m_poly, 1), Op(m_poly2, 0)}), S_OK,
       "AcEqualLengthConstraint " + edge(m_poly, 2) + " " + edge(m_poly2, 1)},
      {"smooth line-line", Info(KVS_2DC_SMOOTH, {At(m_line, 0, 0), At(m_line2, 0, 5)}), E_INVALIDARG,
       "gt1 != AcGe::kNurbCurve3d && gt2 != AcGe::kNurbCurve3d"},
      {"smooth spline-line", Info(KVS_2DC_SMOOTH, {At(m_spline, 10, 60), At(m_line, 0, 0)}), S_OK,
       "AcG2SmoothConstraint " + edge(m_spline) + " " + vertex(m_line, 1)},
      {"smooth, a point unknown", Info(KVS_2DC_SMOOTH, {Op(m_spline), At(m_line, 0, 0)}), E_INVALIDARG,
       "isPointUnknown(pt1) || isPointUnknown(pt2)"},
      {"symmetric circle and line without points", Info(KVS_2DC_SYMMETRIC, {Op(m_circle), Op(m_line), Op(m_line2)}),
       E_INVALIDARG, "!fPts12AreKnown"},
      {"symmetric about a circle", Info(KVS_2DC_SYMMETRIC, {At(m_line, 0, 0), At(m_line2, 0, 5), Op(m_circle)}),
       E_INVALIDARG, "gt3 != AcGe::kLineSeg3d && gt3 != AcGe::kLine3d && gt3 != AcGe::kRay3d"},
      {"symmetric, second is the line", Info(KVS_2DC_SYMMETRIC, {Op(m_line), Op(m_line2), Op(m_line2)}),
       E_INVALIDARG, "geoms4Ctr[1] == symLineEdgePath3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one group and accepted constraints stay in it, so the count is compared with
    // the one before the row.
    const int before = ConstraintCount(m_manager->groupHostId());
    const std::size_t lines = MonitorLines().size();
    // A fresh null id per row, so that a refused row cannot show the id of an accepted one.
    kvsWorkID idNew;
    EXPECT_EQ(m_manager->createConstraint(row.info, idNew, false, true), row.hr);
    if (SUCCEEDED(row.hr)) {
      // Goes from the new work id to the node id and from there to the text, so it also proves
      // that the answered id finds the constraint that was made.
      EXPECT_EQ(ConstraintText(NodeOf(idNew)), row.expected);
      EXPECT_EQ(ConstraintCount(m_manager->groupHostId()), before + 1);
    } else {
      EXPECT_TRUE(idNew.isNull());
      // The space after the expression makes the match end where the logged expression ends; a
      // longer condition that merely begins with these words would not pass.
      EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr("expr: " + row.expected + " ")));
      EXPECT_EQ(ConstraintCount(m_manager->groupHostId()), before);
    }
    // Accepted or refused, a creation must close the host objects it opened, or the next row would
    // meet them still open.
    EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
  }
}

// Polylines with a platform object whose list is their segments: picked on arc segments they get an equal
// radius (the segment under each point decides), picked on straight ones an equal length.
TEST_F(C2dGeomStepsTest, EqualOfPolylinesPickedOnSegments) {
  // Gives each polyline a platform entity that lists its segments, linked to the same host id, so
  // that the manager can find the segment under a pick point.
  for (const AcDbObjectId& id : {m_poly, m_poly2}) {
    auto* entity = kvs::testing::TestSegmentedEntity::registerNew();
    ASSERT_TRUE(gIdsManager.Link(entity->m_ID, id));
    AcDbPolyline* polyline = nullptr;
    ASSERT_EQ(acdbOpenObject(polyline, id, AcDb::kForRead), Acad::eOk);
    // An open polyline of n vertices has n - 1 segments. The bound is written as i + 1 because the
    // count is unsigned, and subtracting one from an empty polyline's count would wrap around.
    for (unsigned i = 0; i + 1 < polyline->numVerts(); ++i) {
      if (polyline->segType(i) == AcDbPolyline::kArc) {
        AcGeCircArc3d arc;
        // The arc is rebuilt from its centre, normal, reference vector, radius and angles. The
        // angles are measured from the reference vector, so these values have to be taken
        // together.
        polyline->getArcSegAt(i, arc);
        entity->segments.Add(KvsEntityGeometry(KvGeCircArc3d(ac2kv(arc.center()), ac2kv(arc.normal()),
                                                             ac2kv(arc.refVec()), arc.radius(), arc.startAng(),
                                                             arc.endAng())));
      } else {
        AcGeLineSeg3d line;
        polyline->getLineSegAt(i, line);
        entity->segments.Add(KvsEntityGeometry(KvGeLineSeg3d(ac2kv(line.startPoint()), ac2kv(line.endPoint()))));
      }
    }
    polyline->close();
  }
  // The bulged segments: m_poly's second, about (15,10), and m_poly2's first, about (35,10), both radius 5.
  struct Row {
    const char* name;
    Operand first, second;
    std::string expected;
  };
  // With centres (15,10) and (35,10) and radius 5, the points (15,5) and (35,5) are the lowest
  // points of the two arcs. The points (5,10) and (45,10) lie on the straight segments. No index
  // is given, so the chosen edge comes from the point.
  const Row rows[] = {
      {"on the arc segments", At(m_poly, 15, 5), At(m_poly2, 35, 5),
       "AcEqualRadiusConstraint " + Path(m_poly, kEdge, 2) + " " + Path(m_poly2, kEdge, 1)},
      {"on the straight segments", At(m_poly, 5, 10), At(m_poly2, 45, 10),
       "AcEqualLengthConstraint " + Path(m_poly, kEdge, 1) + " " + Path(m_poly2, kEdge, 2)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvsWorkID idNew;
    Kvs2dConstraintInfo info = Info(KVS_2DC_EQUAL, {row.first, row.second});
    // Info filled in ids made from the host objects. They are replaced by the ids of the linked
    // platform entities, whose segment lists this test is about.
    info.idObject[0] = kvsComplexWorkID(gIdsManager.getKvsIdByAcadId(m_poly, false));
    info.idObject[1] = kvsComplexWorkID(gIdsManager.getKvsIdByAcadId(m_poly2, false));
    ASSERT_EQ(m_manager->createConstraint(info, idNew, false, true), S_OK);
    EXPECT_EQ(ConstraintText(NodeOf(idNew)), row.expected);
    EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
  }
}

// The steps' own refusals of operands the manager lets through only when one entity is given twice.
TEST_F(C2dGeomStepsTest, OneEntityTwice) {
  // The calls below capture this holder by reference, and the loop reads what each of them left in
  // it.
  OpenedObjPtr<AcGeomConstraint> constraint;
  struct Row {
    const char* name;
    // The steps take different arguments, so each row wraps its own call. They are called
    // directly, without going through createConstraint.
    std::function<HRESULT()> call;
    HRESULT hr;
    std::string expected;
  };
  const KvGePoint3d none = Unknown();
  const Row rows[] = {
      {"the same edge twice",
       [&] {
         return m_manager->_create2EdgesConstraint(AcGeomConstraint::kParallel, Simple(m_line), Simple(m_line), none,
                                                   none, -1, -1, constraint);
       },
       E_INVALIDARG, "RETERRIF marco, expr: edgeEntPath1 == edgeEntPath2 "},
      {"the same spline twice",
       [&] {
         // The two points differ, yet the step refuses: for a smooth constraint it compares the
         // entities, not the picked ends.
         return m_manager->_createSmoothConstraint(Simple(m_spline), Simple(m_spline), KvGePoint3d(0, 60, 0),
                                                   KvGePoint3d(10, 60, 0), -1, -1, constraint);
       },
       E_INVALIDARG, "RETERRIF marco, expr: entId1 == entId2 "},
      {"symmetric points of one line",
       [&] {
         // One line given twice is accepted here because the points (0,0) and (10,0) lead to two
         // different vertices, 1 and 2.
         return m_manager->_createSymmetricConstraint(Simple(m_line), Simple(m_line), Simple(m_line2),
                                                      KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0), none, -1, -1, -1,
                                                      constraint);
       },
       S_OK, "AcSymmetricConstraint " + Path(m_line, kVertex, 1) + " " + Path(m_line, kVertex, 2) + " " +
                 Path(m_line2, kEdge, 1)},
      {"coincident of one vertex twice",
       [&] {
         // Equal points on one line lead to the same vertex path. The refusal compares those paths
         // and not the entities.
         return m_manager->_createCoincidentConstraint(Simple(m_line), Simple(m_line), KvGePoint3d(0, 0, 0),
                                                       KvGePoint3d(0, 0, 0), -1, -1, constraint);
       },
       E_INVALIDARG, "RETERRIF marco, expr: vertexPath1 == vertexPath2 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t lines = MonitorLines().size();
    EXPECT_EQ(row.call(), row.hr);
    if (SUCCEEDED(row.hr)) {
      // Has to end the test on failure, as the next line goes through the pointer.
      ASSERT_TRUE(constraint);
      EXPECT_EQ(ConstraintText(constraint->nodeId()), row.expected);
    } else {
      EXPECT_FALSE(constraint);
      EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr(row.expected)));
    }
    // Lets go of the constraint before the next row. The symmetric row succeeds and the coincident
    // row after it must find the holder empty, which would fail if the old constraint were still
    // in it.
    constraint = nullptr;
  }
}

// A constraint the group refuses after new geometry was added: the new nodes and their dependencies go,
// the entity's reactors are as before, geometry that was in the group stays.
TEST_F(C2dGeomStepsTest, FailedConstraintTakesBackNewGeometry) {
  kvsWorkID idNew;
  // Puts m_line2 into the group first. The creation that fails later then has one old geometry,
  // m_line2, and one new one, m_line, and must treat them differently.
  ASSERT_EQ(m_manager->createConstraint(Info(KVS_2DC_HORIZONTAL, {Op(m_line2)}), idNew, false, true), S_OK);
  const std::vector<std::string> before = GeometryPaths();
  const std::vector<AcDbObjectId> lineReactors = Reactors(m_line);
  const std::vector<AcDbObjectId> line2Reactors = Reactors(m_line2);
  // The fault hits the adding of the constraint to this one group. The geometry is added before
  // that point and succeeds, so there is something to take back.
  kvs::testing::faults().failAlways("host.assoc.addGeometricalConstraint", Acad::eInvalidInput,
                                    kvs::testing::host::idName(m_manager->groupHostId()));
  EXPECT_EQ(m_manager->createConstraint(Info(KVS_2DC_PARALLEL, {Op(m_line), Op(m_line2)}), idNew, false, true),
            E_FAIL);
  // The id still held the horizontal constraint's value before the call, so a null here shows that
  // the failed creation cleared it.
  EXPECT_TRUE(idNew.isNull());
  EXPECT_EQ(GeometryPaths(), before);
  EXPECT_EQ(Reactors(m_line), lineReactors);
  EXPECT_EQ(Reactors(m_line2), line2Reactors);
  // The one left is the horizontal constraint from the start of the test.
  EXPECT_EQ(ConstraintCount(m_manager->groupHostId()), 1);

  // Once the fault is gone, the same creation succeeds and keeps everything.
  kvs::testing::faults().clear();
  ASSERT_EQ(m_manager->createConstraint(Info(KVS_2DC_PARALLEL, {Op(m_line), Op(m_line2)}), idNew, false, true), S_OK);
  // One path more, not two: m_line2 is already in the group and its node is used again.
  EXPECT_EQ(GeometryPaths().size(), before.size() + 1);
  EXPECT_EQ(Reactors(m_line).size(), lineReactors.size() + 1);
}

// A dimensional step that adds a real constraint on new geometry, shown by a dimension, and a variable
// whose expression is refused: the creation aborts and the constraint, its new nodes, its dimension and
// the variable go.
TEST_F(C2dGeomStepsTest, RefusedExpressionTakesBackTheConstraint) {
  // The step below is a lambda without captures, so it can reach these ids just because they are
  // static. They are reset by hand, since statics keep their values when the test is repeated in
  // one process.
  static AcDbObjectId variableId, dimensionId;
  variableId = dimensionId = AcDbObjectId();
  // The other steps stay null; the creation under test uses the aligned one.
  C2dCreationSteps steps{};
  steps.alignedDim = [](C2dConstrMan& man, double, const kvsComplexWorkID& id1, const kvsComplexWorkID&,
                        const KvGePoint3d&, const KvGePoint3d&, int, int, AcDbObjectId& var,
                        OpenedObjPtr<AcGeomConstraint>& out) -> HRESULT {
    AcArray<AcDbFullSubentPath> paths;
    AcDbFullSubentPath path;
    gIdsManager.convertKvsToAcad(id1, path);
    // The converted path leads to the entity; its subentity is set to edge 1, the circle's single
    // curve.
    path.subentId() = AcDbSubentId(AcDb::kEdgeSubentType, 1);
    paths.append(path);
    AcArray<AcConstrainedGeometry*> nodes;
    // The node added here is the new geometry that the refused creation has to remove again. The
    // constraint further down is built on nodes[0].
    ERRRET2(man._addConstrainedGeometry(paths, nodes));
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    auto* dim = new AcDbAlignedDimension;
    dim->setXLine2Point(AcGePoint3d(3, 0, 0));
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) return E_FAIL;
    space->appendAcDbEntity(dimensionId, dim);
    space->close();
    // The dimension is in the database and closed before the dependency is made from its id.
    dim->close();
    AcDbObjectId dimDep, body;
    if (AcDbAssocDimDependencyBody::createAndPostToDatabase(dimensionId, dimDep, body) != Acad::eOk) return E_FAIL;
    AcDbAssoc2dConstraintGroup* group = nullptr;
    if (acdbOpenObject(group, man.groupHostId(), AcDb::kForWrite) != Acad::eOk) return E_FAIL;
    AcRadiusDiameterConstraint* radius = nullptr;
    // The dimension's dependency is handed to the constraint, which is how the abort can get from
    // the constraint to the dimension. The id before it stays null.
    group->addRadiusDiameterConstraint(nodes[0], AcRadiusDiameterConstraint::kCircleRadius, AcDbObjectId(), dimDep,
                                       &radius);
    out = radius;
    group->close();
    auto* variable = new AcDbAssocVariable;
    AcDbObjectId id;
    if (db->addAcDbObject(id, variable) != Acad::eOk) return E_FAIL;
    variable->setName(u"d1", false);
    variable->close();
    // Set twice over: the manager gets the id through the parameter, and the test keeps it in the
    // static to look the variable up after the abort.
    var = variableId = id;
    // The step itself succeeds. The failure comes later, when the manager gives the variable its
    // expression.
    return S_OK;
  };
  SetC2dCreationSteps(steps);
  const AcDbObjectId group = m_manager->groupHostId();
  const std::vector<AcDbObjectId> reactors = Reactors(m_circle);
  Kvs2dConstraintInfo info = Info(KVS_2DC_ALIGNED_DISTANCE, {Op(m_circle), Op(m_line2)});
  // Names a variable that does not exist, so the expression cannot be evaluated.
  info.strVarExpr = u"unknown + 1";
  kvsWorkID idNew;
  EXPECT_EQ(m_manager->createConstraint(info, idNew, false, true), E_FAIL);
  EXPECT_TRUE(idNew.isNull());
  EXPECT_EQ(ConstraintCount(group), 0);
  EXPECT_TRUE(GeometryPaths().empty());
  EXPECT_EQ(Reactors(m_circle), reactors);
  AcDbObject* object = nullptr;
  // The status tells an erased object from an id that was never used, so it also proves that the
  // step did create the variable.
  EXPECT_EQ(acdbOpenObject(object, variableId, AcDb::kForRead), Acad::eWasErased);
  EXPECT_EQ(acdbOpenObject(object, dimensionId, AcDb::kForRead), Acad::eWasErased);

  // The same info with an expression that evaluates. The step runs again and overwrites both
  // statics, so the dimension opened below is the new one and not the erased one.
  info.strVarExpr = u"2 * 3";
  EXPECT_EQ(m_manager->createConstraint(info, idNew, false, true), S_OK);
  EXPECT_EQ(ConstraintCount(group), 1);
  EXPECT_EQ(GeometryPaths().size(), 1u);
  ASSERT_EQ(acdbOpenObject(object, dimensionId, AcDb::kForRead), Acad::eOk);
  object->close();
}

// A group that throws when opened: the statement is logged with " - Unknown exception" and the
// addition fails.
TEST_F(C2dGeomStepsTest, GroupOpenThatThrows) {
  // From here on, opening the group throws. The manager has to turn that into a failure code, as
  // neither call below may let the exception out.
  kvs::testing::host::poison(m_manager->groupHostId());
  AcArray<AcDbFullSubentPath> paths;
  paths.append(AcDbFullSubentPath(m_line, kEdge, 1));
  AcArray<AcConstrainedGeometry*> nodes;
  OpenedObjPtr<AcGeomConstraint> constraint;
  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(m_manager->_addConstrainedGeometry(paths, nodes), E_FAIL);
  EXPECT_EQ(m_manager->_addGeomConstraint(AcGeomConstraint::kFix, paths, constraint), E_FAIL);
  // Lifted right after the two calls, so that nothing later, the base teardown included, meets a
  // group that throws.
  kvs::testing::host::clearPoison();
  const std::string text =
      "pCGrp = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite)) - Unknown exception";
  const std::vector<std::string> logged = LinesSince(lines);
  // Exactly two, one from each call: both additions open the group with the same statement, and
  // each logs it once.
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [&](const std::string& line) { return line.find(text) != std::string::npos; }),
            2);
  EXPECT_FALSE(constraint);
}

}  // namespace KVS_UNITY_ID
}  // namespace
