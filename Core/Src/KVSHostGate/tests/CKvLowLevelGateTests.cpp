// The low-level gate's slots, its factory, and the two hooks it reaches: making the custom entity for a
// class id and the draw style of a host entity.
#include "IGate/CKvLowLevelGate.h"

#include "EntCvt/CEntCvt.h"
#include "ConstructorPoolSupport.h"
#include "GateHostFixture.h"
#include "KVSHostGate/KvArrowTypes.h"
#include "KVSHostGate/KvGetEntityStyle.h"
#include "Managers/IdLinkMap.h"
#include "StartupTestSupport.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>
#include <CKvDbObject.h>
#include <KvTyp/KvTypGeometry.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Com.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GuidText;

using kvs::testing::gate::GateHostTest;

// A platform database object that, when asked to, answers the platform-object prototype id with the
// entity it carries (another object, whose count the query raises).
class TestPlatformObject : public CKvDbObject {
 public:
  explicit TestPlatformObject(bool prototype) {
    if (prototype) m_part = MObjPtr<CKvDbEntity>(new CKvDbEntity);
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && m_part && riid == IID_KvsPlatformObjectPrototype) {
      *ppv = m_part.p;
      static_cast<IKvObject*>(m_part.p)->AddRef();
      return S_OK;
    }
    return CKvDbObject::QueryInterface(riid, ppv);
  }
  LONG PartCount() const { return m_part ? m_part->GetKtRefCount() : 0; }

 private:
  MObjPtr<CKvDbEntity> m_part;
};

// The entity of a run-time class bound to a class id, as a replaced hook body makes it.

// Every call of the one-time callback, as "entity object".
std::vector<std::pair<AcDbEntity*, IKvObject*>> gOneTimeCalls;
HRESULT OneTime(AcDbEntity* entity, IKvObject* object) {
  gOneTimeCalls.emplace_back(entity, object);
  return S_OK;
}
HRESULT Filing(AcDbDwgFiler*, GUID*, IKvsStream*, double*, LegacyReadRecord*, AcDbObjectIdArray*) { return S_OK; }

constexpr GUID kSomeClass = {0x00000042, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

std::string Hr(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}
AcDbObjectId HostIdOf(const CDbObject& object) { return object.m_acadId; }

class LowLevelGateTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvsDbObject::rxInit();
    gOneTimeCalls.clear();
    IKvObject* made = nullptr;
    ASSERT_EQ(CreateKvLowLevelGate(&made), S_OK);
    m_gate = MObjPtr<IKvLowLevelGate, &IID_IKvLowLevelGate>(made);
  }
  void TearDown() override {
    m_gate.Release();
    kvs::testing::faults().clear();
    gIdsManager.PurgeDatabase(m_db);
    CEntCvt::ResetCaches();
    GateHostTest::TearDown();
  }

  // Slot 0 for a new platform object; the entity is put into the working database when add is set.
  // Answers the entity (null when slot 0 gave none) and its id.
  kvsDbObject* MakeEntity(TestPlatformObject* object, KvsHostOneTimeCallback oneTime, AcDbObjectId* id = nullptr) {
    AcDbEntity* made = m_gate->CreateHostObject(kSomeClass, object, &Filing, oneTime, false);
    if (!made || !id) return kvsDbObject::cast(made);
    EXPECT_EQ(m_db->addAcDbObject(*id, made), Acad::eOk);
    made->close();
    return nullptr;
  }
  // Runs the call on the object of the id, open for read, and closes it.
  template <class F>
  auto WithOpen(const AcDbObjectId& id, F call) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    auto answer = call(object);
    object->close();
    return answer;
  }

  MObjPtr<IKvLowLevelGate, &IID_IKvLowLevelGate> m_gate;
};

