// Distance, radius and diameter constraint creation through the manager: the dimension, the variable,
// the constraint and its dependencies each kind leaves, the side and order rules, and what a failed
// creation leaves behind (nothing it made).
#include "C2dConstrManFixture.h"

#include "Constraints2d/C2dDimSteps.h"
#include "Constraints2d/ConstraintDimPlacement.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/AssocTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/StubTesting.h>
#include <KvGeL/KvGePointUnknown.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::HasSubstr;
constexpr AcDb::SubentType kEdge = AcDb::kEdgeSubentType;
constexpr AcDb::SubentType kVertex = AcDb::kVertexSubentType;
constexpr double kUnset = Kvs2dConstraintInfo::kParamUnset;
constexpr double kPi = 3.141592653589793;

// A number as the texts below write it: rounded to 1e-9, "%g".
std::string Num(double value) {
  double rounded = std::round(value * 1e9) / 1e9;
  if (rounded == 0.0) rounded = 0.0;  // no "-0"
  char text[32];
  std::snprintf(text, sizeof text, "%g", rounded);
  return text;
}
std::string PointText(const AcGePoint3d& p) { return "(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")"; }

class C2dDimStepsTest : public kvs::testing::gate::C2dConstrManTest {
 protected:
  void SetUp() override {
    C2dConstrManTest::SetUp();
    SetC2dCreationSteps(DefaultC2dCreationSteps());
    m_ptA = Append(new AcDbPoint(AcGePoint3d(0, 0, 0)));
    m_ptB = Append(new AcDbPoint(AcGePoint3d(3, 4, 0)));
    m_base = Append(new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(10, 10, 0)));
    m_above = Append(new AcDbPoint(AcGePoint3d(5, 13, 0)));
    m_below = Append(new AcDbPoint(AcGePoint3d(5, 7, 0)));
    m_edge = Append(new AcDbLine(AcGePoint3d(0, 20, 0), AcGePoint3d(10, 20, 0)));
    m_edgeBelow = Append(new AcDbLine(AcGePoint3d(0, 17, 0), AcGePoint3d(10, 17, 0)));
    m_edgeAbove = Append(new AcDbLine(AcGePoint3d(0, 23, 0), AcGePoint3d(10, 23, 0)));
    m_right = Append(new AcDbPoint(AcGePoint3d(8, 30, 0)));
    m_left = Append(new AcDbPoint(AcGePoint3d(2, 32, 0)));
    m_arc = Append(new AcDbArc(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 5, 0, kPi));
    m_circle = Append(new AcDbCircle(AcGePoint3d(40, 0, 0), AcGeVector3d::kZAxis, 3));
    auto* closed = new AcDbPolyline;
    closed->addVertexAt(0, AcGePoint2d(0, 40), 0);
    closed->addVertexAt(1, AcGePoint2d(10, 40), 0);
    closed->addVertexAt(2, AcGePoint2d(10, 50), 0);
    closed->setClosed(true);
    m_closed = Append(closed);
    m_manager = NewManager();
    ASSERT_EQ(m_manager->init(kvsWorkID(), true), S_OK);
    kvs::testing::journal("host.undo").clear();
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(true);
    C2dConstrManTest::TearDown();
  }

  struct Operand {
    AcDbObjectId id;
    KvGePoint3d point;
  };
  static Operand At(const AcDbObjectId& id, double x, double y) { return {id, KvGePoint3d(x, y, 0)}; }
  static Operand Whole(const AcDbObjectId& id) {
    KvGePoint3d point;
    setPointToUnknown(point);
    return {id, point};
  }
  static Kvs2dConstraintInfo Info(std::int32_t type, const std::vector<Operand>& operands, double value = kUnset) {
    Kvs2dConstraintInfo info;
    info.type = type;
    info.param = value;
    for (std::size_t i = 0; i < operands.size(); ++i) {
      info.idObject[i] = Complex({operands[i].id});
      info.ptRefOnObj[i] = operands[i].point;
      info.idxPolylineSegment[i] = -1;
    }
    return info;
  }
  static std::string Path(const AcDbObjectId& id, AcDb::SubentType type, int index) {
    return kvs::testing::host::pathText(AcDbFullSubentPath(id, type, index));
  }

  // "<class> <path> <path> ..." of the constraint, then its direction or radius-diameter type.
  std::string ConstraintText(const kvsWorkID& idNew, AcDbObjectId* valueDep, AcDbObjectId* dimDep) {
    OpenedObjPtr<AcGeomConstraint> constraint;
    OpenedObjPtr<AcDbAssoc2dConstraintGroup> group;
    m_manager->findConstraint(idNew, constraint, &group);
    if (!constraint) return "none";
    const std::vector<kvs::testing::host::AssocNodeRecord> nodes = kvs::testing::host::groupNodes(group.get());
    std::string text;
    for (const auto& node : nodes) {
      if (node.id != constraint->nodeId()) continue;
      text = node.className;
      for (int linked : node.linked)
        for (const auto& geometry : nodes)
          if (geometry.id == linked) text += " " + (geometry.paths.empty() ? "-" : geometry.paths[0]);
    }
    if (const auto* distance = AcDistanceConstraint::cast(constraint.get())) {
      text += distance->directionType() == AcDistanceConstraint::kFixedDirection
                  ? " fixed " + PointText(AcGePoint3d::kOrigin + distance->direction())
                  : " not directed";
    }
    if (const auto* radius = AcRadiusDiameterConstraint::cast(constraint.get()))
      text += radius->constrType() == AcRadiusDiameterConstraint::kCircleRadius ? " radius" : " diameter";
    if (const auto* explicitOne = AcExplicitConstraint::cast(constraint.get())) {
      *valueDep = explicitOne->valueDependencyId();
      *dimDep = explicitOne->dimDependencyId();
    }
    return text;
  }
  // The object a dependency depends on; null when it does not open.
  static AcDbObjectId DependentOn(const AcDbObjectId& dependencyId) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, dependencyId, AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
    const auto* dependency = AcDbAssocDependency::cast(object);
    const AcDbObjectId id = dependency ? dependency->dependentOnObject() : AcDbObjectId();
    object->close();
    return id;
  }
  // "<class> <points> <first style|other style> <dynamic|static>" of a dimension.
  std::string DimensionText(const AcDbObjectId& dimId) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, dimId, AcDb::kForRead) != Acad::eOk) return "none";
    const auto* dim = AcDbDimension::cast(object);
    const std::u16string className = object->isA()->name();
    std::string text(className.begin(), className.end());
    if (const auto* aligned = AcDbAlignedDimension::cast(object)) {
      text += " " + PointText(aligned->xLine1Point()) + " " + PointText(aligned->xLine2Point());
    } else if (const auto* rotated = AcDbRotatedDimension::cast(object)) {
      text += " " + PointText(rotated->xLine1Point()) + " " + PointText(rotated->xLine2Point()) + " at " +
              Num(rotated->rotation());
    } else if (const auto* radial = AcDbRadialDimension::cast(object)) {
      text += " " + PointText(radial->center()) + " " + PointText(radial->chordPoint());
    } else if (const auto* diametric = AcDbDiametricDimension::cast(object)) {
      text += " " + PointText(diametric->chordPoint()) + " " + PointText(diametric->farChordPoint());
    }
    if (dim) {
      text += dim->dimensionStyle() == firstDimStyleId(m_db) ? " first style" : " other style";
      text += dim->isConstraintObject() ? " dynamic" : " static";
    }
    object->close();
    return text;
  }
  // "<name> = <expression> -> <value>" of a variable.
  static std::string VariableText(const AcDbObjectId& varId) {
    AcDbAssocVariable* variable = nullptr;
    if (acdbOpenObject(variable, varId, AcDb::kForRead) != Acad::eOk) return "none";
    double value = 0.0;
    variable->value().getValue(value);
    const std::u16string name = variable->name(), expression = variable->expression();
    variable->close();
    return std::string(name.begin(), name.end()) + " = " + std::string(expression.begin(), expression.end()) +
           " -> " + Num(value);
  }

  // What a creation may leave: the dimensions in model space, the network's variables, the group's
  // geometry paths and constraints.
  struct Leftovers {
    int dimensions = 0, variables = 0, constraints = 0;
    std::vector<std::string> geometry;
    bool operator==(const Leftovers&) const = default;
  };
  Leftovers Count() {
    Leftovers counts;
    counts.dimensions = ModelSpaceDimensions(m_db);
    counts.variables =
        LiveActions(m_manager->networkHostId(), [](AcDbObject* object) { return AcDbAssocVariable::cast(object); });
    AcDbAssoc2dConstraintGroup* group = nullptr;
    if (acdbOpenObject(group, m_manager->groupHostId(), AcDb::kForRead) == Acad::eOk) {
      for (const auto& node : kvs::testing::host::groupNodes(group))
        if (!node.dependency.isNull() && !node.paths.empty()) counts.geometry.push_back(node.paths[0]);
      AcArray<AcGeomConstraint*> constraints;
      group->getConstraints(constraints);
      counts.constraints = constraints.length();
      group->close();
    }
    return counts;
  }

  C2dConstrMan* m_manager = nullptr;
  AcDbObjectId m_ptA, m_ptB, m_base, m_above, m_below, m_edge, m_edgeBelow, m_edgeAbove, m_right, m_left, m_arc,
      m_circle, m_closed;
};

