// The registered platform entity's snaps, grips and curve parameters answered from the host entity where
// the entity base cannot: a block reference through its block's geometry reference, plain entities
// through their own points, parameters through the host class's protocol extension.
#include <CKvDbEntity.h>

#include "KVSHostGate/KvRxObjectExtension.h"
#include "KvDbEntityFixture.h"
#include "Managers/IdLinkMap.h"
#include "ObjectExtensionTesting.h"
#include "SlotTable.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Hr;
using kvs::testing::gate::KvDbEntityTest;
using kvs::testing::gate::NewWorkId;
using kvs::testing::gate::TestCurve;
using kvs::testing::gate::TestModuleEntity;
using Points = std::vector<KvGePoint3d>;

Points ToVector(const KvsArray<KvGePoint3d>& points) {
  Points out;
  for (int i = 0; i < points.GetSize(); ++i) out.push_back(points[i]);
  return out;
}

// The extension the test curve class carries: the parameter is a point's x, the point of a parameter
// lies on the x axis; it fails while fail is set. Calls are counted.
class KvDbEntityGeometryTest : public KvDbEntityTest {
 protected:
  void SetUp() override {
    KvDbEntityTest::SetUp();
    newAcRxClass(u"KvRxObjectExtension", u"AcRxObject");
    acrxBuildClassHierarchy();
    acrxFindAcRxClass(u"KvTestCurve")->addX(KvRxObjectExtension::desc(), &m_extension);
  }
  void TearDown() override {
    acrxFindAcRxClass(u"KvTestCurve")->delX(KvRxObjectExtension::desc());
    KvDbEntityTest::TearDown();
  }
  AcDbObjectId AddLine() { return AddEntity(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0))); }

  kvs::testing::gate::ScriptedObjectExtension m_extension;
};

