// Angular constraint creation: the sector a dimension position selects, and the two-line, arc and
// three-point angles through the manager with the dimension, variable and angle constraint each leaves,
// the swaps of the measured side, and what a refused creation leaves behind (nothing it made).
#include "C2dConstrManFixture.h"

#include "Constraints2d/C2dAngularSteps.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbPoint.h>
#include <Host/Testing/AssocTesting.h>
#include <KvGeL/KvGePointUnknown.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::HasSubstr;
// Works in both directions: as info.param it asks for the angle to be computed, and as an angle or
// radius coming back from the sector calculation it says that none could be found.
constexpr double kUnset = Kvs2dConstraintInfo::kParamUnset;
constexpr double kPi = 3.141592653589793;

// Takes degrees and lies in the z = 0 plane around the origin; for example Polar(10, 60) is (5,
// 8.66025, 0). For another centre the caller adds an offset.
KvGePoint3d Polar(double radius, double degrees) {
  return KvGePoint3d(radius * std::cos(degrees * kPi / 180), radius * std::sin(degrees * kPi / 180), 0);
}
// A point flagged as not given. The tests use it for a missing dimension position and for operands
// without a reference point.
KvGePoint3d Unknown() {
  KvGePoint3d point;
  setPointToUnknown(point);
  return point;
}
// A number rounded to 1e-6, "%g".
std::string Fixed(double value) {
  // Rounding first keeps floating-point noise out of the text compared: 59.9999999996 becomes 60
  // and prints as "60".
  double rounded = std::round(value * 1e6) / 1e6;
  // Negative zero compares equal to 0.0, so this assignment drops its sign; otherwise "%g" would
  // print "-0".
  if (rounded == 0.0) rounded = 0.0;
  char text[32];
  std::snprintf(text, sizeof text, "%g", rounded);
  return text;
}

// Gives each test the same geometry, spread along the x axis. Lines A and B start at the origin,
// 60 degrees apart. The arc has its centre at (20,0), radius 5, and sweeps from 0 to 90 degrees.
// The vertex at (30,0) has leg points 4 away at 0 and 45 degrees, and the separate edge runs from
// (30,5) to (30,10). The expected angles and paths in the rows follow from these numbers, so
// moving an entity changes them.
class C2dAngularStepsTest : public kvs::testing::gate::C2dConstrManTest {
 protected:
  void SetUp() override {
    C2dConstrManTest::SetUp();
    SetC2dCreationSteps(DefaultC2dCreationSteps());
    m_lineA = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    m_lineB = Append(new AcDbLine(AcGePoint3d(0, 0, 0), kv2acPoint(Polar(10, 60))));
    m_arc = Append(new AcDbArc(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 5, 0, kPi / 2));
    m_vertex = Append(new AcDbPoint(AcGePoint3d(30, 0, 0)));
    m_legA = Append(new AcDbPoint(AcGePoint3d(34, 0, 0)));
    m_legB = Append(new AcDbPoint(AcGePoint3d(30 + 4 * std::cos(kPi / 4), 4 * std::sin(kPi / 4), 0)));
    m_edge = Append(new AcDbLine(AcGePoint3d(30, 5, 0), AcGePoint3d(30, 10, 0)));
    m_manager = NewManager();
    ASSERT_EQ(m_manager->init(kvsWorkID(), true), S_OK);
    // Cleared last, so that the journals hold nothing from the setup. TwoLineAngles relies on this
    // when it takes the first dimhlp line as the request of its first row.
    kvs::testing::journal("host.undo").clear();
    kvs::testing::journal("kvtyp.dimhlp").clear();
  }
  void TearDown() override {
    // Cleared before the base teardown, so that a fault still armed cannot strike there or in a
    // later test.
    kvs::testing::faults().clear();
    C2dConstrManTest::TearDown();
  }
  static AcGePoint3d kv2acPoint(const KvGePoint3d& p) { return AcGePoint3d(p.x, p.y, p.z); }