// Each kind through createConstraint on a small drawing: accepted rows leave their dimension, variable
// and constraint tied together by the dependencies; refused rows leave nothing and log their check.
TEST_F(C2dDimStepsTest, CreationThroughTheManager) {
  const auto vertex = [](const AcDbObjectId& id, int index = 1) { return Path(id, kVertex, index); };
  const auto edge = [](const AcDbObjectId& id) { return Path(id, kEdge, 1); };
  struct Row {
    const char* name;
    Kvs2dConstraintInfo info;
    HRESULT hr;
    std::string dimension;  // or, for a refused row, the logged check
    std::string variable{};
    std::string constraint{};
  };
  const Row rows[] = {
      {"two points, no value", Info(KVS_2DC_ALIGNED_DISTANCE, {At(m_ptA, 0, 0), At(m_ptB, 3, 4)}), S_OK,
       "AcDbAlignedDimension (0,0,0) (3,4,0) first style dynamic", "d1 = 5 -> 5",
       "AcDistanceConstraint " + vertex(m_ptA) + " " + vertex(m_ptB) + " not directed"},
      {"point left of the line", Info(KVS_2DC_ALIGNED_DISTANCE, {At(m_above, 5, 13), At(m_base, 5, 10)}, 3), S_OK,
       "AcDbRotatedDimension (5,13,0) (5,10,0) at 1.5708 first style dynamic", "d2 = 3 -> 3", "AcDistanceConstraint " + vertex(m_above) + " " + edge(m_base) + " not directed"},
      {"point right of the line", Info(KVS_2DC_ALIGNED_DISTANCE, {At(m_below, 5, 7), At(m_base, 5, 10)}, 3), S_OK,
       "AcDbRotatedDimension (5,7,0) (5,10,0) at 1.5708 first style dynamic", "d3 = -3 -> -3", "AcDistanceConstraint " + vertex(m_below) + " " + edge(m_base) + " not directed"},
      {"line then point on its left", Info(KVS_2DC_ALIGNED_DISTANCE, {At(m_base, 5, 10), At(m_above, 5, 13)}, 3),
       S_OK, "AcDbRotatedDimension (5,10,0) (5,13,0) at 1.5708 first style dynamic", "d4 = -3 -> -3", "AcDistanceConstraint " + edge(m_base) + " " + vertex(m_above) + " not directed"},
      {"line then point, a negative value",
       Info(KVS_2DC_ALIGNED_DISTANCE, {At(m_base, 5, 10), At(m_below, 5, 7)}, -3), S_OK, "AcDbRotatedDimension (5,10,0) (5,7,0) at 1.5708 first style dynamic", "d5 = --3 -> 3",
       "AcDistanceConstraint " + edge(m_base) + " " + vertex(m_below) + " not directed"},
      {"second line right of the first", Info(KVS_2DC_ALIGNED_DISTANCE, {At(m_edge, 5, 20), At(m_edgeBelow, 5, 17)}, 3),
       S_OK, "AcDbRotatedDimension (5,17,0) (5,20,0) at 1.5708 first style dynamic", "d6 = 3 -> 3", "AcDistanceConstraint " + edge(m_edgeBelow) + " " + edge(m_edge) + " not directed"},
      {"second line left of the first", Info(KVS_2DC_ALIGNED_DISTANCE, {At(m_edge, 5, 20), At(m_edgeAbove, 5, 23)}, 3),
       S_OK, "AcDbRotatedDimension (5,20,0) (5,23,0) at 1.5708 first style dynamic", "d7 = 3 -> 3", "AcDistanceConstraint " + edge(m_edge) + " " + edge(m_edgeAbove) + " not directed"},
      {"horizontal, positive, operand 1 right",
       Info(KVS_2DC_HORIZONTAL_DISTANCE, {At(m_right, 8, 30), At(m_left, 2, 32)}, 4), S_OK, "AcDbRotatedDimension (2,32,0) (8,30,0) at 0 first style dynamic", "d8 = 4 -> 4",
       "AcDistanceConstraint " + vertex(m_left) + " " + vertex(m_right) + " fixed (1,0,0)"},
      {"horizontal, negative, operand 1 left",
       Info(KVS_2DC_HORIZONTAL_DISTANCE, {At(m_left, 2, 32), At(m_right, 8, 30)}, -4), S_OK, "AcDbRotatedDimension (8,30,0) (2,32,0) at 3.14159 first style dynamic", "d9 = -4 -> -4",
       "AcDistanceConstraint " + vertex(m_right) + " " + vertex(m_left) + " fixed (-1,0,0)"},
      {"horizontal, zero", Info(KVS_2DC_HORIZONTAL_DISTANCE, {At(m_right, 8, 30), At(m_left, 2, 32)}, 0), S_OK, "AcDbRotatedDimension (8,30,0) (2,32,0) at 3.14159 first style dynamic",
       "d10 = 0 -> 0", "AcDistanceConstraint " + vertex(m_right) + " " + vertex(m_left) + " fixed (-1,0,0)"},
      {"vertical, no value", Info(KVS_2DC_VERTICAL_DISTANCE, {At(m_right, 8, 30), At(m_left, 2, 32)}), S_OK, "AcDbRotatedDimension (8,30,0) (2,32,0) at 1.5708 first style dynamic",
       "d11 = 2 -> 2", "AcDistanceConstraint " + vertex(m_right) + " " + vertex(m_left) + " fixed (0,1,0)"},
      {"one open line without a point", Info(KVS_2DC_ALIGNED_DISTANCE, {Whole(m_base)}), S_OK,
       "AcDbAlignedDimension (0,10,0) (10,10,0) first style dynamic", "d12 = 10 -> 10",
       "AcDistanceConstraint " + vertex(m_base, 1) + " " + vertex(m_base, 2) + " not directed"},
      {"horizontal of one line", Info(KVS_2DC_HORIZONTAL_DISTANCE, {Whole(m_base)}), S_OK, "AcDbRotatedDimension (0,10,0) (10,10,0) at 0 first style dynamic", "d13 = 10 -> 10",
       "AcDistanceConstraint " + vertex(m_base, 1) + " " + vertex(m_base, 2) + " fixed (1,0,0)"},
      {"two points without reference points", Info(KVS_2DC_ALIGNED_DISTANCE, {Whole(m_ptA), Whole(m_ptB)}), S_OK,
       "AcDbAlignedDimension (0,0,0) (3,4,0) first style dynamic", "d14 = 5 -> 5",
       "AcDistanceConstraint " + vertex(m_ptA) + " " + vertex(m_ptB) + " not directed"},
      {"a closed polyline without a point", Info(KVS_2DC_ALIGNED_DISTANCE, {Whole(m_closed)}), E_INVALIDARG,
       "RETERRIF marco, expr: pCurve->isClosed() "},
      {"radius of an arc", Info(KVS_2DC_RADIUS, {Whole(m_arc)}), S_OK, "AcDbRadialDimension (20,0,0) (23.5355,3.53553,0) first style dynamic", "rad1 = 5 -> 5",
       "AcRadiusDiameterConstraint " + edge(m_arc) + " radius"},
      {"diameter of a circle", Info(KVS_2DC_DIAMETER, {Whole(m_circle)}), S_OK, "AcDbDiametricDimension (42.1213,2.12132,0) (37.8787,-2.12132,0) first style dynamic", "dia1 = 6 -> 6",
       "AcRadiusDiameterConstraint " + edge(m_circle) + " diameter"},
      {"radius of a circle, a value", Info(KVS_2DC_RADIUS, {Whole(m_circle)}, 4), S_OK, "AcDbRadialDimension (40,0,0) (42.1213,2.12132,0) first style dynamic", "rad2 = 4 -> 4",
       "AcRadiusDiameterConstraint " + edge(m_circle) + " radius"},
      {"radius on a line", Info(KVS_2DC_RADIUS, {Whole(m_base)}), E_FAIL,
       "THROWERRIF marco, expr:curveType != AcGe::kCircArc3d "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Leftovers before = Count();
    const std::size_t lines = MonitorLines().size();
    kvsWorkID idNew;
    EXPECT_EQ(m_manager->createConstraint(row.info, idNew, false, true), row.hr);
    if (SUCCEEDED(row.hr)) {
      AcDbObjectId valueDep, dimDep;
      EXPECT_EQ(ConstraintText(idNew, &valueDep, &dimDep), row.constraint);
      const AcDbObjectId varId = DependentOn(valueDep);
      EXPECT_EQ(varId, m_manager->_s_util_getDimConstraintVariableId(idNew));
      EXPECT_EQ(VariableText(varId), row.variable);
      EXPECT_EQ(DimensionText(DependentOn(dimDep)), row.dimension);
      const Leftovers after = Count();
      EXPECT_EQ(after.dimensions, before.dimensions + 1);
      EXPECT_EQ(after.variables, before.variables + 1);
      EXPECT_EQ(after.constraints, before.constraints + 1);
    } else {
      EXPECT_TRUE(idNew.isNull());
      EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr(row.dimension)));
      EXPECT_EQ(Count(), before);
    }
    EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
    EXPECT_EQ(m_db->transactionManager()->numActiveTransactions(), 0);
  }
}

