// Reading constraints back, listing them by group and by object, the values of dimensional ones, and the
// group's plane and transformation, on constraints made through createConstraint.
#include "ConstraintGeomFixture.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/Testing/AssocTesting.h>
#include <Host/Testing/StubTesting.h>
#include <KT/Testing/KtTesting.h>
#include <KvGeL/KvGePointUnknown.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <Windows/Testing/Faults.h>
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::HasSubstr;
using SubType = Kvs2dConstraintInfo::SubentSubType;
constexpr double kUnset = Kvs2dConstraintInfo::kParamUnset;

class C2dQueryTest : public kvs::testing::gate::ConstraintGeomTest {
 protected:
  void SetUp() override {
    ConstraintGeomTest::SetUp();
    SetC2dCreationSteps(DefaultC2dCreationSteps());
    m_vertex = Append(new AcDbPoint(AcGePoint3d(70, 0, 0)));
    m_legA = Append(new AcDbPoint(AcGePoint3d(74, 0, 0)));
    m_legB = Append(new AcDbPoint(AcGePoint3d(70, 4, 0)));
    m_manager = NewManager();
    ASSERT_EQ(m_manager->init(kvsWorkID(), true), S_OK);
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    ConstraintGeomTest::TearDown();
  }

  struct Operand {
    AcDbObjectId id;
    KvGePoint3d point;
    int idx = -1;
  };
  Operand Op(const AcDbObjectId& id, int idx = -1) const { return {id, Unknown(), idx}; }
  static Operand At(const AcDbObjectId& id, double x, double y) { return {id, KvGePoint3d(x, y, 0), -1}; }
  static Kvs2dConstraintInfo Info(std::int32_t type, const std::vector<Operand>& operands, double value = kUnset,
                                  const KvGePoint3d& dimPos = KvGePoint3d(0, 0, 0)) {
    Kvs2dConstraintInfo info;
    info.type = type;
    info.param = value;
    info.ptDimPos = dimPos;
    for (std::size_t i = 0; i < operands.size(); ++i) {
      info.idObject[i] = Simple(operands[i].id);
      info.ptRefOnObj[i] = operands[i].point;
      info.idxPolylineSegment[i] = operands[i].idx;
    }
    return info;
  }
  kvsWorkID Make(const Kvs2dConstraintInfo& info, C2dConstrMan* manager = nullptr) {
    kvsWorkID idNew;
    EXPECT_EQ((manager ? manager : m_manager)->createConstraint(info, idNew, false, true), S_OK);
    return idNew;
  }
  static kvsWorkID Subent(const AcDbObjectId& object, KvSubentTypeEnum type, std::int32_t subType, int index) {
    return Kvs2dConstraintInfo::makeSubentId(WorkId(object), type, static_cast<SubType>(subType), index);
  }
  // The group's constraint of an id, open for write in the caller's hands through the group.
  template <class F>
  void WithConstraint(const kvsWorkID& id, F&& use) {
    KvSubentId subent;
    ASSERT_EQ(gpKvSubentIdent->getSubentDataByID(id, subent), S_OK);
    AcDbAssoc2dConstraintGroup* group = nullptr;
    ASSERT_EQ(acdbOpenObject(group, m_manager->groupHostId(), AcDb::kForWrite), Acad::eOk);
    use(group, AcGeomConstraint::cast(group->getGroupNodePtr(subent.index)));
    group->close();
  }

  C2dConstrMan* m_manager = nullptr;
  AcDbObjectId m_vertex, m_legA, m_legB;
};

