// The host's 3D server: installed over and removed back to the server before it, the geometry of a
// sub-entity from its parent (a mesh-based body's per marker, the others refused), and bodies made for
// platform objects from the host solids that carry them.
#include <CKvDbEntity.h>
#include <Host/AcDb.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <IKvModeler.h>
#include <KvTyp/KvTypCompanion.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypHits.h>
#include <KvTyp/Testing/KvTypBodyHolderTesting.h>
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/CompanionSamples.h>
#include <KvxCtl/Testing/Samples.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GateHostFixture.h"
#include "Managers/IdLinkMap.h"
#include "acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h"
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

TEST(KvAcad3dSrv, TheBodysGeometryCacheReachesOperations21And22OfTheInstalledServer) {
  IKvObject* made = nullptr;
  ASSERT_EQ(KvBodyConstructorFactory(&made), S_OK);
  MObjPtr<IKv3dFEVGeomCache, &IID_IKv3dFEVGeomCache> cache(made);  // a factory hands out no reference
  ASSERT_TRUE(cache);
  KvFEVRefKeyData key;
  key.kind = 3;
  key.key.Add(2);
  struct Ask {
    kvsWorkID body;
    std::int32_t kind;
  };
  const Ask asks[] = {{kvsWorkID(), 0}, {NewWorkId(), 7}};
  // The platform's own server answers 0 to both.
  kvs::testing::kvtyp::PartIdServer before;
  for (const Ask& ask : asks) {
    EXPECT_EQ(cache->_geomOp8(ask.body, key, ask.kind), 0);
    EXPECT_EQ(cache->_geomOp9(ask.body, key, ask.kind), 0);
  }
  {
    KvAcad3dSrv server;
    for (const Ask& ask : asks) {
      EXPECT_EQ(cache->_geomOp8(ask.body, key, ask.kind), 1);
      EXPECT_EQ(cache->_geomOp9(ask.body, key, ask.kind), 0);
    }
  }
  EXPECT_EQ(cache->_geomOp8(NewWorkId(), key, 1), 0) << "the server before is back";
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

// ---- Bodies for platform objects ----

// A body holder made for these tests (counted while it lives): with a new body of the gate's factory,
// or with none.
class ServerTestBodyHolder final : public IKv3dBodyHolder {
 public:
  explicit ServerTestBodyHolder(bool withBody) {
    ++s_alive;
    if (!withBody) return;
    IKvObject* made = nullptr;
    EXPECT_EQ(KvBodyConstructorFactory(&made), S_OK);
    m_body = made;  // a factory hands out no reference
  }
  ~ServerTestBodyHolder() override { --s_alive; }
  IKv3dBody* body() override { return m_body; }

  static HRESULT MakeWithBody(IKvObject** object) { return Make(true, object); }
  static HRESULT MakeWithoutBody(IKvObject** object) { return Make(false, object); }
  static int s_alive;

 private:
  static HRESULT Make(bool withBody, IKvObject** object) {
    auto* holder = new ServerTestBodyHolder(withBody);
    *object = static_cast<IKvObject*>(holder);  // no reference: the object manager adds the caller's
    return S_OK;
  }
  MObjPtr<IKv3dBody, &IID_IKv3dBody> m_body;
};
int ServerTestBodyHolder::s_alive = 0;

class CreateBodyTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    UseHolders(&ServerTestBodyHolder::MakeWithBody);
    m_object = new kvs::testing::TestCompanionObject;
    m_object->AddRef();
    m_object->id = NewWorkId();
    m_object->held.emplace();
    m_object->held->id = NewWorkId();
  }
  void TearDown() override {
    m_object->Release();
    kvs::testing::faults().clear();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  static void UseHolders(KvObjectFactory factory) {
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_KvBodyHolder, factory, nullptr, 0, 0, 0), S_OK);
  }
  // A resident host object of the working database, closed, linked with the object's platform id.
  AcDbObjectId AddLinked(AcDbObject* host) {
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, host), Acad::eOk);
    host->close();
    EXPECT_TRUE(gIdsManager.Link(m_object->id, id));
    return id;
  }
  // A 1 x 2 x 3 box solid.
  static AcDb3dSolid* Box() {
    auto* solid = new AcDb3dSolid;
    EXPECT_EQ(solid->kvsSetBox(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3)), Acad::eOk);
    return solid;
  }
  static CKv3dAcNativeBodyConstructor* BodyOf(const IKv3dBodyHolderPtr& holder) {
    return holder ? dynamic_cast<CKv3dAcNativeBodyConstructor*>(holder->body()) : nullptr;
  }

  KvAcad3dSrv m_server;
  kvs::testing::TestCompanionObject* m_object = nullptr;
};