// Slot 0: the entity it makes, what it stores and the reference it takes.
TEST_F(LowLevelGateTest, Slot0MakesTheEntityForTheClassId) {
  struct Case {
    const char* name;
    bool prototype;    // the platform object answers the prototype id
    bool boundClass;   // a run-time class is bound to the class id in the constructor pool
    bool heapFails;    // the host heap refuses the entity
    const char* made;  // "plain", "bound" or "null"
    bool carries;      // the entity keeps the object (one more reference)
  } cases[] = {
      {"plain entity keeping a prototype", true, false, false, "plain", true},
      {"object without the prototype id", false, false, false, "plain", false},
      {"run-time class bound to the id", true, true, false, "bound", true},
      {"host heap fails", true, false, true, "null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MObjPtr<TestPlatformObject> object(new TestPlatformObject(c.prototype));
    const LONG before = object->GetKtRefCount();
    const LONG partBefore = object->PartCount();
    AcRxClass* const bound = c.boundClass ? kvs::testing::gate::BindRunTimeClass(kSomeClass, u"kvsDbObjectSome") : nullptr;
    acrxBuildClassHierarchy();  // the run-time class is a kind of kvsDbObject once linked
    if (c.heapFails) kvs::testing::faults().failNth("host.heap", 1);
    kvsDbObject* entity = MakeEntity(object.p, &OneTime);
    const std::string made = !entity ? "null" : entity->isA() == kvsDbObject::desc() ? "plain" : "bound";
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(object->GetKtRefCount(), before + (c.carries ? 1 : 0));
    EXPECT_EQ(object->PartCount(), partBefore) << "the query's reference goes back to the part";
    if (!entity) continue;
    EXPECT_EQ(entity->isA(), c.boundClass ? bound : kvsDbObject::desc());
    EXPECT_EQ(entity->converter(), &Filing);
    EXPECT_EQ(entity->oneTimeCallback(), &OneTime);
    EXPECT_FALSE(entity->hostFieldsFirst());
    EXPECT_TRUE(entity->objectId().isNull()) << "in no database yet";
    EXPECT_EQ(entity->dbObject(), c.carries ? static_cast<IKvDbObject*>(object.p) : nullptr);
    delete entity;
    EXPECT_EQ(object->GetKtRefCount(), before) << "the entity gives its reference back";
    UnregisterDatabaseClasses();
  }
}

// Slot 1: refusals, a fresh binding, and a host id whose work id is known already.
TEST_F(LowLevelGateTest, Slot1BindsThePlatformObjectToTheHostObject) {
  MObjPtr<TestPlatformObject> object(new TestPlatformObject(false));
  const kvsWorkID ownId = object->m_ID;
  AcDbLine loose;
  EXPECT_EQ(Hr(m_gate->BindHostObject(nullptr, object.p)), Hr(E_FAIL));
  EXPECT_EQ(Hr(m_gate->BindHostObject(&loose, object.p)), Hr(E_FAIL)) << "not in a database";
  EXPECT_TRUE(object->m_acadId.isNull());
  const AcDbObjectId fresh = Add<AcDbLine>();
  EXPECT_EQ(Hr(WithOpen(fresh, [&](AcDbObject* o) { return m_gate->BindHostObject(o, nullptr); })), Hr(E_FAIL))
      << "no platform object";

  kvs::testing::journal("kvtyp.objmgr").clear();
  EXPECT_EQ(Hr(WithOpen(fresh, [&](AcDbObject* o) { return m_gate->BindHostObject(o, object.p); })), Hr(S_OK));
  EXPECT_EQ(HostIdOf(*object.p), fresh);
  EXPECT_EQ(object->m_ID, ownId) << "an unknown host id keeps the object's work id";
  EXPECT_EQ(gIdsManager.getIdByKvsId(ownId), fresh);
  EXPECT_TRUE(kvs::testing::journal("kvtyp.objmgr").empty());

  MObjPtr<TestPlatformObject> second(new TestPlatformObject(false));
  const kvsWorkID secondOld = second->m_ID;
  const AcDbObjectId known = Add<AcDbLine>();
  const kvsWorkID knownWorkId = gIdsManager.getKvsIdByAcadId(known, true);
  EXPECT_EQ(Hr(WithOpen(known, [&](AcDbObject* o) { return m_gate->BindHostObject(o, second.p); })), Hr(S_OK));
  EXPECT_EQ(second->m_ID, knownWorkId) << "the known work id is taken";
  EXPECT_EQ(HostIdOf(*second.p), known);
  EXPECT_EQ(gIdsManager.getIdByKvsId(knownWorkId), known);
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(),
            std::vector<std::string>{"OnIdChanged " + GuidText(secondOld)})
      << "the object manager hears of the old work id";
}