  struct Operand {
    AcDbObjectId id;
    KvGePoint3d point;
  };
  // The position in the list becomes the operand's index, and the order has meaning: a three-point
  // angle lists the vertex first, then its two legs. The angle is passed in radians, while the
  // variable made from it holds degrees, so kPi / 2 is read back as 90.
  static Kvs2dConstraintInfo AngleInfo(const std::vector<Operand>& operands, const KvGePoint3d& dimPos,
                                       double radians = kUnset) {
    Kvs2dConstraintInfo info;
    info.type = KVS_2DC_ANGLE;
    info.param = radians;
    info.ptDimPos = dimPos;
    for (std::size_t i = 0; i < operands.size(); ++i) {
      info.idObject[i] = Complex({operands[i].id});
      info.ptRefOnObj[i] = operands[i].point;
      // No operand here is a polyline, so no segment is chosen.
      info.idxPolylineSegment[i] = -1;
    }
    return info;
  }

  // "<class> sector <n> <path> <path> ..." of the constraint, its variable as "<name> -> <value>" and its
  // dimension's class.
  struct Made {
    std::string constraint, variable, dimension;
  };
  // Finds the new constraint with its group, looks up the node with the same id among the group's
  // nodes, and then follows the constraint's two dependencies to the variable and the dimension. A
  // constraint that cannot be found gives "none", which fails the comparison in RunRows instead of
  // stopping the test.
  Made Describe(const kvsWorkID& idNew) {
    Made made;
    OpenedObjPtr<AcGeomConstraint> constraint;
    OpenedObjPtr<AcDbAssoc2dConstraintGroup> group;
    m_manager->findConstraint(idNew, constraint, &group);
    if (!constraint) return {"none", "", ""};
    const std::vector<kvs::testing::host::AssocNodeRecord> nodes = kvs::testing::host::groupNodes(group.get());
    for (const auto& node : nodes) {
      if (node.id != constraint->nodeId()) continue;
      made.constraint = node.className;
      if (const auto* angle = AcAngleConstraint::cast(constraint.get()))
        made.constraint += " sector " + std::to_string(angle->sectorType());
      // Paths are appended in the order of the node's links, so a swap of the legs or arc ends
      // shows up as a different text. A linked geometry without a path is written as "-".
      for (int linked : node.linked)
        for (const auto& geometry : nodes)
          if (geometry.id == linked) made.constraint += " " + (geometry.paths.empty() ? "-" : geometry.paths[0]);
    }
    const auto* dimensional = AcExplicitConstraint::cast(constraint.get());
    // Both ids are read before the constraint is released below, because dimensional points into
    // the object that constraint holds. A constraint that is not an explicit one leaves them null,
    // which ends as variable "none" and an empty dimension.
    const AcDbObjectId varDep = dimensional ? dimensional->valueDependencyId() : AcDbObjectId();
    const AcDbObjectId dimDep = dimensional ? dimensional->dimDependencyId() : AcDbObjectId();
    constraint = nullptr;
    group = nullptr;
    made.variable = VariableText(DependentOn(varDep));
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, DependentOn(dimDep), AcDb::kForRead) == Acad::eOk) {
      const std::u16string name = object->isA()->name();
      made.dimension = std::string(name.begin(), name.end());
      if (const auto* dim = AcDbDimension::cast(object); dim && dim->isConstraintObject()) made.dimension += " dynamic";
      object->close();
    }
    return made;
  }
  // Goes from a dependency to the object it depends on. An id that cannot be opened, or an object
  // that is no dependency, gives a null id, which the callers then fail to open in their turn.
  static AcDbObjectId DependentOn(const AcDbObjectId& dependencyId) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, dependencyId, AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
    const auto* dependency = AcDbAssocDependency::cast(object);
    const AcDbObjectId id = dependency ? dependency->dependentOnObject() : AcDbObjectId();
    object->close();
    return id;
  }
  // The value is in degrees, as in "ang1 -> 60". The name is narrowed character by character,
  // which suits the plain ASCII names expected here.
  static std::string VariableText(const AcDbObjectId& varId) {
    AcDbAssocVariable* variable = nullptr;
    if (acdbOpenObject(variable, varId, AcDb::kForRead) != Acad::eOk) return "none";
    double value = 0.0;
    variable->value().getValue(value);
    const std::u16string name = variable->name();
    variable->close();
    return std::string(name.begin(), name.end()) + " -> " + Fixed(value);
  }
  // Index 1 fits the edge of a line and the vertex of a point entity; the arc tests pass 1 to 3
  // for its vertices.
  static std::string Path(const AcDbObjectId& id, AcDb::SubentType type, int index = 1) {
    return kvs::testing::host::pathText(AcDbFullSubentPath(id, type, index));
  }

  // Dimensions in model space, the network's actions and the group's nodes.
  struct Leftovers {
    int dimensions = 0, actions = 0, nodes = 0;
    // Compares all three counts, so one leftover dimension, action or node is enough to fail a
    // refused row.
    bool operator==(const Leftovers&) const = default;
  };
  Leftovers Count() {
    Leftovers counts;
    counts.dimensions = ModelSpaceDimensions(m_db);
    // The predicate accepts any object, so the count is not limited to one kind of action.
    counts.actions = LiveActions(m_manager->networkHostId(), [](AcDbObject*) { return true; });
    AcDbAssoc2dConstraintGroup* group = nullptr;
    if (acdbOpenObject(group, m_manager->groupHostId(), AcDb::kForRead) == Acad::eOk) {
      counts.nodes = static_cast<int>(kvs::testing::host::groupNodes(group).size());
      group->close();
    }
    return counts;
  }

  struct Row {
    const char* name;
    Kvs2dConstraintInfo info;
    HRESULT hr;
    std::string constraint;  // or, for a refused row, the logged check
    // The empty defaults let a refused row end after its logged check.
    std::string variable{};
    std::string dimension{};
  };
  // Rows run one after another on the same manager and what they create stays, so the order
  // matters: variables are numbered ang1, ang2 and so on across the accepted rows. Inserting or
  // removing an accepted row shifts the names expected by those after it.
  void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const Leftovers before = Count();
      // Remembers where the log stands, so that a refused row is matched against its own lines and
      // not those of an earlier row.
      const std::size_t lines = MonitorLines().size();
      // Emptied for each row, so that the "start", "abort" sequence checked below comes from this
      // creation alone.
      kvs::testing::journal("host.undo").clear();
      kvsWorkID idNew;
      EXPECT_EQ(m_manager->createConstraint(row.info, idNew, false, true), row.hr);
      if (SUCCEEDED(row.hr)) {
        const Made made = Describe(idNew);
        EXPECT_EQ(made.constraint, row.constraint);
        EXPECT_EQ(made.variable, row.variable);
        EXPECT_EQ(made.dimension, row.dimension);
        EXPECT_EQ(Count().dimensions, before.dimensions + 1);
      } else {
        EXPECT_TRUE(idNew.isNull());
        EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr(row.constraint)));
        EXPECT_EQ(Count(), before);
        // Refused before it began, or begun and aborted.
        if (row.hr != E_INVALIDARG) {
          EXPECT_THAT(TransactionSteps(), testing::ElementsAre("start", "abort"));
        }
      }
      // Checked after accepted and refused rows alike: no object may stay open through the counted
      // pointers, and no transaction may stay active. Describe has to release its own pointers for
      // this to hold.
      EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
      EXPECT_EQ(m_db->transactionManager()->numActiveTransactions(), 0);
    }
  }

  C2dConstrMan* m_manager = nullptr;
  AcDbObjectId m_lineA, m_lineB, m_arc, m_vertex, m_legA, m_legB, m_edge;
};