// Each kind made through createConstraint reads back with its kind, operands, sub-entities, reference
// points, and the dimension and variable of a dimensional kind.
TEST_F(C2dQueryTest, ConstraintInfoRoundTrip) {
  constexpr auto kEdge = kKvSubentEdge;
  constexpr auto kPoint = kKvSubentPoint;
  struct Row {
    const char* name;
    Kvs2dConstraintInfo made;
    std::int32_t type;
    std::vector<AcDbObjectId> objects;
    std::vector<kvsWorkID> subents;
    std::vector<int> segments;             // idxPolylineSegment, when checked
    std::vector<KvGePoint3d> points{};     // ptRefOnObj, when checked
    const char16_t* variable = nullptr;    // "<name> = <expression>" of a dimensional kind
    double param = kUnset;
    std::int32_t sector = 0;
  };
  const Row rows[] = {
      {"coincident of two line ends", Info(KVS_2DC_COINCIDENT, {At(m_line, 10, 0), At(m_line2, 0, 5)}),
       KVS_2DC_COINCIDENT, {m_line, m_line2},
       {Subent(m_line, kPoint, 0x5000000, 0), Subent(m_line2, kPoint, 0x3000000, 0)}, {0, 0},
       {KvGePoint3d(10, 0, 0), KvGePoint3d(0, 5, 0)}},
      {"horizontal of a line", Info(KVS_2DC_HORIZONTAL, {Op(m_line2)}), KVS_2DC_HORIZONTAL, {m_line2},
       {Subent(m_line2, kEdge, 0x1000000, 0)}, {0}},
      {"vertical of a polyline's third segment", Info(KVS_2DC_VERTICAL, {Op(m_poly, 2)}), KVS_2DC_VERTICAL, {m_poly},
       {Subent(m_poly, kEdge, 0x1000000, 2)}, {2}},
      {"parallel", Info(KVS_2DC_PARALLEL, {Op(m_line), Op(m_line2)}), KVS_2DC_PARALLEL, {m_line, m_line2},
       {Subent(m_line, kEdge, 0x1000000, 0), Subent(m_line2, kEdge, 0x1000000, 0)}, {0, 0}},
      {"aligned distance", Info(KVS_2DC_ALIGNED_DISTANCE, {At(m_line, 0, 0), At(m_line2, 0, 5)}),
       KVS_2DC_ALIGNED_DISTANCE, {m_line, m_line2},
       {Subent(m_line, kPoint, 0x3000000, 0), Subent(m_line2, kPoint, 0x3000000, 0)}, {0, 0},
       {KvGePoint3d(0, 0, 0), KvGePoint3d(0, 5, 0)}, u"d1 = 5", 5},
      {"horizontal distance", Info(KVS_2DC_HORIZONTAL_DISTANCE, {At(m_line, 0, 0), At(m_line2, 10, 7)}),
       KVS_2DC_HORIZONTAL_DISTANCE, {m_line, m_line2}, {}, {}, {}, u"d2 = 10", 10},
      {"vertical distance", Info(KVS_2DC_VERTICAL_DISTANCE, {At(m_line, 0, 0), At(m_line2, 10, 7)}),
       KVS_2DC_VERTICAL_DISTANCE, {m_line, m_line2}, {}, {}, {}, u"d3 = 7", 7},
      {"radius", Info(KVS_2DC_RADIUS, {Op(m_arc)}), KVS_2DC_RADIUS, {m_arc}, {Subent(m_arc, kEdge, 0x1000000, 0)}, {0},
       {}, u"rad1 = 5", 5},
      {"diameter", Info(KVS_2DC_DIAMETER, {Op(m_circle)}), KVS_2DC_DIAMETER, {m_circle}, {}, {}, {}, u"dia1 = 6", 6},
      {"two-line angle of 90", Info(KVS_2DC_ANGLE, {At(m_line, 5, 0), At(m_line2, 5, 6)}, 3.141592653589793 / 2,
                                    KvGePoint3d(-20, 0.5, 0)),
       KVS_2DC_ANGLE, {m_line, m_line2}, {}, {}, {}, u"ang1 = 90", 1.5707963267948966, 0},
      {"three-point angle", Info(KVS_2DC_ANGLE, {At(m_vertex, 70, 0), At(m_legA, 74, 0), At(m_legB, 70, 4)}, kUnset,
                                 KvGePoint3d(71, 1, 0)),
       KVS_2DC_ANGLE, {m_vertex, m_legA, m_legB}, {}, {}, {KvGePoint3d(70, 0, 0), KvGePoint3d(74, 0, 0), KvGePoint3d(70, 4, 0)},
       u"ang2 = 90", 1.5707963267948966, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kvsWorkID id = Make(row.made);
    Kvs2dConstraintInfo info;
    ASSERT_EQ(m_manager->getConstraintInfo(id, &info), S_OK);
    EXPECT_EQ(info.type, row.type);
    for (std::size_t i = 0; i < 3; ++i) {
      if (i < row.objects.size())
        EXPECT_EQ(info.idObject[i].getTargetId(), WorkId(row.objects[i])) << i;
      else
        EXPECT_TRUE(info.idObject[i].isNull()) << i;
    }
    for (std::size_t i = 0; i < row.subents.size(); ++i) EXPECT_EQ(info.idSubentObject[i], row.subents[i]) << i;
    for (std::size_t i = 0; i < row.segments.size(); ++i) EXPECT_EQ(info.idxPolylineSegment[i], row.segments[i]) << i;
    for (std::size_t i = 0; i < row.points.size(); ++i)
      EXPECT_TRUE(info.ptRefOnObj[i].isEqualTo(row.points[i], KvGeTol())) << i;
    EXPECT_FALSE(info.bImplied);
    if (!row.variable) {
      EXPECT_TRUE(info.idVariable.isNull());
      EXPECT_TRUE(info.idDimension.isNull());
      continue;
    }
    EXPECT_EQ(info.idVariable, m_manager->getConstraintVariableId(id));
    EXPECT_FALSE(info.idDimension.isNull());
    EXPECT_FALSE(isPointUnknown(info.ptDimPos));
    EXPECT_EQ(info.strVarName + KvsStringW(u" = ") + info.strVarExpr, KvsStringW(row.variable));
    EXPECT_DOUBLE_EQ(info.param, row.param);
    EXPECT_EQ(info.sectorType, row.sector);
  }
  EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
}

// A G2 smooth constraint reads back with the operands of its coincidence; a distance along a slanted
// direction, an unknown constraint and a scope that cannot bind fail, keeping what was read.
TEST_F(C2dQueryTest, ConstraintInfoSpecialCases) {
  const kvsWorkID smooth = Make(Info(KVS_2DC_SMOOTH, {At(m_spline, 10, 60), At(m_line, 0, 0)}));
  Kvs2dConstraintInfo info;
  ASSERT_EQ(m_manager->getConstraintInfo(smooth, &info), S_OK);
  EXPECT_EQ(info.type, KVS_2DC_SMOOTH);
  EXPECT_EQ(info.idObject[0].getTargetId(), WorkId(m_spline));
  EXPECT_EQ(info.idObject[1].getTargetId(), WorkId(m_line));
  EXPECT_EQ(info.idSubentObject[1], Subent(m_line, kKvSubentPoint, 0x3000000, 0));

  // A distance along (1, 1) between the geometry of a horizontal distance.
  const kvsWorkID horizontal = Make(Info(KVS_2DC_HORIZONTAL_DISTANCE, {At(m_line, 0, 0), At(m_line2, 10, 7)}));
  kvsWorkID slanted;
  WithConstraint(horizontal, [&](AcDbAssoc2dConstraintGroup* group, AcGeomConstraint* constraint) {
    ASSERT_TRUE(constraint);
    AcArray<AcConstrainedGeometry*> geometries;
    constraint->getConnectedGeometries(geometries);
    ASSERT_EQ(geometries.length(), 2);
    const AcGeVector3d direction = AcGeVector3d(1, 1, 0).normal();
    AcDistanceConstraint* made = nullptr;
    ASSERT_EQ(group->addDistanceConstraint(geometries[0], geometries[1], AcDistanceConstraint::kFixedDirection,
                                           AcDbObjectId(), AcDbObjectId(), &direction, nullptr, &made),
              Acad::eOk);
    slanted = C2dConstrMan::constraintIdFromNode(made);
  });
  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(m_manager->getConstraintInfo(slanted, &info), E_FAIL);
  EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr("RETERR marco")));
  EXPECT_EQ(info.idObject[0].getTargetId(), WorkId(m_line)) << "what was read stays";
  EXPECT_EQ(info.type, 0);

  EXPECT_EQ(m_manager->getConstraintInfo(kvs::testing::gate::NewWorkId(), &info), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: pGC.isNull() "));
  EXPECT_TRUE(info.idObject[0].isNull());

  C2dConstrMan* unbound = NewManager();
  EXPECT_EQ(unbound->init(kvs::testing::gate::NewWorkId(), true), E_INVALIDARG);
  EXPECT_EQ(unbound->getConstraintInfo(smooth, &info), E_INVALIDARG);
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:init(m_Id4Init) "));
}

