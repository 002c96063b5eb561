// The host's 3D server: installed over and removed back to the server before it, and the geometry of a
// sub-entity from its parent (a mesh-based body's per marker, the others refused).
#include <CKvDbEntity.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypHits.h>
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GateHostFixture.h"
#include "acad3dSrvImpl/KvAcad3dSrv.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::NewWorkId;

TEST(KvAcad3dSrv, InstallsItselfAndPutsThePreviousServerBackInReverseOrder) {
  ASSERT_EQ(gp3dServer, nullptr);
  kvs::testing::kvtyp::PartIdServer before;
  {
    auto* outer = new KvAcad3dSrv;
    EXPECT_EQ(gp3dServer, outer);
    EXPECT_EQ(outer->previous(), &before);
    auto* inner = new KvAcad3dSrv;
    EXPECT_EQ(gp3dServer, inner);
    EXPECT_EQ(inner->previous(), outer);
    delete inner;
    EXPECT_EQ(gp3dServer, outer);
    delete outer;
  }
  EXPECT_EQ(gp3dServer, &before);

  // The module's one server: a second make keeps the first; deleting twice is harmless.
  KvCreate3dServer();
  KvAcad3dSrv* made = KvCurrent3dServer();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(gp3dServer, made);
  KvCreate3dServer();
  EXPECT_EQ(KvCurrent3dServer(), made);
  EXPECT_EQ(made->previous(), &before);
  // Operation 21 answers 1 whatever it is asked; 22 keeps the default 0.
  m3dServer* server = made;
  EXPECT_EQ(server->_srvOp21(kvsWorkID(), KvFEVRefKeyData(), 0), 1);
  EXPECT_EQ(server->_srvOp21(NewWorkId(), KvFEVRefKeyData(), 7), 1);
  EXPECT_EQ(server->_srvOp22(NewWorkId(), KvFEVRefKeyData(), 7), 0);
  KvDelete3dServer();
  EXPECT_EQ(KvCurrent3dServer(), nullptr);
  EXPECT_EQ(gp3dServer, &before);
  KvDelete3dServer();
  EXPECT_EQ(gp3dServer, &before);
}

constexpr std::int64_t kFaceMarker = 0 * 4 + 1;
constexpr std::int64_t kBareMarker = 1 * 4 + 1;  // a marker the body has no geometry for

class SubentGeometryTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::kvtyp::objManager().setClassFlags(kvs::testing::CLSID_TestMeshBody,
                                                    KVS_CLASS_FLAG_MESH_BASED);
    m_body = new CKvDbEntity;
    IKvObject* sink = nullptr;
    ASSERT_EQ(kvs::testing::createTestMeshBodySink(static_cast<IKvDbObject*>(m_body.p), &sink), S_OK);
    kvs::testing::TestMeshBody* body = kvs::testing::testMeshBodyOf(static_cast<IKvDbObject*>(m_body.p));
    ASSERT_NE(body, nullptr);
    body->subentGeometry[kFaceMarker] = KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {0, 10, 0}));
    ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvDbObject*>(m_body.p)), S_OK);
  }
  void TearDown() override {
    gpKvObjManager->UnregisterObject(m_body->getWorkID());
    m_body = nullptr;
    GateHostTest::TearDown();
  }

  MObjPtr<CKvDbEntity> m_body;
};

TEST_F(SubentGeometryTest, MeshBodiesAnswerPerMarkerAndEveryOtherCaseIsRefusedWithNoGeometry) {
  auto& subents = kvs::testing::kvtyp::subentIdent();
  const kvsWorkID bodyId = m_body->getWorkID();
  KvFEVRefKeyData key;
  key.kind = 3;
  key.key.Add(1);

  // Sub-entities of the body told with their markers (their parent is their owner).
  const kvsWorkID face = NewWorkId(), bare = NewWorkId(), unknownToBody = NewWorkId(), orphan = NewWorkId(),
                  plainChild = NewWorkId(), keyed = NewWorkId(), keyedFace = NewWorkId();
  subents.setSubent(face, KvSubentId{bodyId, 10, 0, kFaceMarker});
  subents.setSubent(bare, KvSubentId{bodyId, 10, 1, kBareMarker});
  subents.setSubentParent(unknownToBody, bodyId);     // a parent, but no sub-entity data
  subents.setSubentParent(plainChild, NewWorkId());   // a parent the object manager does not hold
  subents.setSubentParent(keyed, NewWorkId(), &key);  // named by a reference key
  subents.setSubent(keyedFace, KvSubentId{bodyId, 10, 0, kFaceMarker});
  subents.setSubentParent(keyedFace, bodyId, &key);  // a key wins over the mesh path

  struct Row {
    const char* name;
    kvsComplexWorkID id;
    HRESULT answer;
    const char* logged;  // null: nothing logged
  };
  const std::vector<Row> rows = {
      {"a null id", kvsComplexWorkID(), E_INVALIDARG, "RETERRIF marco, expr: id.isNull() "},
      {"no parent", kvsComplexWorkID(orphan), E_FAIL, "LOGERRIF_OPER marco, expr:idParent.IsNull() "},
      {"a mesh body's face", kvsComplexWorkID(face), S_OK, nullptr},
      {"a mesh body's unknown sub-entity", kvsComplexWorkID(unknownToBody), E_FAIL,
       "RETERRIF marco, expr: !gpKvSubentIdent->getSubentDataByID(id, seid) "},
      {"a mesh body's marker without geometry", kvsComplexWorkID(bare), E_FAIL,
       "LOGERRIF_OPER marco, expr:geom.isNull() "},
      {"a parent that is no mesh body, without a key", kvsComplexWorkID(plainChild), E_FAIL,
       "LOGERRIF_OPER marco, expr:idParent.IsNull() || !pRK "},
      {"a reference key", kvsComplexWorkID(keyed), E_NOTIMPL, "RETERR marco"},
      {"a reference key on a mesh body", kvsComplexWorkID(keyedFace), E_NOTIMPL, "RETERR marco"},
  };
  KvAcad3dSrv server;
  for (const Row& row : rows) {
    for (const DWORD flags : {DWORD{0}, KVS_SUBENT_GEOMETRY_WORLD}) {
      SCOPED_TRACE(std::string(row.name) + (flags ? ", world flags" : ", no flags"));
      const std::size_t before = m_monitor.texts().size();
      KvsEntityGeometry geometry(KvGePoint3d(7, 7, 7));
      EXPECT_EQ(gp3dServer->GetSubentGeometry(row.id, flags, geometry), row.answer);
      const std::vector<std::string> lines = MonitorLines();
      const std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
      if (row.logged) {
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NE(added[0].find(row.logged), std::string::npos) << added[0];
      } else {
        EXPECT_TRUE(added.empty());
      }
      if (FAILED(row.answer))
        EXPECT_TRUE(geometry.isNull());
      else
        EXPECT_EQ(geometry, KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {0, 10, 0})));
    }
  }
  // The target of a composite id is the sub-entity asked about.
  kvsComplexWorkID nested;
  nested.append(NewWorkId());
  nested.append(face);
  KvsEntityGeometry geometry;
  EXPECT_EQ(server.GetSubentGeometry(nested, KVS_SUBENT_GEOMETRY_WORLD, geometry), S_OK);
  EXPECT_EQ(subents.asked().back(), face);
}

}  // namespace KVS_UNITY_ID
}  // namespace