// A manager that keeps no dimensions: the variable and constraint stay, the dimension goes and the
// constraint has no dimension dependency.
TEST_F(C2dDimStepsTest, WithoutKeptDimensions) {
  const Leftovers before = Count();
  kvsWorkID idNew;
  ASSERT_EQ(m_manager->createConstraint(Info(KVS_2DC_RADIUS, {Whole(m_arc)}), idNew, false, false), S_OK);
  AcDbObjectId valueDep, dimDep;
  EXPECT_EQ(ConstraintText(idNew, &valueDep, &dimDep), "AcRadiusDiameterConstraint " + Path(m_arc, kEdge, 1) + " radius");
  EXPECT_TRUE(dimDep.isNull());
  EXPECT_EQ(VariableText(DependentOn(valueDep)), "rad1 = 5 -> 5");
  const Leftovers after = Count();
  EXPECT_EQ(after.dimensions, before.dimensions);
  EXPECT_EQ(after.variables, before.variables + 1);
  EXPECT_EQ(after.constraints, before.constraints + 1);
}

// A failure late in the step (the dimension dependency refused): E_FAIL, everything the step made
// erased newest first (geometry dependencies last, as they were made first), the erase-dimension
// setting as it was, the transaction aborted and no id handed out.
TEST_F(C2dDimStepsTest, LateFailureErasesWhatTheStepMade) {
  kvs::testing::faults().failAlways("host.assoc.createAndPostToDatabase", Acad::eInvalidInput);
  for (const bool eraseSetting : {true, false}) {
    SCOPED_TRACE(eraseSetting ? "erasing dimensions" : "keeping dimensions");
    AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(eraseSetting);
    const Leftovers before = Count();
    kvs::testing::journal("host.undo").clear();
    const std::size_t lines = MonitorLines().size();
    kvsWorkID idNew = WorkId(m_base);
    EXPECT_EQ(m_manager->createConstraint(Info(KVS_2DC_ALIGNED_DISTANCE, {At(m_ptA, 0, 0), At(m_ptB, 3, 4)}), idNew,
                                          false, true),
              E_FAIL);
    EXPECT_TRUE(idNew.isNull());
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(AcDbAssocDimDependencyBodyBase::getEraseDimensionIfDependencyIsErased(), eraseSetting);
    EXPECT_THAT(LinesSince(lines),
                testing::Contains(HasSubstr("ERRTHROW2 marco, expr:man._util_processDimDependency(")));
    // Ids grow with creation: the value dependency, the variable, the dimension, then the geometry
    // dependencies of both points go, newest first.
    std::vector<unsigned long> erased;
    for (const auto& entry : kvs::testing::journal("host.undo").entries())
      if (entry.kind == "erase") erased.push_back(std::stoul(entry.text.substr(entry.text.find(':') + 1), nullptr, 16));
    EXPECT_EQ(erased.size(), 5u);
    EXPECT_TRUE(std::is_sorted(erased.rbegin(), erased.rend()));
    EXPECT_EQ(std::adjacent_find(erased.begin(), erased.end()), erased.end());
    EXPECT_THAT(TransactionSteps(), testing::ElementsAre("start", "abort"));
  }
}