// The group's constraints as a list and by object, with and without implied ones; the constraints on a
// set of objects, wholly and partly.
TEST_F(C2dQueryTest, ListingsOfTheGroup) {
  kvsWorkIDArray ids;
  Kvs2dConstraintsByObject byObject;
  EXPECT_EQ(m_manager->listConstraints(nullptr, nullptr, true), S_FALSE);
  EXPECT_EQ(m_manager->listConstraints(&ids, &byObject, true), S_OK);
  EXPECT_EQ(ids.GetSize(), 0);

  // Two points of one line (an object touched twice), a line with the other, and an implied one.
  const kvsWorkID aligned = Make(Info(KVS_2DC_ALIGNED_DISTANCE, {Op(m_line)}));
  const kvsWorkID parallel = Make(Info(KVS_2DC_PARALLEL, {Op(m_line), Op(m_line2)}));
  const kvsWorkID implied = Make(Info(KVS_2DC_HORIZONTAL, {Op(m_line2)}));
  WithConstraint(implied, [](AcDbAssoc2dConstraintGroup*, AcGeomConstraint* constraint) {
    ASSERT_TRUE(constraint);
    kvs::testing::host::setImplied(constraint, true);
  });
  const auto idsOf = [](const kvsWorkIDArray& array) {
    std::vector<kvsWorkID> out;
    for (std::int64_t i = 0; i < array.GetSize(); ++i) out.push_back(array[i]);
    return out;
  };
  const auto objectIds = [&](const AcDbObjectId& object) {
    kvsWorkIDArray* array = nullptr;
    return byObject.Lookup(WorkId(object), array) && array ? idsOf(*array) : std::vector<kvsWorkID>{};
  };
  // The arrays come from KT's allocator and the caller's helper gives them all back.
  ASSERT_EQ(m_manager->listConstraints(&ids, &byObject, true), S_OK);
  FreeConstraintsByObject(byObject);
  const std::size_t liveBefore = kvs::testing::kt::liveBlocks().size();
  for (const bool withImplied : {false, true}) {
    SCOPED_TRACE(withImplied ? "with implied" : "without implied");
    ASSERT_EQ(m_manager->listConstraints(&ids, &byObject, withImplied), S_OK);
    std::vector<kvsWorkID> all{aligned, parallel};
    if (withImplied) all.push_back(implied);
    EXPECT_EQ(idsOf(ids), all);
    EXPECT_THAT(objectIds(m_line), testing::ElementsAre(aligned, parallel));
    const std::vector<kvsWorkID> onLine2 =
        withImplied ? std::vector<kvsWorkID>{parallel, implied} : std::vector<kvsWorkID>{parallel};
    EXPECT_EQ(objectIds(m_line2), onLine2);
    EXPECT_EQ(byObject.GetCount(), 2);
  }
  EXPECT_GT(kvs::testing::kt::liveBlocks().size(), liveBefore);
  FreeConstraintsByObject(byObject);
  EXPECT_EQ(byObject.GetCount(), 0);
  EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), liveBefore);

  // By a set of objects.
  KvsHashsetEx<kvsComplexWorkID> objects;
  kvsWorkIDArray partial;
  EXPECT_EQ(m_manager->getObjectsConstraints(objects, ids, &partial, true), S_FALSE);
  objects.Add(Simple(m_line));
  EXPECT_EQ(m_manager->getObjectsConstraints(objects, ids, &partial, false), S_OK);
  EXPECT_THAT(idsOf(ids), testing::ElementsAre(aligned));
  EXPECT_THAT(idsOf(partial), testing::ElementsAre(parallel));
  EXPECT_EQ(m_manager->getObjectsConstraints(objects, ids, nullptr, false), S_OK);
  EXPECT_THAT(idsOf(ids), testing::ElementsAre(aligned, parallel));
  objects.Add(Simple(m_line2));
  EXPECT_EQ(m_manager->getObjectsConstraints(objects, ids, &partial, true), S_OK);
  EXPECT_THAT(idsOf(ids), testing::ElementsAre(aligned, parallel, implied));
  EXPECT_TRUE(idsOf(partial).empty());

  // A group that is gone: nothing to list.
  EXPECT_EQ(m_manager->eraseGroup(), S_OK);
  EXPECT_EQ(m_manager->listConstraints(&ids, nullptr, true), S_FALSE);
  EXPECT_EQ(ids.GetSize(), 0);
}

