// Tests of the native gate's slots on host objects: redrawing, the proxy test, class ids and the object
// query (what stands for each kind of host object, the dimension adapters by kind, ids without an object).
#include "CarrierTesting.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDimensionPieces.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"
#include "Documents/ObjectFactories.h"
#include "EntCvt/CEntCvt.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "IGate/GateFlags.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/IdLinkMap.h"
#include "PropManager2/CKvStdPropertyCarrier.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"
#include "NativeGateFixture.h"
#include "StartupTestSupport.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>
#include <CKvDbObject.h>
#include <KvsIds.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbTable.h>
#include <Host/Testing/HostTesting.h>
#include <KT/KtObjectClass.h>
#include <KvTyp/KvTypValues.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;
using testing::ElementsAre;

class GateObjectsTest : public NativeGateTest {
 protected:
  template <class T>
  kvsWorkID AddLinked() {
    return gIdsManager.getKvsIdByAcadId(Add<T>(), true);
  }
};

TEST_F(GateObjectsTest, RedrawMarksTheEntityDrawsWhenForcedAndAlwaysRefreshes) {
  CKvsTransactionManager transactions;
  const kvsWorkID id = AddLinked<AcDbLine>();
  const kvsWorkID unknown = NewWorkId();
  struct Case {
    const char* name;
    const kvsWorkID& id;
    bool forced;
    std::vector<std::string> gfx;  // the kinds of the "host.gfx" lines, the refresh last
  } cases[] = {
      {"plain", id, false, {"recordGraphicsModified", "flushGraphics", "updateDisplay"}},
      {"forced drawing", id, true, {"recordGraphicsModified", "draw", "flushGraphics", "updateDisplay"}},
      {"no host object", unknown, true, {"flushGraphics", "updateDisplay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::journal("host.gfx").clear();
    gbForcedDraw = c.forced;
    EXPECT_EQ(m_gate.RedrawObject(c.id), S_OK);
    std::vector<std::string> kinds;
    for (const std::string& line : kvs::testing::journal("host.gfx").lines()) kinds.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(kinds, c.gfx);
  }
}

TEST_F(GateObjectsTest, ProxyTestByClass) {
  const kvsWorkID proxyEntity = AddLinked<AcDbProxyEntity>();
  const kvsWorkID proxyObject = AddLinked<AcDbProxyObject>();
  const kvsWorkID line = AddLinked<AcDbLine>();
  EXPECT_EQ(m_gate.IsProxy(proxyEntity), S_OK);
  EXPECT_EQ(m_gate.IsProxy(proxyObject), S_OK);
  EXPECT_EQ(m_gate.IsProxy(line), S_FALSE);
  EXPECT_TRUE(MonitorLines().empty());

  kvs::testing::host::failOpen(gIdsManager.getIdByKvsId(line), Acad::eWasOpenForWrite);
  EXPECT_EQ(m_gate.IsProxy(line), E_FAIL);
  EXPECT_THAT(MonitorLines(),
              ElementsAre("ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pEnt, "
                          "gpIdsManager->getIdByKvsId(id), AcDb::kForRead) '"));
  const auto records = m_monitor.records();
  EXPECT_NE(records.back().file.find("IGate"), std::string::npos);
}

TEST_F(GateObjectsTest, ClassIdOfTheHostObjectUnlessTheOwnerIsAnotherDrawing) {
  const kvsWorkID line = AddLinked<AcDbLine>();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, gIdsManager.getIdByKvsId(line), AcDb::kForRead), Acad::eOk);
  const GUID lineClass = CEntCvt::QueryObjectClassID(object);
  object->close();
  ASSERT_NE(lineClass, GUID_NULL);

  // A top document of the object's drawing, and one of another drawing.
  IKvDocumentPtr own = gKvDocManager.GetOrCreateDocument(m_db, true);
  AcDbDatabase other(true, true);
  IKvDocumentPtr foreign = gKvDocManager.GetOrCreateDocument(&other, true);
  ASSERT_TRUE(own && foreign);
  ASSERT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(own.p), S_OK);
  ASSERT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(foreign.p), S_OK);
  const kvsWorkID ownId = own->getWorkID(), foreignId = foreign->getWorkID();
  const kvsWorkID unknown = NewWorkId();

  EXPECT_EQ(m_gate.QueryObjectClassID(line, nullptr), lineClass);
  EXPECT_EQ(m_gate.QueryObjectClassID(line, &ownId), lineClass);
  EXPECT_EQ(m_gate.QueryObjectClassID(line, &unknown), lineClass) << "an owner that is no document";
  EXPECT_EQ(m_gate.QueryObjectClassID(line, &foreignId), GUID_NULL);
  EXPECT_EQ(m_gate.QueryObjectClassID(unknown, nullptr), GUID_NULL);
  kvs::testing::host::failOpen(gIdsManager.getIdByKvsId(line), Acad::eWasOpenForWrite);
  EXPECT_EQ(m_gate.QueryObjectClassID(line, nullptr), GUID_NULL);
  kvs::testing::kvtyp::objManager().reset();
  own = nullptr;
  foreign = nullptr;
  Forget();
  gIdsManager.PurgeDatabase(&other);
}