// An expression in the record that the new variable refuses: the creation aborts after the step, and
// the constraint, its variable, its dimension and its new geometry go, whatever the host's
// erase-dimension setting says.
TEST_F(C2dDimStepsTest, RefusedRecordExpressionTakesEverythingBack) {
  Kvs2dConstraintInfo info = Info(KVS_2DC_DIAMETER, {Whole(m_circle)});
  kvsWorkID idNew;
  for (const bool eraseSetting : {true, false}) {
    SCOPED_TRACE(eraseSetting ? "erasing dimensions" : "keeping dimensions");
    AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(eraseSetting);
    const Leftovers before = Count();
    info.strVarExpr = u"unknown + 1";
    EXPECT_EQ(m_manager->createConstraint(info, idNew, false, true), E_FAIL);
    EXPECT_TRUE(idNew.isNull());
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(AcDbAssocDimDependencyBodyBase::getEraseDimensionIfDependencyIsErased(), eraseSetting);
  }
  AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(true);
  // The same record with an expression the variable takes.
  info.strVarExpr = u"2 * 4";
  ASSERT_EQ(m_manager->createConstraint(info, idNew, false, true), S_OK);
  AcDbObjectId valueDep, dimDep;
  ConstraintText(idNew, &valueDep, &dimDep);
  // The value follows the expression at the next evaluation.
  EXPECT_EQ(VariableText(DependentOn(valueDep)), "dia1 = 2 * 4 -> 6");
}

// Steps called directly, outside a creation: the group that does not open fails the frame before
// anything is made, and the frame's outputs are cleared.
TEST_F(C2dDimStepsTest, FrameWithoutAGroup) {
  kvs::testing::host::poison(m_manager->groupHostId());
  OpenedObjPtr<AcGeomConstraint> constraint;
  AcDbObjectId variable = m_ptA;
  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(m_manager->_createRadialOrDiamDimConstraint(kUnset, true, Complex({m_arc}), Whole(m_arc).point, -1,
                                                         variable, constraint),
            E_FAIL);
  kvs::testing::host::clearPoison();
  EXPECT_TRUE(variable.isNull());
  EXPECT_FALSE(constraint);
  EXPECT_THAT(LinesSince(lines),
              testing::Contains(HasSubstr("pCG2d = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, "
                                          "AcDb::kForWrite)) - Unknown exception")));
  EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr("RETERRIF marco, expr: pCG2d.isNull() ")));
}

}  // namespace KVS_UNITY_ID
}  // namespace
