// The body over a host solid as the platform holds it: its interfaces and factory, combining, moving,
// bounding, copying and splitting it, its persistence answers, the trivial id and geometry caches (two
// queries reach the 3D server), the platform's body holder, and the body made through the module's start.
#include "acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h"

#include "GateHostFixture.h"
#include "SlotTable.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

#include <IKvModeler.h>
#include <KT/KtObject.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/Testing/KvTypBodyHolderTesting.h>
#include <KvsIds.h>

#include <Host/AcDb3dSolid.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::HeldRef;
using OpsBody = HeldRef<CKv3dAcNativeBodyConstructor>;

// The body's solid made the box between the corners.
void SetOpsBox(CKv3dAcNativeBodyConstructor& body, const AcGePoint3d& low, const AcGePoint3d& high) {
  auto* solid = new AcDb3dSolid;
  ASSERT_EQ(solid->kvsSetBox(low, high), Acad::eOk);
  body.SetSolid(solid);
}

double OpsVolume(CKv3dAcNativeBodyConstructor& body) {
  return body.solid() ? body.solid()->kvsVolume() : 0.0;
}

// "min-max" of the body's box, "empty" for an empty body.
std::string OpsBoxText(CKv3dAcNativeBodyConstructor& body) {
  if (body.IsEmpty()) return "empty";
  kvsBoundBlock block;
  if (body.getBounds(block) != S_OK) return "no bounds";
  KvGePoint3d low, high;
  block.getMinMaxPoints(low, high);
  char text[160];
  std::snprintf(text, sizeof text, "%g,%g,%g-%g,%g,%g", low.x, low.y, low.z, high.x, high.y, high.z);
  return text;
}

// A body of the platform's own class, released at the end of the scope.
class ForeignBody {
 public:
  ForeignBody() : m_body(kvs::testing::kvtyp::makeForeignBody()) {}
  ~ForeignBody() { m_body->Release(); }
  ForeignBody(const ForeignBody&) = delete;
  ForeignBody& operator=(const ForeignBody&) = delete;
  IKv3dBody* get() const { return m_body; }

 private:
  IKv3dBody* m_body;
};

class BodyOperationsTest : public kvs::testing::gate::GateHostTest {
 protected:
  void TearDown() override { kvs::testing::faults().clear(); }
  // The gate's body factory with the object manager, as the module's start registers it.
  static void RegisterBodyFactory() {
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_KvBodyConstructorFactory, &KvBodyConstructorFactory, nullptr,
                                              -1, 0, 0),
              S_OK);
  }
};