// The sector, angle and radius of two lines for a dimension position, in the group's plane.
TEST_F(C2dAngularStepsTest, SectorOfTwoLines) {
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> group;
  {
    // The inner scope ends the untyped holder, leaving group to hold the object while the rows
    // run.
    OpenedObjPtr<AcDbObject> object = openObject(m_manager->groupHostId());
    group = AcDbAssoc2dConstraintGroup::cast(object.get());
  }
  ASSERT_TRUE(group);
  const KvGePoint3d origin(0, 0, 0);
  const KvGePoint3d east(10, 0, 0);
  struct Row {
    const char* name;
    KvGePoint3d start2, end2;  // the first line runs from the origin east
    KvGePoint3d position;
    int sector;
    double angle, radius;
  };
  // With the second line counterclockwise from the first, sector 0 is the wedge between the
  // directions or between their opposites, and 1 is either wedge beside it; clockwise, the same
  // pair is 2 and 3. The radius is the distance from the meeting point to the position. In the row
  // meeting away from the origin, the lines cross at (5,0) and the second runs at 225 degrees, so
  // the angle is 135; the position lies (-3,1) from there, giving the square root of 10.
  const Row rows[] = {
      {"ccw, between the directions", origin, Polar(10, 60), Polar(3, 30), 0, 60, 3},
      {"ccw, between the opposites", origin, Polar(10, 60), Polar(4, 210), 0, 60, 4},
      {"ccw, beside the second", origin, Polar(10, 60), Polar(3, 120), 1, 120, 3},
      {"ccw, below the first", origin, Polar(10, 60), Polar(3, 300), 1, 120, 3},
      {"cw, first and opposite of second", origin, Polar(10, -60), Polar(3, 60), 3, 120, 3},
      {"cw, opposite wedge", origin, Polar(10, -60), Polar(3, 240), 3, 120, 3},
      {"cw, between the directions", origin, Polar(10, -60), Polar(3, -30), 2, 60, 3},
      {"cw, between the opposites", origin, Polar(10, -60), Polar(5, 150), 2, 60, 5},
      {"lines meeting away from the origin", KvGePoint3d(10, 5, 0), KvGePoint3d(5, 0, 0), KvGePoint3d(2, 1, 0), 2,
       135, 3.1622776601683795},
      {"parallel lines", KvGePoint3d(0, 5, 0), KvGePoint3d(10, 5, 0), Polar(3, 30), 0, kUnset, kUnset},
      {"unknown position", origin, Polar(10, 60), Unknown(), 0, kUnset, kUnset},
      {"a line of no length", origin, origin, Polar(3, 30), 0, kUnset, kUnset},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Started at zero, so the last three rows pass only if the calculation itself writes the unset
    // mark. Sector 0 is also a valid answer, so only the unset angle and radius tell that there
    // was none.
    double angle = 0.0, radius = 0.0;
    EXPECT_EQ(
        m_manager->_s_util_calcAngularSector(group, origin, east, row.start2, row.end2, row.position, angle, radius),
        row.sector);
    EXPECT_NEAR(angle, row.angle, 1e-9);
    EXPECT_NEAR(radius, row.radius, 1e-9);
  }
}