// The value of a dimensional constraint through its variable; geometric and text-valued ones.
TEST_F(C2dQueryTest, DimensionalValues) {
  const kvsWorkID radius = Make(Info(KVS_2DC_RADIUS, {Op(m_arc)}));
  const kvsWorkID horizontal = Make(Info(KVS_2DC_HORIZONTAL, {Op(m_line2)}));
  double value = -1.0;
  EXPECT_EQ(m_manager->getConstraintValue(radius, &value), S_OK);
  EXPECT_EQ(value, 5.0);
  EXPECT_EQ(m_manager->setConstraintValue(radius, 7.5), S_OK);
  EXPECT_EQ(m_manager->getConstraintValue(radius, &value), S_OK);
  EXPECT_EQ(value, 7.5);

  value = -1.0;
  EXPECT_EQ(m_manager->getConstraintValue(horizontal, &value), E_FAIL);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(m_manager->setConstraintValue(horizontal, 1.0), E_FAIL);
  EXPECT_TRUE(m_manager->getConstraintVariableId(horizontal).isNull());

  const kvsWorkID variableId = m_manager->getConstraintVariableId(radius);
  ASSERT_FALSE(variableId.isNull());
  AcDbAssocVariable* variable = nullptr;
  ASSERT_EQ(acdbOpenObject(variable, gIdsManager.getIdByKvsId(variableId), AcDb::kForWrite), Acad::eOk);
  std::u16string message;
  EXPECT_EQ(variable->setExpression(u"", u"", false, false, message, true), Acad::eOk);
  EXPECT_EQ(variable->setValue(AcDbEvalVariant(u"text")), Acad::eOk);
  variable->close();
  EXPECT_EQ(m_manager->getConstraintValue(radius, &value), E_NOTIMPL);

  // Not bound: no variable id, and no binding is tried.
  C2dConstrMan* unbound = NewManager();
  EXPECT_TRUE(unbound->getConstraintVariableId(radius).isNull());
  EXPECT_FALSE(unbound->isInitialized());
}