// Slot 2: the one-time callback runs once, and only with a platform object; other ids only open.
TEST_F(LowLevelGateTest, Slot2RunsTheOneTimeCallbackOnce) {
  MObjPtr<TestPlatformObject> object(new TestPlatformObject(true));
  AcDbObjectId withCallback, withoutCallback, withoutObject, refused;
  MakeEntity(object.p, &OneTime, &withCallback);
  MakeEntity(object.p, nullptr, &withoutCallback);
  MakeEntity(nullptr, &OneTime, &withoutObject);
  MakeEntity(object.p, &OneTime, &refused);
  const AcDbObjectId line = Add<AcDbLine>();
  kvs::testing::host::failOpen(refused, Acad::eWasErased);
  const struct {
    const char* name;
    AcDbObjectId id;
    size_t calls;           // callback calls after the slot
    bool callbackKept;      // the entity still has its callback
  } cases[] = {
      {"callback and object", withCallback, 1, false},
      {"the second open", withCallback, 1, false},
      {"no callback", withoutCallback, 1, false},
      {"callback without object", withoutObject, 1, true},
      {"open refused", refused, 1, true},
      {"not a custom entity", line, 1, false},
      {"null id", AcDbObjectId(), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hr(m_gate->OpenOwnObject(c.id)), Hr(S_OK));
    EXPECT_EQ(gOneTimeCalls.size(), c.calls);
    if (c.id == refused || c.id == line || c.id.isNull()) continue;
    const bool kept = WithOpen(c.id, [](AcDbObject* o) { return kvsDbObject::cast(o)->oneTimeCallback() != nullptr; });
    EXPECT_EQ(kept, c.callbackKept);
  }
  ASSERT_EQ(gOneTimeCalls.size(), 1u);
  EXPECT_EQ(gOneTimeCalls[0].second, static_cast<IKvObject*>(object.p));
  EXPECT_NE(gOneTimeCalls[0].first, nullptr);
}

// Slots 3 to 12: each against the conversion or lookup it hands over to.
TEST_F(LowLevelGateTest, Slots3To12AnswerThroughTheirConversions) {
  const AcDbObjectId hostId = Add<AcDbLine>();
  const AcDbObjectId linetype =
      AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"GateDashes");
  const AcDbObjectId arrowBlock = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"_Dot");
  AcCmColor red;
  red.setColorIndex(1);
  AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0));
  AcDbBlockReference reference;
  MObjPtr<TestPlatformObject> object(new TestPlatformObject(true));
  kvsDbObject* carrier = MakeEntity(object.p, nullptr);
  kvsDbObject* empty = MakeEntity(nullptr, nullptr);
  ASSERT_TRUE(carrier && empty);
  KvsEntityGeometry expected;
  ASSERT_EQ(CEntCvt::GetEntityGeometry(expected, &line), S_OK);
  KvsEntityGeometry style;
  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry());

  EXPECT_TRUE(m_gate->GetWorkId(AcDbObjectId()).isNull());
  const kvsWorkID made = m_gate->GetWorkId(hostId);
  EXPECT_FALSE(made.isNull()) << "slot 3 makes a missing work id";
  EXPECT_EQ(gIdsManager.getIdByKvsId(made), hostId);
  EXPECT_EQ(m_gate->GetWorkId(hostId), made);
  EXPECT_EQ(m_gate->ColorToWord(red), CEntCvt::ColorFromAc(red));
  const DWORD cyan = CEntCvt::ColorFromIndex(4);
  EXPECT_EQ(m_gate->WordToColor(cyan), CEntCvt::ColorToAc(cyan));
  EXPECT_EQ(m_gate->WordToColor(cyan).colorIndex(), 4);
  for (const std::int32_t weight : {50, -1, -3, -7})
    EXPECT_EQ(m_gate->LineWeightOf(weight), CEntCvt::LineWeightFromAc(static_cast<AcDb::LineWeight>(weight))) << weight;
  const std::int32_t code = m_gate->LinetypeCodeOf(linetype);
  EXPECT_NE(code, 0);
  EXPECT_EQ(code, CEntCvt::GetLinetypeCode(linetype));
  EXPECT_EQ(Hr(m_gate->GetGeometryList(&line, list)), Hr(S_OK));
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_TRUE(list[0] == expected);
  EXPECT_EQ(Hr(m_gate->GetGeometryList(&reference, list)), Hr(E_FAIL));
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(Hr(m_gate->GetEntityStyle(&line, style)), Hr(S_OK)) << "slot 9 answers KvGetEntityStyle";
  KvsEntityGeometry direct;
  ASSERT_EQ(KvGetEntityStyle(direct, &line), S_OK);
  EXPECT_TRUE(style == direct);
  EXPECT_EQ(Hr(m_gate->GetEntityStyle(&reference, style)), Hr(E_FAIL)) << "no geometry";
  EXPECT_EQ(m_gate->ArrowTypeByBlockId(arrowBlock), 14);
  EXPECT_EQ(m_gate->ArrowTypeByBlockId(arrowBlock), KvGetArrowTypeByBlockId(arrowBlock));
  EXPECT_EQ(m_gate->ArrowTypeByName(u"_oblique"), 3);
  EXPECT_EQ(m_gate->ArrowTypeByName(u"NoSuchArrow"), -1);
  const LONG before = object->GetKtRefCount();
  {
    const MComQIPtr<IKvObject, &IID_IKvObject> carried = m_gate->PlatformObjectOf(carrier);
    EXPECT_EQ(carried.p, static_cast<IKvObject*>(object.p));
    EXPECT_EQ(object->GetKtRefCount(), before + 1) << "the answer holds its own reference";
  }
  EXPECT_EQ(m_gate->PlatformObjectOf(empty).p, nullptr);
  EXPECT_EQ(m_gate->PlatformObjectOf(&line).p, nullptr);
  EXPECT_EQ(m_gate->PlatformObjectOf(nullptr).p, nullptr);
  delete carrier;
  delete empty;
}