// ---- The object query (slot 22) ----------------------------------------------------------------------
using kvs::testing::gate::GuidText;
using kvs::testing::gate::IsClosed;
using QueriedObject = MComQIPtr<IKvObject, &IID_IKvObject>;

// A platform object of the gate's classes that notes the ids its slot 20 is called with.
template <class Base>
class SyncNoted : public Base {
 public:
  std::vector<kvsWorkID> syncs;
  HRESULT syncEntity(const kvsWorkID* id) override {
    syncs.push_back(id ? *id : kvsWorkID());
    return S_OK;
  }
};
using NotedEntity = SyncNoted<CKvDbEntity>;
using NotedRecord = SyncNoted<CKvDbObject>;

// The object manager's entity factory, making noted entities.
HRESULT NewNotedEntity(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvObject*>(static_cast<CDbEntity*>(new NotedEntity));
  return S_OK;
}

// The association hook's calls: the dimension's id, the adapter, the entry and the create flag.
struct AttachCall {
  AcDbObjectId dimension;
  IKvObject* adapter;
  std::u16string entry;
  bool create;
};
std::vector<AttachCall> gQueryAttachCalls;
HRESULT NoteQueryAttach(AcDbDimension* pDim, IKvObject* adapter, const WCHAR* entry, bool create) {
  gQueryAttachCalls.push_back({pDim->objectId(), adapter, entry ? entry : u"", create});
  return S_OK;
}

// The object manager's creations, as "CreateObject <class> <flags> <hr>".
std::vector<std::string> Creations() {
  std::vector<std::string> lines;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    if (line.rfind("CreateObject ", 0) == 0) lines.push_back(line);
  return lines;
}

class QueryObjectTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    kvsDbObject::rxInit();
    kvsDbNoGraphicObject::rxInit();
    KvHugeRadius::rxInit();
    KvOffsetDimension::rxInit();
    KvArcDimension::rxInit();
    RegisterObjectFactories();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewNotedEntity, nullptr, -1, 0, 0),
              S_OK);
    for (std::uint32_t kind : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 0xAu})
      kvs::testing::kvtyp::objManager().registerEntityClass(
          KvsDimensionKindId(kind), &kvs::testing::createTestDimensionSink, CLSID_KvDbDimensionFactory);
    gQueryAttachCalls.clear();
    m_previousHook = SetDimAssocAttachHook(&NoteQueryAttach);
    m_top = gKvDocManager.GetOrCreateDocument(m_db, true);
    ASSERT_TRUE(m_top);
  }
  void TearDown() override {
    SetDimAssocAttachHook(m_previousHook);
    gQueryAttachCalls.clear();
    m_top.Release();
    kvs::testing::kvtyp::objManager().reset();
    NativeGateTest::TearDown();
  }

  static kvsWorkID Linked(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }
  QueriedObject Query(const kvsWorkID& id) { return m_gate.QueryObject(id, kvsWorkID()); }
  static void SetMode(DWORD mode) { kvs::testing::kvtyp::objManager().setModeWord(mode); }

  IKvDocumentPtr m_top;
  DimAssocAttachHook m_previousHook = nullptr;
};

TEST_F(QueryObjectTest, SpaceRecordGivesItsDocument) {
  const kvsWorkID space = Linked(m_db->modelSpaceId());
  const QueriedObject found = Query(space);
  const IKvDocumentPtr expected = gKvDocManager.GetDocumentById(space);
  ASSERT_TRUE(expected);
  EXPECT_EQ(found.p, static_cast<IKvObject*>(expected.p));
  EXPECT_TRUE(IsClosed(m_db->modelSpaceId()));
}

