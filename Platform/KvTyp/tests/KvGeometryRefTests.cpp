// Geometry references: the parameter record, the object reference's snap query and the 3D server's
// part-id listing.
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <gtest/gtest.h>

namespace {

using kvs::testing::kvtyp::geomRefOsnaps;
using kvs::testing::kvtyp::PartIdServer;

kvsWorkID Id(std::uint32_t n) { return kvsWorkID(KvsPlatformGuid(n, 0x0042)); }

TEST(KvGeometryParam, InitCopyAndPurge) {
  KvGeometryParam param;
  EXPECT_TRUE(param.m_targetId.isNull() && param.leafId().isNull());
  EXPECT_TRUE(param.m_transform.isIdentity());
  EXPECT_EQ(param.m_parameter, 0.0);
  EXPECT_EQ(param.m_kind, 0);

  kvsComplexWorkID chain(Id(1));
  chain.append(Id(2));
  chain.setOverallTfm(KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0)));
  param.m_parameter = 9.0;
  param.init(chain, KvGePoint3d(1, 2, 3), Id(7), 2);
  EXPECT_EQ(param.m_targetId, Id(2));
  EXPECT_EQ(param.leafId(), Id(2));
  EXPECT_EQ(param.m_viewportId, Id(7));
  EXPECT_TRUE(param.m_point.isEqualTo(KvGePoint3d(1, 2, 3)));
  EXPECT_TRUE(param.m_transform.isEqualTo(KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0))));
  EXPECT_EQ(param.m_parameter, 0.0);
  EXPECT_EQ(param.m_kind, 2);

  KvGeometryParam copy(param);
  EXPECT_EQ(copy, param);
  copy.m_parameter = 1.5;
  EXPECT_NE(copy, param);
  KvGeometryParam assigned;
  assigned = copy;
  EXPECT_EQ(assigned, copy);
  assigned.purge();
  EXPECT_EQ(assigned, KvGeometryParam());
  EXPECT_EQ(copy.leafId(), Id(2)) << "copies own their chain";
}

// Each call is recorded with its reference and arguments; the scripted points come with a success.
TEST(KvsObjGeomRef, OsnapQueryRecordsAndAnswersScriptedPoints) {
  kvsObjGeomRef reference;
  reference.id = Id(3);
  reference.transform = KvGeMatrix3d::translation(KvGeVector3d(0, 0, 1));
  KvsArray<KvGePoint3d> points;
  EXPECT_EQ(reference.getOsnapPoints(1, KvGePoint3d(1, 1, 0), KvGePoint3d(), points, 0.0), S_FALSE);
  EXPECT_EQ(points.GetSize(), 0);
  geomRefOsnaps().answer = S_OK;
  geomRefOsnaps().points = {KvGePoint3d(4, 4, 0), KvGePoint3d(5, 5, 0)};
  EXPECT_EQ(reference.getOsnapPoints(0x20, KvGePoint3d(2, 2, 0), KvGePoint3d(3, 3, 0), points, 0.5), S_OK);
  EXPECT_EQ(points.GetSize(), 2);
  geomRefOsnaps().answer = E_FAIL;
  EXPECT_EQ(reference.getOsnapPoints(1, KvGePoint3d(), KvGePoint3d(), points, 0.0), E_FAIL);
  EXPECT_EQ(points.GetSize(), 2) << "no points with a failure";
  const auto& calls = geomRefOsnaps().calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].id, Id(3));
  EXPECT_TRUE(calls[1].transform.isEqualTo(reference.transform));
  EXPECT_EQ(calls[1].mode, 0x20);
  EXPECT_TRUE(calls[1].pickPoint.isEqualTo(KvGePoint3d(2, 2, 0)));
  EXPECT_TRUE(calls[1].lastPoint.isEqualTo(KvGePoint3d(3, 3, 0)));
  EXPECT_EQ(calls[1].value, 0.5);
}

// The interface's default empties the ids; the test server answers its table while it is installed.
TEST(PartIdServer, AnswersPartIdsWhileInstalled) {
  m3dServer* before = gp3dServer;
  {
    PartIdServer server;
    EXPECT_EQ(gp3dServer, &server);
    server.setPartIds(Id(1), 0x7F0000, {Id(10), Id(11)});
    KvsArray<kvsWorkID> ids;
    ids.Add(Id(99));
    EXPECT_EQ(gp3dServer->getBodyPartIds(Id(1), 0xFF00, ids), E_NOTIMPL);
    EXPECT_EQ(ids.GetSize(), 0);
    EXPECT_EQ(gp3dServer->getBodyPartIds(Id(1), 0x7F0000, ids), S_OK);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(ids[1], Id(11));
    KvsEntityGeometry geometry(KvGePoint3d(1, 1, 1));
    EXPECT_EQ(gp3dServer->GetSubentGeometry(Id(10), geometry), E_NOTIMPL);
    EXPECT_TRUE(geometry.isNull());
    ASSERT_EQ(server.calls().size(), 2u);
    EXPECT_EQ(server.calls()[0].second, 0xFF00u);
  }
  EXPECT_EQ(gp3dServer, before);
}

}  // namespace