// The factory: a new gate each time, and an allocation failure answered as one.
TEST_F(LowLevelGateTest, FactoryAnswersOutOfMemoryWithANullObject) {
  IKvObject* made = nullptr;
  ASSERT_EQ(Hr(CreateKvLowLevelGate(&made)), Hr(S_OK));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, static_cast<IKvObject*>(m_gate.p));
  EXPECT_EQ(made->GetKtRefCount(), 0) << "the caller takes the first reference";
  MComQIPtr<IKvLowLevelGate, &IID_IKvLowLevelGate> gate(made);
  EXPECT_NE(gate.p, nullptr);
  gate.Release();

  made = reinterpret_cast<IKvObject*>(&made);  // any value: the factory clears it
  kvs::testing::faults().failNth("kt.alloc", 1);
  EXPECT_EQ(Hr(CreateKvLowLevelGate(&made)), Hr(E_OUTOFMEMORY));
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(Hr(CreateKvLowLevelGate(nullptr)), Hr(E_POINTER));
}

// The default draw style: the geometry item with the entity's colour, lineweight and linetype.
TEST_F(LowLevelGateTest, EntityStyleDefaultFillsTheRecord) {
  const AcDbObjectId linetype =
      AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"GateDashes");
  AcDbLine line(AcGePoint3d(1, 2, 0), AcGePoint3d(5, 2, 0));
  line.setColorIndex(3);
  line.setLineWeight(AcDb::kLnWt050);
  line.setLinetype(linetype);
  KvsEntityGeometry style;
  ASSERT_EQ(Hr(KvGetEntityStyle(style, &line)), Hr(S_OK));
  EXPECT_EQ(style.geometryType(), KvsEntityGeometry::kLine);
  EXPECT_EQ(style.color(), CEntCvt::ColorFromIndex(3));
  EXPECT_EQ(style.lineWeight(), 50);
  EXPECT_EQ(style.linetypeCode(), CEntCvt::GetLinetypeCode(linetype));
  EXPECT_NE(style.linetypeCode(), 0);

  AcDbBlockReference reference;
  style.setColor(0x00000007);
  EXPECT_EQ(Hr(KvGetEntityStyle(style, &reference)), Hr(E_FAIL)) << "no geometry";
  EXPECT_EQ(Hr(KvGetEntityStyle(style, nullptr)), Hr(E_FAIL));
  EXPECT_EQ(style.geometryType(), KvsEntityGeometry::kLine) << "the record is left as it was";
  EXPECT_EQ(style.color(), 0x00000007u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