// Two lines through createConstraint: the dimension, the constraint with the sector between the two
// lines, the variable named by the sector holding the computed or given angle.
TEST_F(C2dAngularStepsTest, TwoLineAngles) {
  const auto edge = [](const AcDbObjectId& id) { return Path(id, AcDb::kEdgeSubentType); };
  const Operand onA{m_lineA, KvGePoint3d(5, 0, 0)};
  const Operand onB{m_lineB, Polar(5, 60)};
  // The second row shows that the position still picks the sector when a value is given: sector 1
  // would measure 120 degrees, but the variable holds the given 90. The third is turned away
  // before a transaction starts, so RunRows skips the start and abort check for it.
  RunRows({
      {"between the directions", AngleInfo({onA, onB}, Polar(3, 30)), S_OK,
       "AcAngleConstraint sector 0 " + edge(m_lineA) + " " + edge(m_lineB), "ang1 -> 60",
       "AcDb2LineAngularDimension dynamic"},
      {"beside the second, a value", AngleInfo({onA, onB}, Polar(3, 120), kPi / 2), S_OK,
       "AcAngleConstraint sector 1 " + edge(m_lineA) + " " + edge(m_lineB), "ang2 -> 90",
       "AcDb2LineAngularDimension dynamic"},
      {"the same line twice", AngleInfo({onA, onA}, Polar(3, 30)), E_INVALIDARG,
       "RETERRIF marco, expr: info.idObject[0].doesOneInvolveSomeOfOther(info.idObject[1]) "},
  });
  // The step itself refuses the same edge twice inside its frame: nothing made, nothing left.
  const Leftovers before = Count();
  const std::size_t lines = MonitorLines().size();
  // Starts as a valid id, so that the null check below proves the step resets it on failure.
  AcDbObjectId variable = m_lineA;
  OpenedObjPtr<AcGeomConstraint> constraint;
  // The two reference points differ, (5,0,0) and (8,0,0), yet the call must fail: the comparison
  // is between edge paths, not picked points.
  EXPECT_EQ(m_manager->_create2LineAngularDimConstraint(kUnset, Complex({m_lineA}), Complex({m_lineA}), onA.point,
                                                        KvGePoint3d(8, 0, 0), -1, -1, Polar(3, 30), variable,
                                                        constraint),
            E_FAIL);
  EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr("THROWERRIF marco, expr:edgeEntPath1 == edgeEntPath2 ")));
  EXPECT_TRUE(variable.isNull());
  EXPECT_FALSE(constraint);
  EXPECT_EQ(Count(), before);

  // The platform was asked with the plane normal, the position, both legs and the computed radius.
  const std::vector<std::string> asked = kvs::testing::journal("kvtyp.dimhlp").lines();
  ASSERT_GE(asked.size(), 1u);
  // These are the numbers of the first row: Polar(3, 30) is (2.59808,1.5,0), line B ends at
  // (5,8.66025,0), and the position is 3 away from where the lines meet.
  EXPECT_THAT(asked[0], HasSubstr("n=(0,0,1) pos=(2.59808,1.5,0) legs=(0,0,0)-(10,0,0),(0,0,0)-(5,8.66025,0) r=3"));
}