// A block reference snaps through a geometry reference to its block record's platform id (made and
// linked on the way) placed by its block transform, with the caller's mode and points and no aperture.
TEST_F(KvDbEntityGeometryTest, BlockReferenceSnapsThroughItsBlocksGeometry) {
  auto& geomRef = kvs::testing::kvtyp::geomRefOsnaps();
  geomRef.answer = S_OK;
  geomRef.points = {KvGePoint3d(1, 1, 1)};
  const AcDbObjectId record = AddBlock(u"B");
  Bind(AddEntity(new AcDbBlockReference(AcGePoint3d(5, 6, 0), record)));

  KvsArray<KvGePoint3d> points;
  EXPECT_EQ(m_entity->getOsnapPoints(AcDb::kOsModeIns, KvGePoint3d(1, 2, 3), KvGePoint3d(4, 5, 6), points), S_OK);
  EXPECT_EQ(ToVector(points), Points{KvGePoint3d(1, 1, 1)});
  ASSERT_EQ(geomRef.calls.size(), 1u);
  const auto& call = geomRef.calls[0];
  EXPECT_FALSE(call.id.isNull());
  EXPECT_EQ(call.id, gIdsManager.getKvsIdByAcadId(record, false));
  EXPECT_EQ(call.transform, KvGeMatrix3d::translation(KvGeVector3d(5, 6, 0)));
  EXPECT_EQ(call.mode, AcDb::kOsModeIns);
  EXPECT_EQ(call.pickPoint, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(call.lastPoint, KvGePoint3d(4, 5, 6));
  EXPECT_EQ(call.value, 0.0);

  // The reference's own answer comes back as it is.
  geomRef.answer = E_FAIL;
  EXPECT_EQ(m_entity->getOsnapPoints(AcDb::kOsModeIns, KvGePoint3d(), KvGePoint3d(), points), E_FAIL);
}

// Plain host entities snap by their own points; the module's own entities, and an object whose host
// entity does not open, answer through the base (scripted here).
TEST_F(KvDbEntityGeometryTest, OsnapsFromTheHostOrTheBase) {
  auto& base = kvs::testing::kvxctl::entityPrototypeAnswers();
  base.osnapPoints = S_OK;
  base.points.Add(KvGePoint3d(9, 9, 9));
  struct Row {
    const char* name;
    std::function<AcDbObjectId()> bind;
    std::int32_t mode;
    HRESULT expected;
    Points points;
  };
  const Row rows[] = {
      {"line ends", [&] { return AddLine(); }, AcDb::kOsModeEnd, S_OK, {KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0)}},
      {"line, no snap of the mode", [&] { return AddLine(); }, AcDb::kOsModeCen, S_OK, {}},
      {"module entity", [&] { return AddEntity(new TestModuleEntity); }, AcDb::kOsModeEnd, S_OK, {KvGePoint3d(9, 9, 9)}},
      {"unbound", [] { return AcDbObjectId(); }, AcDb::kOsModeEnd, S_OK, {KvGePoint3d(9, 9, 9)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bind(row.bind());
    KvsArray<KvGePoint3d> points;
    EXPECT_EQ(m_entity->getOsnapPoints(row.mode, KvGePoint3d(1, 0, 0), KvGePoint3d(), points), row.expected);
    EXPECT_EQ(ToVector(points), row.points);
  }
  EXPECT_TRUE(kvs::testing::kvtyp::geomRefOsnaps().calls.empty());
}

// Grips: the base's answer when it succeeds or only the base was asked; otherwise the host entity's
// grips replace the output, and the base's failure stands when the host gives none.
TEST_F(KvDbEntityGeometryTest, GripsFromTheBaseOrTheHost) {
  auto& base = kvs::testing::kvxctl::entityPrototypeAnswers();
  base.points.Add(KvGePoint3d(9, 9, 9));
  const Points kept{KvGePoint3d(7, 7, 7)};
  struct Row {
    const char* name;
    HRESULT base;
    bool baseOnly;
    std::function<AcDbObjectId()> bind;
    HRESULT expected;
    Points points;
  };
  const Row rows[] = {
      {"base succeeds", S_FALSE, false, [&] { return AddLine(); }, S_FALSE, {KvGePoint3d(7, 7, 7), KvGePoint3d(9, 9, 9)}},
      {"base only", E_FAIL, true, [&] { return AddLine(); }, E_FAIL, kept},
      {"host grips", E_FAIL, false, [&] { return AddLine(); }, S_OK,
       {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(2, 0, 0)}},
      {"host has none", E_NOTIMPL, false, [&] { return AddEntity(new TestCurve); }, E_NOTIMPL, kept},
      {"unbound", E_FAIL, false, [] { return AcDbObjectId(); }, E_FAIL, kept},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    base.gripPoints = row.base;
    Bind(row.bind());
    KvsArray<KvGePoint3d> points;
    points.Add(KvGePoint3d(7, 7, 7));
    EXPECT_EQ(Hr(m_entity->getGripPoints(points, false, row.baseOnly)), Hr(row.expected));
    EXPECT_EQ(ToVector(points), row.points);
  }
}

// Parameters through the host class's extension: none gives E_NOTIMPL, a failing one E_FAIL; the
// parameter record is emptied and names this object; a point is given only for a record whose leaf
// id is this object.
TEST_F(KvDbEntityGeometryTest, ParametersThroughTheExtension) {
  const AcDbObjectId line = AddLine();
  const AcDbObjectId curve = AddEntity(new TestCurve);
  const kvsWorkID own = m_entity->m_ID;
  const auto leaf = [](const kvsWorkID& id) {
    KvGeometryParam param;
    param.m_complexId = kvsComplexWorkID(id);
    param.m_parameter = 4.0;
    return param;
  };
  const KvGeometryParam ownLeaf = leaf(own);

  // getParamAtPoint
  struct ParamRow {
    const char* name;
    AcDbObjectId id;
    bool fail;
    HRESULT expected;
  };
  const ParamRow paramRows[] = {
      {"no extension", line, false, E_NOTIMPL},
      {"extension", curve, false, S_OK},
      {"extension fails", curve, true, E_FAIL},
      {"unbound", AcDbObjectId(), false, E_FAIL},
  };
  for (const ParamRow& row : paramRows) {
    SCOPED_TRACE(row.name);
    Bind(row.id);
    m_extension.failCurve = row.fail;
    KvGeometryParam param = ownLeaf;
    param.m_kind = 5;
    EXPECT_EQ(Hr(m_entity->getParamAtPoint(KvGePoint3d(2.5, 1, 0), param)), Hr(row.expected));
    if (row.expected == S_OK) {
      EXPECT_EQ(param.m_parameter, 2.5);
      EXPECT_EQ(param.m_targetId, own);
      EXPECT_EQ(param.m_kind, 0) << "the record was emptied first";
      EXPECT_TRUE(param.m_complexId.isNull());
    }
  }

  // getPointAtParam
  struct PointRow {
    const char* name;
    AcDbObjectId id;
    KvGeometryParam param;
    bool fail;
    HRESULT expected;
    KvGePoint3d point;
  };
  const KvGePoint3d untouched(7, 7, 7);
  const PointRow pointRows[] = {
      {"no extension", line, ownLeaf, false, E_NOTIMPL, untouched},
      {"own leaf", curve, ownLeaf, false, S_OK, KvGePoint3d(4, 0, 0)},
      {"other leaf", curve, leaf(NewWorkId()), false, E_FAIL, untouched},
      {"no leaf", curve, KvGeometryParam(), false, E_FAIL, untouched},
      {"extension fails", curve, ownLeaf, true, E_FAIL, untouched},
  };
  for (const PointRow& row : pointRows) {
    SCOPED_TRACE(row.name);
    Bind(row.id);
    m_extension.failCurve = row.fail;
    const int callsBefore = m_extension.curveCalls;
    KvGePoint3d point = untouched;
    EXPECT_EQ(Hr(m_entity->getPointAtParam(row.param, point)), Hr(row.expected));
    EXPECT_EQ(point, row.point);
    if (row.param.leafId() != own) {
      EXPECT_EQ(m_extension.curveCalls, callsBefore) << "refused before asking";
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