TEST_F(QueryObjectTest, CustomObjectsGiveTheirPlatformObjectBroughtUpToDate) {
  // An erased custom entity: its platform object, marked as having lost its host object.
  MObjPtr<NotedEntity> entity(new NotedEntity);
  (new kvs::testing::TestShape)->attachTo(static_cast<IKvDbObject*>(entity.p));
  const AcDbObjectId entityId = kvs::testing::gate::AppendCarrier(m_db, entity.p);
  Erase(entityId);
  const kvsWorkID entityWorkId = Linked(entityId);
  entity->m_lStatus = 0;
  entity->m_nHostIdIndex = 7;
  entity->syncs.clear();

  QueriedObject found = Query(entityWorkId);
  EXPECT_EQ(found.p, static_cast<IKvObject*>(static_cast<CDbEntity*>(entity.p)));
  EXPECT_EQ(entity->m_lStatus, KVS_DB_HOST_GONE);
  EXPECT_EQ(entity->m_nHostIdIndex, -1);
  EXPECT_EQ(entity->syncs, std::vector<kvsWorkID>{entityWorkId});
  EXPECT_TRUE(IsClosed(entityId));
  found = nullptr;

  // A non-graphic object: its platform object; an erased one keeps its flags on this road.
  MObjPtr<NotedRecord> record(new NotedRecord);
  record->m_ID = NewWorkId();
  auto* carrier = new kvsDbNoGraphicObject(record.p);
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId recordId;
  EXPECT_EQ(named->setAt(u"QUERIED", carrier, recordId), Acad::eOk);
  named->close();
  carrier->close();
  Erase(recordId);
  record->m_lStatus = 0;
  record->m_nHostIdIndex = 3;
  record->syncs.clear();

  found = Query(record->m_ID);
  EXPECT_EQ(found.p, static_cast<IKvObject*>(record.p));
  EXPECT_EQ(record->m_lStatus, 0) << "no erased mark for a non-graphic object";
  EXPECT_EQ(record->m_nHostIdIndex, -1);
  EXPECT_EQ(record->syncs, std::vector<kvsWorkID>{record->m_ID});
  EXPECT_TRUE(IsClosed(recordId));
}

// In mode 4096 too, a module entity gives its platform object, even when its part's class id is a
// standard key (no standard carrier reads it as the host class of that key).
TEST_F(QueryObjectTest, ModuleEntitiesGiveTheirPlatformObjectWhenPropertiesAreRead) {
  BuildStdPropertyMaps();
  MObjPtr<NotedEntity> entity(new NotedEntity);
  auto* shape = new kvs::testing::TestShape;
  shape->attachTo(static_cast<IKvDbObject*>(entity.p));
  shape->classId = IID_IKvLine;
  const AcDbObjectId entityId = kvs::testing::gate::AppendCarrier(m_db, entity.p);
  const kvsWorkID id = Linked(entityId);
  entity->syncs.clear();
  SetMode(4096);
  const QueriedObject found = Query(id);
  SetMode(0);
  EXPECT_EQ(dynamic_cast<CKvStdPropertyCarrier*>(found.p), nullptr);
  EXPECT_EQ(found.p, static_cast<IKvObject*>(static_cast<CDbEntity*>(entity.p)));
  EXPECT_EQ(entity->syncs, std::vector<kvsWorkID>{id});
  EXPECT_TRUE(IsClosed(entityId));
}