TEST_F(BodyOperationsTest, TheFactoryMakesABodyThatAnswersItsInterfacesMostDerivedFirst) {
  IKvObject* made = nullptr;
  ASSERT_EQ(KvBodyConstructorFactory(&made), S_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetKtRefCount(), 0);  // the caller takes the first reference
  made->AddRef();
  auto* body = dynamic_cast<CKv3dAcNativeBodyConstructor*>(made);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->IsEmpty());
  EXPECT_EQ(body->getTypeID(), &IID_IKv3dBodyConstructor);
  EXPECT_EQ(KvBodyConstructorFactory(nullptr), E_INVALIDARG);

  struct Row {
    const char* name;
    const IID& iid;
    void* part;
  };
  const Row rows[] = {
      {"constructor", IID_IKv3dBodyConstructor, static_cast<IKv3dBodyConstructor*>(body)},
      {"body", IID_IKv3dBody, static_cast<IKv3dBody*>(body)},
      {"ids", IID_IKv3dFEVIDInfo, static_cast<IKv3dFEVIDInfo*>(body)},
      {"geometry", IID_IKv3dFEVGeomCache, static_cast<IKv3dFEVGeomCache*>(body)},
      {"object", IID_IKvObject, static_cast<IKvObject*>(body)},
      {"unknown", IID_IUnknown, static_cast<IUnknown*>(body)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    void* part = nullptr;
    ASSERT_EQ(body->QueryInterface(row.iid, &part), S_OK);
    EXPECT_EQ(part, row.part);
    EXPECT_EQ(made->GetKtRefCount(), 2);
    made->Release();
    // Every part answers the same way.
    void* again = nullptr;
    ASSERT_EQ(static_cast<IKv3dFEVGeomCache*>(body)->QueryInterface(row.iid, &again), S_OK);
    EXPECT_EQ(again, row.part);
    made->Release();
  }
  void* none = &none;
  EXPECT_EQ(body->QueryInterface(IID_IKv3dBodyHolder, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(body->QueryInterface(IID_IKv3dBody, nullptr), E_POINTER);
  // The object's id is the body's.
  kvsWorkID id = kvs::testing::gate::NewWorkId();
  EXPECT_EQ(body->setID(id), S_OK);
  EXPECT_TRUE(made->getWorkID() == id);
  EXPECT_EQ(made->Release(), 0u);
}

// The answers of the operations the body keeps simple, and their lines.
TEST_F(BodyOperationsTest, QueriesPersistenceAndTheTrivialCachesAnswerTheirFixedValues) {
  OpsBody body;
  SetOpsBox(*body.get(), AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  EXPECT_EQ(body->writeEnabled(), E_NOTIMPL);
  EXPECT_FALSE(body->_bcOp26(kvsWorkID(), 1, 2));
  body->_bcOp27();
  body->_bcOp28();
  EXPECT_EQ(body->_bcOp29(kvsWorkID(), 1, 2), 2);
  EXPECT_EQ(body->_bodyOp11(), 0xFFFFFFFFu);
  EXPECT_EQ(body->_bodyOp4(), E_NOTIMPL);
  EXPECT_EQ(MonitorLines().size(), 0u);

  KvsArray<kvsWorkID> ids;
  ids.Add(kvs::testing::gate::NewWorkId());
  EXPECT_EQ(body->_bodyOp6(ids), E_NOTIMPL);
  EXPECT_EQ(ids.GetSize(), 0);
  KvsEntityGeometry geometry(KvGePoint3d(1, 2, 3));
  EXPECT_EQ(body->_bodyOp7(KvFEVRefKeyData(), geometry), E_NOTIMPL);
  EXPECT_TRUE(geometry.isNull());
  EXPECT_EQ(MonitorLines(), (std::vector<std::string>{"ERROR(80004001) 'RETERR marco'",
                                                      "ERROR(80004001) 'RETERR marco'"}));

  // The id cache's entries.
  kvsWorkID id = kvs::testing::gate::NewWorkId();
  GUID classId = IID_IKv3dBody;
  EXPECT_EQ(body->_fevOp3(id, classId), E_NOTIMPL);
  EXPECT_TRUE(id.isNull());
  EXPECT_TRUE(classId == GUID{});
  for (auto op : {&IKv3dFEVIDInfo::_fevOp4, &IKv3dFEVIDInfo::_fevOp5, &IKv3dFEVIDInfo::_fevOp6,
                  &IKv3dFEVIDInfo::_fevOp7, &IKv3dFEVIDInfo::_fevOp8, &IKv3dFEVIDInfo::_fevOp9}) {
    std::int32_t value = 7;
    EXPECT_EQ((static_cast<IKv3dFEVIDInfo*>(body.get())->*op)(value), E_NOTIMPL);
    EXPECT_EQ(value, 0);
  }
  for (auto op : {&IKv3dFEVIDInfo::_fevOp12, &IKv3dFEVIDInfo::_fevOp14}) {
    ids.Add(kvs::testing::gate::NewWorkId());
    EXPECT_EQ((static_cast<IKv3dFEVIDInfo*>(body.get())->*op)(ids), E_NOTIMPL);
    EXPECT_EQ(ids.GetSize(), 0);
  }
  EXPECT_EQ(body->_fevOp13(), nullptr);
  // The geometry cache's entries (8 and 9 below).
  IKv3dFEVGeomCache* cache = body.get();
  for (auto op : {&IKv3dFEVGeomCache::_geomOp1, &IKv3dFEVGeomCache::_geomOp3, &IKv3dFEVGeomCache::_geomOp4,
                  &IKv3dFEVGeomCache::_geomOp5, &IKv3dFEVGeomCache::_geomOp6})
    EXPECT_EQ((cache->*op)(), E_NOTIMPL);
  geometry = KvsEntityGeometry(KvGePoint3d(1, 2, 3));
  EXPECT_EQ(cache->_geomOp2(KvFEVRefKeyData(), geometry), E_NOTIMPL);
  EXPECT_TRUE(geometry.isNull());
  EXPECT_TRUE(cache->_geomOp7());
  EXPECT_FALSE(cache->_geomOp10());
  EXPECT_EQ(cache->_geomOp11(), nullptr);

  // Persistence: the solid is not streamed; a load empties the body.
  KvsStreamPtr stream;
  ASSERT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(body->save(nullptr), E_INVALIDARG);
  EXPECT_EQ(static_cast<IKv3dFEVGeomCache*>(body.get())->save(nullptr), E_INVALIDARG);
  EXPECT_EQ(body->save(stream), E_NOTIMPL);
  EXPECT_FALSE(body->IsEmpty());
  EXPECT_EQ(static_cast<IKv3dFEVIDInfo*>(body.get())->load(stream), E_NOTIMPL);
  EXPECT_TRUE(body->IsEmpty());
  EXPECT_EQ(MonitorLines().size(), 2u);

  // The trivial caches on their own answer E_NOTIMPL to save and load too.
  HeldRef<CDumbKv3dFEVIDInfo> idCache;
  EXPECT_EQ(idCache->save(stream), E_NOTIMPL);
  EXPECT_EQ(idCache->load(stream), E_NOTIMPL);
  HeldRef<CDumbKv3dFEVGeomCache> geomCache;
  EXPECT_EQ(geomCache->save(stream), E_NOTIMPL);
}

// A server recording the two part queries of the geometry cache, installed in gp3dServer while it lives.
class CacheQueryServer final : public m3dServer {
 public:
  CacheQueryServer() : m_previous(gp3dServer) { gp3dServer = this; }
  ~CacheQueryServer() { gp3dServer = m_previous; }
  CacheQueryServer(const CacheQueryServer&) = delete;
  CacheQueryServer& operator=(const CacheQueryServer&) = delete;
  std::int32_t _srvOp21(const kvsWorkID& body, const KvFEVRefKeyData& key, std::int32_t kind) override {
    calls.push_back({21, body, key, kind});
    return 121;
  }
  std::int32_t _srvOp22(const kvsWorkID& body, const KvFEVRefKeyData& key, std::int32_t kind) override {
    calls.push_back({22, body, key, kind});
    return 122;
  }
  struct Call {
    int op;
    kvsWorkID body;
    KvFEVRefKeyData key;
    std::int32_t kind;
  };
  std::vector<Call> calls;

 private:
  m3dServer* m_previous;
};

TEST_F(BodyOperationsTest, TheCachesPartQueriesReachTheCurrentServer) {
  OpsBody body;
  IKv3dFEVGeomCache* cache = body.get();
  KvFEVRefKeyData key;
  key.kind = 3;
  key.key.Add(static_cast<BYTE>(0x5A));
  const kvsWorkID id = kvs::testing::gate::NewWorkId();
  {
    CacheQueryServer server;
    EXPECT_EQ(cache->_geomOp8(id, key, 11), 121);
    EXPECT_EQ(cache->_geomOp9(id, key, 12), 122);
    ASSERT_EQ(server.calls.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(server.calls[i].op, 21 + i);
      EXPECT_TRUE(server.calls[i].body == id);
      EXPECT_TRUE(server.calls[i].key == key);
      EXPECT_EQ(server.calls[i].kind, 11 + i);
    }
  }
  // Without a server the queries answer the server's default.
  m3dServer* const installed = gp3dServer;
  gp3dServer = nullptr;
  EXPECT_EQ(cache->_geomOp8(id, key, 11), 0);
  EXPECT_EQ(cache->_geomOp9(id, key, 11), 0);
  gp3dServer = installed;
}

TEST_F(BodyOperationsTest, EmptinessFollowsTheSolid) {
  OpsBody body;
  EXPECT_TRUE(body->IsEmpty());
  SetOpsBox(*body.get(), AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  EXPECT_FALSE(body->IsEmpty());
  EXPECT_EQ(body->Reset(), S_OK);
  EXPECT_TRUE(body->IsEmpty());
  ASSERT_NE(body->solid(), nullptr);
  // The intersection of two disjoint boxes.
  SetOpsBox(*body.get(), AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  OpsBody other;
  SetOpsBox(*other.get(), AcGePoint3d(2, 0, 0), AcGePoint3d(3, 1, 1));
  EXPECT_EQ(body->combineBody(other.get(), 2), S_OK);
  EXPECT_TRUE(body->IsEmpty());
  body->SetSolid(nullptr);
  EXPECT_TRUE(body->IsEmpty());
  EXPECT_EQ(body->Reset(), S_OK);
  EXPECT_TRUE(body->IsEmpty());
  EXPECT_EQ(MonitorLines().size(), 0u);
}

// This body [0,2]³ and the other [1,3]³, each empty or not, by kind; the other never changes.
TEST_F(BodyOperationsTest, CombiningFollowsTheKindAndWhichBodiesAreEmpty) {
  struct Row {
    bool thisFilled, otherFilled;
    std::int32_t kind;
    std::string box;
    double volume;
  };
  const Row rows[] = {
      {true, true, 1, "0,0,0-3,3,3", 15},   {true, true, 2, "1,1,1-2,2,2", 1},
      {true, true, 3, "0,0,0-2,2,2", 7},    {true, false, 1, "0,0,0-2,2,2", 8},
      {true, false, 2, "empty", 0},         {true, false, 3, "0,0,0-2,2,2", 8},
      {false, true, 1, "1,1,1-3,3,3", 8},   {false, true, 2, "empty", 0},
      {false, true, 3, "empty", 0},         {false, false, 1, "empty", 0},
      {false, false, 2, "empty", 0},        {false, false, 3, "empty", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.thisFilled) + std::to_string(row.otherFilled) + " kind " +
                 std::to_string(row.kind));
    OpsBody body, other;
    if (row.thisFilled) SetOpsBox(*body.get(), AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 2));
    if (row.otherFilled) SetOpsBox(*other.get(), AcGePoint3d(1, 1, 1), AcGePoint3d(3, 3, 3));
    EXPECT_EQ(body->combineBody(other.get(), row.kind), S_OK);
    EXPECT_EQ(OpsBoxText(*body.get()), row.box);
    EXPECT_NEAR(OpsVolume(*body.get()), row.volume, 1e-9);
    EXPECT_NEAR(OpsVolume(*other.get()), row.otherFilled ? 8.0 : 0.0, 1e-9);
    EXPECT_NE(body->solid(), other->solid());
  }

  OpsBody body, other;
  SetOpsBox(*body.get(), AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 2));
  SetOpsBox(*other.get(), AcGePoint3d(1, 1, 1), AcGePoint3d(3, 3, 3));
  ForeignBody foreign;
  for (std::int32_t kind : {0, 4, -1}) EXPECT_EQ(body->combineBody(other.get(), kind), E_INVALIDARG) << kind;
  EXPECT_EQ(body->combineBody(foreign.get(), 1), E_INVALIDARG);
  EXPECT_EQ(body->combineBody(nullptr, 1), E_INVALIDARG);
  // A host failure of the boolean.
  kvs::testing::faults().failAlways("host.solid.boolean", Acad::eInvalidInput);
  EXPECT_EQ(body->combineBody(other.get(), 1), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_NEAR(OpsVolume(*body.get()), 8.0, 1e-9);
  // A body combined with itself.
  EXPECT_EQ(body->combineBody(body.get(), 1), S_OK);
  EXPECT_NEAR(OpsVolume(*body.get()), 8.0, 1e-9);
  // No copy of the other body's solid: into a filled body and into an empty one, nothing changes.
  OpsBody empty;
  kvs::testing::faults().failAlways("host.solid.clone");
  EXPECT_EQ(body->combineBody(other.get(), 1), E_FAIL);
  EXPECT_EQ(empty->combineBody(other.get(), 1), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_EQ(OpsBoxText(*body.get()), "0,0,0-2,2,2");
  EXPECT_EQ(OpsBoxText(*empty.get()), "empty");
  EXPECT_NEAR(OpsVolume(*other.get()), 8.0, 1e-9);
}

TEST_F(BodyOperationsTest, TransformsBoundsAndClones) {
  OpsBody body;
  kvsBoundBlock block;
  EXPECT_EQ(body->getBounds(block), E_FAIL);
  EXPECT_FALSE(block.isValid());
  EXPECT_EQ(body->transformBody(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0))), S_OK);  // nothing to move

  SetOpsBox(*body.get(), AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3));
  block.set(KvGePoint3d(5, 5, 5), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), KvGeVector3d(0, 0, 1));
  ASSERT_FALSE(block.isOrthogonal());
  EXPECT_EQ(body->getBounds(block), S_OK);
  EXPECT_TRUE(block.isValid());
  EXPECT_TRUE(block.isOrthogonal());
  EXPECT_EQ(OpsBoxText(*body.get()), "0,0,0-1,2,3");

  EXPECT_EQ(body->transformBody(KvGeMatrix3d::translation(KvGeVector3d(10, 0, 0))), S_OK);
  EXPECT_EQ(OpsBoxText(*body.get()), "10,0,0-11,2,3");
  KvGeMatrix3d stretch;
  stretch.entry[0][0] = 2.0;
  EXPECT_EQ(body->transformBody(stretch), E_FAIL);
  kvs::testing::faults().failAlways("host.solid.transform", Acad::eInvalidInput);
  EXPECT_EQ(body->transformBody(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0))), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_EQ(OpsBoxText(*body.get()), "10,0,0-11,2,3");
  kvs::testing::faults().failAlways("host.solid.extents", Acad::eInvalidInput);
  EXPECT_EQ(body->getBounds(block), E_FAIL);
  EXPECT_FALSE(block.isValid());
  kvs::testing::faults().clear();

  // A clone is the target's own copy.
  OpsBody target;
  ForeignBody foreign;
  EXPECT_EQ(body->cloneTo(nullptr), E_FAIL);
  EXPECT_EQ(body->cloneTo(foreign.get()), E_INVALIDARG);
  EXPECT_EQ(body->cloneTo(target.get()), S_OK);
  EXPECT_EQ(OpsBoxText(*target.get()), "10,0,0-11,2,3");
  EXPECT_NE(target->solid(), body->solid());
  // No copy of the solid: the target keeps its own.
  OpsBody kept;
  SetOpsBox(*kept.get(), AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  const AcDb3dSolid* keptSolid = kept->solid();
  kvs::testing::faults().failAlways("host.solid.clone");
  EXPECT_EQ(body->cloneTo(kept.get()), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_EQ(kept->solid(), keptSolid);
  EXPECT_EQ(OpsBoxText(*kept.get()), "0,0,0-1,1,1");
  body->Reset();
  EXPECT_EQ(OpsBoxText(*target.get()), "10,0,0-11,2,3");
  body->SetSolid(nullptr);
  EXPECT_EQ(body->cloneTo(target.get()), E_FAIL);
  EXPECT_EQ(body->transformBody(KvGeMatrix3d()), E_FAIL);
  EXPECT_EQ(OpsBoxText(*target.get()), "10,0,0-11,2,3");
}

TEST_F(BodyOperationsTest, SeparatingLumpsHandsEachFurtherLumpToANewHolder) {
  RegisterBodyFactory();
  OpsBody body;
  KvsArray<IKv3dBodyHolderPtr> holders;
  holders.SetSize(2);
  EXPECT_EQ(body->SeparateLumps(holders), S_OK);  // empty body
  EXPECT_EQ(holders.GetSize(), 0);
  SetOpsBox(*body.get(), AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  EXPECT_EQ(body->SeparateLumps(holders), S_OK);
  EXPECT_EQ(holders.GetSize(), 0);
  EXPECT_EQ(OpsBoxText(*body.get()), "0,0,0-1,1,1");

  OpsBody second;
  SetOpsBox(*second.get(), AcGePoint3d(5, 0, 0), AcGePoint3d(6, 1, 1));
  ASSERT_EQ(body->combineBody(second.get(), 1), S_OK);
  EXPECT_EQ(body->SeparateLumps(holders), S_OK);
  ASSERT_EQ(holders.GetSize(), 1);
  ASSERT_TRUE(holders[0]);
  auto* lump = dynamic_cast<CKv3dAcNativeBodyConstructor*>(holders[0]->body());
  ASSERT_NE(lump, nullptr);
  EXPECT_EQ(OpsBoxText(*lump), "5,0,0-6,1,1");
  EXPECT_EQ(OpsBoxText(*body.get()), "0,0,0-1,1,1");
  holders.RemoveAll();

  // A holder whose body is not the gate's: the lump is dropped and its place left empty.
  ASSERT_EQ(body->combineBody(second.get(), 1), S_OK);
  kvs::testing::kvtyp::setHolderBodyForeign(true);
  EXPECT_EQ(body->SeparateLumps(holders), E_UNEXPECTED);
  ASSERT_EQ(holders.GetSize(), 1);
  EXPECT_FALSE(holders[0]);
  EXPECT_EQ(MonitorLines(), std::vector<std::string>{"ERROR(8000FFFF) 'LOGERRIF_OPER marco, expr:!pCBC '"});
  EXPECT_EQ(OpsBoxText(*body.get()), "0,0,0-1,1,1");

  // A host failure.
  kvs::testing::faults().failAlways("host.solid.separate", Acad::eInvalidInput);
  EXPECT_EQ(body->SeparateLumps(holders), E_FAIL);
  EXPECT_EQ(holders.GetSize(), 0);
}

// The platform's holder: its body comes from the object manager's body factory, or is the platform's own
// while the test control asks for that, or is missing when there is no factory.
TEST_F(BodyOperationsTest, ThePlatformsHolderCarriesABodyOfTheRegisteredFactory) {
  const auto makeHolder = [] {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(CLSID_KvBodyHolder, &made, 0), S_OK);
    IKv3dBodyHolderPtr holder(made);
    if (made) made->Release();
    return holder;
  };
  IKv3dBodyHolderPtr holder = makeHolder();
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->body(), nullptr);
  RegisterBodyFactory();
  holder = makeHolder();
  ASSERT_TRUE(holder && holder->body());
  EXPECT_NE(dynamic_cast<CKv3dAcNativeBodyConstructor*>(holder->body()), nullptr);
  kvs::testing::kvtyp::setHolderBodyForeign(true);
  holder = makeHolder();
  ASSERT_TRUE(holder && holder->body());
  EXPECT_EQ(dynamic_cast<CKv3dAcNativeBodyConstructor*>(holder->body()), nullptr);
}