TEST_F(CreateBodyTest, AHostSolidGivesAHolderWithACopyOfItsBody) {
  // The platform's own holder, its body made by the gate's factory.
  ASSERT_EQ(gpKvObjManager->UnregisterFactory(CLSID_KvBodyHolder), S_OK);
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_KvBodyConstructorFactory, &KvBodyConstructorFactory, nullptr, 0,
                                            0, 0),
            S_OK);
  const AcDbObjectId hostId = AddLinked(Box());
  for (const BYTE flags : {BYTE{0}, BYTE(KVS_COMPANION_REFRESH_PENDING | 0x40)}) {
    SCOPED_TRACE(flags ? "a refresh pending" : "nothing pending");
    m_object->held->flags = flags;
    m_object->held->refreshes = 0;
    kvs::testing::journal("kvxctl.samples").clear();
    kvs::testing::journal("kvtyp.objmgr").clear();
    IKv3dBodyHolderPtr holder = gp3dServer->CreateBodyForObject(m_object);
    CKv3dAcNativeBodyConstructor* body = BodyOf(holder);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->solid(), nullptr);
    EXPECT_FALSE(body->IsEmpty());
    EXPECT_TRUE(body->solid()->objectId().isNull()) << "the copy lives in no drawing";
    EXPECT_NEAR(body->solid()->kvsVolume(), 6.0, 1e-9);
    EXPECT_TRUE(kvs::testing::gate::IsClosed(hostId));
    // The refresh, when pending, comes before the holder is made.
    EXPECT_EQ(m_object->held->refreshes, flags ? 1 : 0);
    const std::vector<kvs::testing::JournalEntry> calls = kvs::testing::merged({"kvxctl.samples", "kvtyp.objmgr"});
    std::vector<std::string> kinds;
    for (const auto& call : calls) kinds.push_back(call.kind);
    const std::vector<std::string> expected =
        flags ? std::vector<std::string>{"TestCompanion.refresh", "CreateObject", "CreateObject"}
              : std::vector<std::string>{"CreateObject", "CreateObject"};  // the body's, the holder's
    EXPECT_EQ(kinds, expected);
  }
  // The copy shares nothing with the drawing's solid: a changed host body leaves it as it was.
  IKv3dBodyHolderPtr holder = gp3dServer->CreateBodyForObject(m_object);
  AcDbObject* host = nullptr;
  ASSERT_EQ(acdbOpenObject(host, hostId, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(AcDb3dSolid::cast(host)->kvsSetBox(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1)), Acad::eOk);
  host->close();
  EXPECT_NEAR(BodyOf(holder)->solid()->kvsVolume(), 6.0, 1e-9);
}

TEST_F(CreateBodyTest, AnotherHostEntityGivesAnEmptyBodyAndEveryFailureNoHolder) {
  // A host line: a holder whose body stays empty.
  const AcDbObjectId lineId = AddLinked(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  {
    IKv3dBodyHolderPtr holder = gp3dServer->CreateBodyForObject(m_object);
    CKv3dAcNativeBodyConstructor* body = BodyOf(holder);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsEmpty());
    EXPECT_TRUE(kvs::testing::gate::IsClosed(lineId));
  }
  gIdsManager.PurgeDatabase(m_db);
  const AcDbObjectId solidId = AddLinked(Box());

  struct Row {
    const char* name;
    std::function<void()> arrange;  // undone by the next row's fresh object
    bool passObject = true;
    bool refreshed = false;  // the pending refresh ran before the failure
    bool logged = false;     // a failure the host reported, logged
  };
  const kvsWorkID linked = m_object->id;
  const std::vector<Row> rows = {
      {"a null object", [] {}, false},
      {"no companion", [this] { m_object->held.reset(); }},
      {"a null platform id", [this] { m_object->id = kvsWorkID(); }},
      {"a companion without a platform id", [this] { m_object->held->id = kvsWorkID(); }},
      {"a holder whose body is not the host's body", [] { UseHolders(&ServerTestBodyHolder::MakeWithoutBody); },
       true, true},
      {"the platform's holder with a body of its own class",
       [] {
         ASSERT_EQ(gpKvObjManager->UnregisterFactory(CLSID_KvBodyHolder), S_OK);
         kvs::testing::kvtyp::setHolderBodyForeign(true);
       },
       true, true},
      {"no holder made", [] { kvs::testing::faults().failAlways("kvtyp.create"); }, true, true},
      {"an object without a host object", [this] { m_object->id = NewWorkId(); }, true, true},
      {"a solid the host gives no copy of", [] { kvs::testing::faults().failAlways("host.solid.clone"); }, true, true,
       true},
      {"a host object that cannot be opened",
       [solidId] {
         AcDbObject* host = nullptr;
         ASSERT_EQ(acdbOpenObject(host, solidId, AcDb::kForWrite), Acad::eOk);
         EXPECT_EQ(host->erase(), Acad::eOk);
         host->close();
       },
       true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_object->id = linked;
    m_object->held.emplace();
    m_object->held->id = NewWorkId();
    m_object->held->flags = KVS_COMPANION_REFRESH_PENDING;
    UseHolders(&ServerTestBodyHolder::MakeWithBody);
    kvs::testing::kvtyp::setHolderBodyForeign(false);
    kvs::testing::faults().clear();
    row.arrange();
    const std::size_t logged = m_monitor.texts().size();
    EXPECT_FALSE(gp3dServer->CreateBodyForObject(row.passObject ? m_object : nullptr));
    EXPECT_EQ(ServerTestBodyHolder::s_alive, 0) << "a holder made is released again";
    if (m_object->held) {
      EXPECT_EQ(m_object->held->refreshes, row.refreshed ? 1 : 0);
    }
    EXPECT_EQ(m_monitor.texts().size(), logged + (row.logged ? 1 : 0)) << "logged only for the host's failure";
    EXPECT_TRUE(kvs::testing::gate::IsClosed(solidId));
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