// Plain host entities by the object manager's mode: a new platform entity bound to the entity, or
// nothing for entities a user does not work with (mode 4096's carriers are the next test's).
TEST_F(QueryObjectTest, PlainEntitiesByMode) {
  const AcDbObjectId block = AddBlock(u"Door");
  const struct Row {
    const char* name;
    std::function<AcDbObjectId()> add;
    DWORD mode;
    bool entity;  // a new platform entity, else no object
  } rows[] = {
      {"line", [&] { return Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))); }, 0, true},
      {"block reference", [&] { return Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), block)); }, 0, true},
      {"block reference, mode 4096",
       [&] { return Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), block)); },
       4096,
       true},
      {"block end", [&] { return Add<AcDbBlockEnd>(); }, 0, false},
      {"layer record", [&] { return AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls"); }, 0,
       false},
      {"layer record, mode 4096",
       [&] { return AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Doors"); },
       4096,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId hostId = row.add();
    const kvsWorkID id = Linked(hostId);
    SetMode(row.mode);
    kvs::testing::journal("kvtyp.objmgr").clear();
    const QueriedObject found = Query(id);
    SetMode(0);
    EXPECT_TRUE(IsClosed(hostId));
    if (!row.entity) {
      EXPECT_EQ(found.p, nullptr);
      EXPECT_TRUE(Creations().empty());
      continue;
    }
    ASSERT_NE(found.p, nullptr);
    EXPECT_EQ(Creations(), std::vector<std::string>{"CreateObject " + GuidText(CLSID_CKvDbEntityFactory) +
                                                    " 0 0x00000000"});
    auto* entity = dynamic_cast<NotedEntity*>(found.p);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(AcDbObjectId(entity->m_acadId), hostId);
    EXPECT_EQ(entity->m_ID, id);
    EXPECT_EQ(entity->m_nHostIdIndex, -1);
    EXPECT_EQ(entity->syncs, std::vector<kvsWorkID>{id});
    EXPECT_EQ(entity->m_lStatus & KVS_DB_HOST_GONE, 0);
    MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> asEntity(found.p);
    EXPECT_TRUE(asEntity);
  }
}

// Each host dimension kind gives the adapter of its class id, bound to it, its association container
// asked for without creation and its data read; the jogged radial dimension has no class.
// Mode 4096 (the platform reads properties): a plain entity gives a property carrier bound to it, the
// standard one when its class has rows, else the platform's carrier holding the General values.
TEST_F(QueryObjectTest, PropertyReadingModeGivesACarrierBoundToThePlainEntity) {
  BuildStdPropertyMaps();
  const AcDbObjectId lineId = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const kvsWorkID line = Linked(lineId);
  SetMode(4096);
  kvs::testing::journal("kvtyp.objmgr").clear();
  const QueriedObject standard = Query(line);
  SetMode(0);
  EXPECT_TRUE(IsClosed(lineId));
  EXPECT_TRUE(Creations().empty());
  auto* carrier = dynamic_cast<CKvStdPropertyCarrier*>(standard.p);
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(*carrier->getTypeID(), kStdPropertyKeyLine);
  EXPECT_EQ(carrier->getWorkID(), line);

  auto* table = new AcDbTable;
  ASSERT_EQ(table->setSize(1, 1), Acad::eOk);
  const AcDbObjectId tableId = Append(table);
  const kvsWorkID tableWork = Linked(tableId);
  AcDbEntity* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, tableId, AcDb::kForRead), Acad::eOk);
  const GUID key = CEntCvt::QueryObjectClassID(opened);
  opened->close();
  ASSERT_FALSE(HasStdProperties(key)) << "the sample needs a class without rows";
  SetMode(4096);
  kvs::testing::journal("kvtyp.objmgr").clear();
  const QueriedObject platform = Query(tableWork);
  SetMode(0);
  EXPECT_TRUE(IsClosed(tableId));
  ASSERT_NE(platform.p, nullptr);
  EXPECT_EQ(dynamic_cast<CKvStdPropertyCarrier*>(platform.p), nullptr);
  EXPECT_EQ(Creations(), std::vector<std::string>{"CreateObject " + GuidText(IID_IKvPropertyCarrier) + " 0 0x00000000"});
  EXPECT_EQ(*platform->getTypeID(), key);
  MComQIPtr<IKvPropertySource, &IID_IKvPropertySource> source(platform.p);
  ASSERT_TRUE(source);
  KvsArray<KvsStringW> names;
  EXPECT_EQ(source->getProperties(names, KVS_PROPERTY_GROUP_GENERAL), S_OK);
  ASSERT_EQ(names.GetSize(), 7);  // no thickness row for this class
  EXPECT_EQ(std::u16string(names[0].GetString()), u"Color");
}