// The group's plane; a new plane is refused after the group opened; a transformation moves the plane,
// and a refused or throwing one fails.
TEST_F(C2dQueryTest, PlaneAndTransformation) {
  KvGePlane plane;
  ASSERT_EQ(m_manager->getPlane(plane), S_OK);
  EXPECT_TRUE(plane.normal().isEqualTo(KvGeVector3d(0, 0, 1)));
  EXPECT_EQ(m_manager->setPlane(plane), E_NOTIMPL);

  C2dConstrMan* fresh = NewManager();
  EXPECT_EQ(fresh->transformBy(KvGeMatrix3d()), S_FALSE);
  EXPECT_FALSE(fresh->isInitialized()) << "the identity binds nothing";

  const KvGeMatrix3d move = KvGeMatrix3d::translation(KvGeVector3d(0, 0, 5));
  EXPECT_EQ(m_manager->transformBy(move), S_OK);
  ASSERT_EQ(m_manager->getPlane(plane), S_OK);
  EXPECT_TRUE(plane.pointOnPlane().isEqualTo(KvGePoint3d(0, 0, 5)));

  kvs::testing::faults().failAlways("host.assoc.transformActionBy", Acad::eInvalidInput);
  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(m_manager->transformBy(move), E_FAIL);
  EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr("RETERRIF marco, expr: es != Acad::eOk ")));
  kvs::testing::faults().clear();
  ASSERT_EQ(m_manager->getPlane(plane), S_OK);
  EXPECT_TRUE(plane.pointOnPlane().isEqualTo(KvGePoint3d(0, 0, 5))) << "the refused move changed nothing";

}

}  // namespace KVS_UNITY_ID
}  // namespace