// The platform refusing the arc's placement fails the creation and takes back what it made.
TEST_F(C2dAngularStepsTest, RefusedArcPlacement) {
  // Armed for the first request, which the single row below makes. As that row expects E_FAIL,
  // RunRows also checks that the transaction was started and aborted and that the counts are
  // unchanged.
  kvs::testing::faults().failNth("kvtyp.dimhlp.angularData", 1);
  RunRows({
      {"two lines", AngleInfo({{m_lineA, KvGePoint3d(5, 0, 0)}, {m_lineB, Polar(5, 60)}}, Polar(3, 30)), E_FAIL,
       "THROWERRIF marco, expr:!kvDimHlp_getAngularDimData("},
  });
}

// The angle of an arc: measured from the arc, or the rest of the circle for a position off the arc; a
// given value is kept.
TEST_F(C2dAngularStepsTest, ArcAngles) {
  const auto vertex = [](const AcDbObjectId& id, int index) { return Path(id, AcDb::kVertexSubentType, index); };
  const Operand onArc{m_arc, Polar(5, 45) + KvGeVector3d(20, 0, 0)};
  // A single operand asks for the angle of an arc, so a line in that place must be refused.
  Kvs2dConstraintInfo lineInfo = AngleInfo({{m_lineA, KvGePoint3d(5, 0, 0)}}, Polar(3, 30));
  // The arc's vertices: start 1, end 2, centre 3.
  const std::string centre = vertex(m_arc, 3), start = vertex(m_arc, 1), end = vertex(m_arc, 2);
  // Seen from the centre (20,0), the position (22,2) lies at 45 degrees, inside the sweep, and
  // gives 90. The position (17,-2) lies outside it, so the ends are swapped and the rest, 360 - 90
  // = 270, is measured. With a given value the ends keep their order even for that outside
  // position.
  RunRows({
      {"inside the sweep", AngleInfo({onArc}, KvGePoint3d(22, 2, 0)), S_OK,
       "Ac3PointAngleConstraint sector 0 " + centre + " " + start + " " + end, "ang1 -> 90",
       "AcDb3PointAngularDimension dynamic"},
      {"on the rest of the circle", AngleInfo({onArc}, KvGePoint3d(17, -2, 0)), S_OK,
       "Ac3PointAngleConstraint sector 0 " + centre + " " + end + " " + start, "ang2 -> 270",
       "AcDb3PointAngularDimension dynamic"},
      {"a value, off the arc", AngleInfo({onArc}, KvGePoint3d(17, -2, 0), kPi / 4), S_OK,
       "Ac3PointAngleConstraint sector 0 " + centre + " " + start + " " + end, "ang3 -> 45",
       "AcDb3PointAngularDimension dynamic"},
      {"a line", lineInfo, E_FAIL, "RETERR marco"},
  });
}