TEST_F(QueryObjectTest, DimensionsGiveTheAdapterOfTheirKind) {
  const struct Row {
    const char* name;
    std::function<AcDbDimension*()> make;
    GUID created;
    GUID answered;  // the class id the object then answers (GUID_NULL: none given)
  } rows[] = {
      {"rotated", [] { return new AcDbRotatedDimension; }, CLSID_KvsRotatedDimension, GUID_NULL},
      {"offset", [] { return new KvOffsetDimension; }, IID_IKvOffsetDimension, GUID_NULL},
      {"aligned", [] { return new AcDbAlignedDimension; }, CLSID_KvsRotatedDimension, CLSID_KvsAlignedDimension},
      {"huge radius", [] { return new KvHugeRadius; }, CLSID_KvsHugeRadiusDimension, GUID_NULL},
      {"radial", [] { return new AcDbRadialDimension; }, CLSID_KvsRadialDimension, GUID_NULL},
      {"diametric", [] { return new AcDbDiametricDimension; }, CLSID_KvsDiametricDimension, GUID_NULL},
      {"own arc", [] { return new KvArcDimension; }, CLSID_KvsArcDimension, GUID_NULL},
      {"arc length", [] { return new AcDbArcDimension; }, CLSID_KvsArcDimension, GUID_NULL},
      {"two-line angular", [] { return new AcDb2LineAngularDimension; }, CLSID_KvsAngularDimension, GUID_NULL},
      {"three-point angular", [] { return new AcDb3PointAngularDimension; }, CLSID_KvsAngularDimension, GUID_NULL},
      {"ordinate", [] { return new AcDbOrdinateDimension; }, CLSID_KvsOrdinateDimension, GUID_NULL},
  };
  for (DWORD mode : {0u, 4096u}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + " mode " + std::to_string(mode));
      AcDbDimension* dimension = row.make();
      dimension->setDimscale(2.5);
      const AcDbObjectId hostId = Append(dimension);
      const kvsWorkID id = Linked(hostId);
      gQueryAttachCalls.clear();
      kvs::testing::journal("kvtyp.objmgr").clear();
      SetMode(mode);
      const QueriedObject found = Query(id);
      SetMode(0);
      EXPECT_TRUE(IsClosed(hostId));
      ASSERT_NE(found.p, nullptr);
      const std::vector<std::string> creations = Creations();
      ASSERT_FALSE(creations.empty());
      EXPECT_EQ(creations.front(), "CreateObject " + GuidText(row.created) + " 0 0x00000000");
      CLSID answered = GUID_NULL;
      EXPECT_EQ(KtGetObjectClassId(found.p, answered), row.answered != GUID_NULL);
      EXPECT_EQ(GuidText(answered), GuidText(row.answered));

      auto* adapter = dynamic_cast<KvDbDimension*>(found.p);
      ASSERT_NE(adapter, nullptr);
      EXPECT_EQ(AcDbObjectId(adapter->m_acadId), hostId);
      EXPECT_EQ(adapter->m_ID, id);
      EXPECT_EQ(adapter->m_ownerId, gIdsManager.getKvsIdByAcadId(m_db->modelSpaceId(), false));
      EXPECT_EQ(adapter->m_dimScale, 2.5) << "the host dimension read";
      ASSERT_EQ(gQueryAttachCalls.size(), 1u);
      EXPECT_EQ(gQueryAttachCalls[0].dimension, hostId);
      EXPECT_EQ(gQueryAttachCalls[0].adapter, found.p);
      EXPECT_EQ(gQueryAttachCalls[0].entry, u"KV_XOBJECT1");
      EXPECT_FALSE(gQueryAttachCalls[0].create);
    }
  }

  // The jogged radial dimension of the host is none of the kinds.
  const AcDbObjectId jogged = Append(new AcDbRadialDimensionLarge);
  kvs::testing::journal("kvtyp.context").clear();
  kvs::testing::journal("kvtyp.objmgr").clear();
  gQueryAttachCalls.clear();
  EXPECT_EQ(Query(Linked(jogged)).p, nullptr);
  EXPECT_EQ(kvs::testing::journal("kvtyp.context").lines(),
            std::vector<std::string>{"LogMessage Unknown dimension type AcDbRadialDimensionLarge."});
  EXPECT_TRUE(Creations().empty());
  EXPECT_TRUE(gQueryAttachCalls.empty());
  EXPECT_TRUE(IsClosed(jogged));
}

TEST_F(QueryObjectTest, IdsWithoutAnObject) {
  const AcDbObjectId line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const kvsWorkID id = Linked(line);
  const std::size_t before = MonitorLines().size();

  EXPECT_EQ(m_gate.QueryObject(id, NewWorkId()).p, nullptr) << "a second id";
  const std::vector<std::string> lines = MonitorLines();
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_EQ(lines.back(), "ERROR(80004001) 'LOGERR marco'");
  EXPECT_NE(m_monitor.records().back().file.find("IGate"), std::string::npos);

  EXPECT_EQ(Query(NewWorkId()).p, nullptr) << "an unknown id";
  kvs::testing::host::failOpen(line, Acad::eInvalidInput);
  EXPECT_EQ(Query(id).p, nullptr) << "a host object that does not open";
  EXPECT_EQ(MonitorLines().size(), before + 1) << "only the second id is logged";
}

}  // namespace KVS_UNITY_ID
}  // namespace