// After the module's start the object manager makes the gate's body for the body constructor's class.
TEST(BodyConstructorStartup, TheObjectManagerMakesABodyThatExtrudes) {
  kvs::testing::gate::AttachedGate gate;
  kvs::testing::gate::ScenarioSetup scenario(gate);
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_KvBodyConstructorFactory, &made, 0), S_OK);
  ASSERT_NE(made, nullptr);
  IKv3dBodyConstructor* constructor = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IKv3dBodyConstructor, reinterpret_cast<void**>(&constructor)), S_OK);
  made->Release();
  auto* body = dynamic_cast<CKv3dAcNativeBodyConstructor*>(constructor);
  ASSERT_NE(body, nullptr);
  kvsPline3d square;
  for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0), KvGePoint3d(2, 2, 0), KvGePoint3d(0, 2, 0)})
    square.addVertex(p);
  square.setClosed(true);
  constructor->AddExtrude(KvGePlane(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 0, 1)), square, 3.0, 0.0, 1, 1);
  EXPECT_FALSE(constructor->IsEmpty());
  EXPECT_EQ(OpsBoxText(*body), "0,0,1-2,2,4");
  // The platform's holder gets the same class of body.
  IKvObject* holderObject = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_KvBodyHolder, &holderObject, 0), S_OK);
  IKv3dBodyHolderPtr holder(holderObject);
  holderObject->Release();
  ASSERT_TRUE(holder);
  EXPECT_NE(dynamic_cast<CKv3dAcNativeBodyConstructor*>(holder->body()), nullptr);
  holder = nullptr;
  EXPECT_EQ(constructor->Release(), 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