// The angle at a vertex between two points: the legs' wedge or the rest of the turn, the legs put in
// the plane's sense first, and an operand that is no vertex refused by the constraint.
TEST_F(C2dAngularStepsTest, ThreePointAngles) {
  const auto vertex = [](const AcDbObjectId& id) { return Path(id, AcDb::kVertexSubentType); };
  const Operand v{m_vertex, KvGePoint3d(30, 0, 0)};
  const Operand a{m_legA, KvGePoint3d(34, 0, 0)};
  const Operand b{m_legB, KvGePoint3d(30 + 4 * std::cos(kPi / 4), 4 * std::sin(kPi / 4), 0)};
  const std::string inOrder = vertex(m_vertex) + " " + vertex(m_legA) + " " + vertex(m_legB);
  const std::string swapped = vertex(m_vertex) + " " + vertex(m_legB) + " " + vertex(m_legA);
  // From the vertex, (33,1) lies at about 18 degrees, between the legs, and gives 45; (29,-1) lies
  // at 225 degrees, so the legs are swapped and 360 - 45 = 315 is measured. A given value keeps
  // the order. Legs passed as b, a are first turned counterclockwise, which is why that row gives
  // 45 and not 315. Without reference points the result is the same as with them. In the last row
  // (30,7) is neither an end nor the middle of the edge, so that operand is no point.
  RunRows({
      {"inside the legs", AngleInfo({v, a, b}, KvGePoint3d(33, 1, 0)), S_OK, "Ac3PointAngleConstraint sector 0 " + inOrder,
       "ang1 -> 45", "AcDb3PointAngularDimension dynamic"},
      {"outside the legs", AngleInfo({v, a, b}, KvGePoint3d(29, -1, 0)), S_OK,
       "Ac3PointAngleConstraint sector 0 " + swapped, "ang2 -> 315", "AcDb3PointAngularDimension dynamic"},
      {"a value, outside", AngleInfo({v, a, b}, KvGePoint3d(29, -1, 0), kPi / 4), S_OK,
       "Ac3PointAngleConstraint sector 0 " + inOrder, "ang3 -> 45", "AcDb3PointAngularDimension dynamic"},
      {"legs against the plane", AngleInfo({v, b, a}, KvGePoint3d(33, 1, 0)), S_OK,
       "Ac3PointAngleConstraint sector 0 " + inOrder, "ang4 -> 45", "AcDb3PointAngularDimension dynamic"},
      {"three points without reference points",
       AngleInfo({{m_vertex, Unknown()}, {m_legA, Unknown()}, {m_legB, Unknown()}}, KvGePoint3d(33, 1, 0)),
       S_OK, "Ac3PointAngleConstraint sector 0 " + inOrder, "ang5 -> 45",
       "AcDb3PointAngularDimension dynamic"},
      {"a leg on an edge", AngleInfo({v, a, {m_edge, KvGePoint3d(30, 7, 0)}}, KvGePoint3d(33, 1, 0)), E_FAIL,
       "!pPtCtrGeom3->isKindOf(AcConstrainedPoint::desc())"},
  });
}

}  // namespace KVS_UNITY_ID
}  // namespace
