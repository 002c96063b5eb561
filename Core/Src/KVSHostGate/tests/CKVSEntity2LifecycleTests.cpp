// The carried platform object through the host's erase, close and hand-over of its custom entity, and
// the transform of a carrier: status bits, host id, owner, work id, registration and the sink's notices.
#include "EventsCaller/CEventsCaller.h"
#include "IGate/GateFlags.h"
#include "KVSEntity/CBaseStdGeometry.h"
#include "KVSEntity/CKVSEntity2.h"
#include "KVSHostGate/KvGetEntityStyle.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "StartupTestSupport.h"

#include "CarrierTesting.h"

#include <CKvDbEntity.h>
#include <KVSGeometry.h>

#include "GateHostFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsHostBridge.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GuidText;

// The object manager's journal lines that start with one of the words.
std::vector<std::string> Notices(std::initializer_list<const char*> words) {
  std::vector<std::string> lines;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    for (const char* word : words)
      if (line.rfind(std::string(word) + " ", 0) == 0) lines.push_back(line);
  return lines;
}

kvs::testing::kvtyp::RecordingObjManager& Manager() {
  return *static_cast<kvs::testing::kvtyp::RecordingObjManager*>(gpKvObjManager);
}

// A sink that notes the notices the carrier sends it, with whether the watched host object was held
// open at the time.
class NotedShape : public kvs::testing::TestShape {
 public:
  struct Notice {
    std::string what;
    bool held = false;
  };
  std::vector<Notice> notices;
  std::vector<KvsParamList> params;
  std::vector<KvGeMatrix3d> transforms;
  AcDbObjectId watched;

  HRESULT onHostClosed(bool isNew) override {
    notices.push_back({isNew ? "closed new" : "closed", Held()});
    return S_OK;
  }
  HRESULT setParameters(KvsParamList& list, DWORD flags) override {
    notices.push_back({"parameters " + std::to_string(flags), Held()});
    params.push_back(list);
    return S_OK;
  }
  HRESULT transformBy(const KvGeMatrix3d& matrix) override {
    transforms.push_back(matrix);
    return S_OK;
  }

 private:
  bool Held() const { return !watched.isNull() && gHeldObjects.Contains(watched); }
};

// The gate's entity object that notes its updates: the display flag and whether its host object was
// held open at each.
class NotedEntity : public CKvDbEntity {
 public:
  struct Update {
    unsigned char display = 0;
    bool held = false;
  };
  std::vector<Update> updates;
  bool throwOnUpdate = false;  // each update throws after it is noted

  HRESULT update() override {
    updates.push_back({gCanRefreshDisplay, !m_acadId.isNull() && gHeldObjects.Contains(m_acadId)});
    if (throwOnUpdate) throw KvsThrowCode(E_FAIL);
    return CKvDbEntity::update();
  }
};

class CarrierLifecycleTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
  }
  void TearDown() override {
    gEventsCaller.m_pDestroyingDb = nullptr;
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A platform entity with a noting sink.
  static MObjPtr<NotedEntity> Platform() {
    MObjPtr<NotedEntity> entity(new NotedEntity);
    auto* shape = new NotedShape;
    shape->attachTo(static_cast<IKvDbObject*>(entity.p));
    return entity;
  }
  static NotedShape* Shape(IKvDbObject* object) { return dynamic_cast<NotedShape*>(object->m_pSink.p); }

  // A new kvsDbObject carrying the platform object, appended to model space and closed.
  AcDbObjectId AppendCarrier(IKvDbObject* platform) { return kvs::testing::gate::AppendCarrier(m_db, platform); }

  template <class T = AcDbObject, class F>
  static void With(const AcDbObjectId& id, AcDb::OpenMode mode, F&& use, bool openErased = false) {
    kvs::testing::gate::WithObject<T>(id, mode, use, openErased);
  }
};

// ---- Erase and unerase through the host's erase ----

TEST_F(CarrierLifecycleTest, EraseAndUneraseFollowTheStatusBits) {
  struct Row {
    const char* name;
    LONG before;
    bool erasing;
    Acad::ErrorStatus answer;  // what the host's erase answers
    LONG after;
    bool notice;    // the erase notice (OnErase) was sent
    bool register_; // the object was registered again
  };
  const Row rows[] = {
      {"erase", 0x1, true, Acad::eOk, 0x3, true, false},
      {"erase, host object gone", 0x4, true, Acad::eOk, 0x6, false, false},
      {"erase refused", 0x200, true, Acad::eNotApplicable, 0x200, false, false},
      {"unerase", 0x2 | 0x4 | 0x10 | 0x1, false, Acad::eOk, 0x1, false, true},
      {"unerase refused", 0x200 | 0x2, false, Acad::eNotApplicable, 0x200 | 0x2, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MObjPtr<NotedEntity> platform = Platform();
    const AcDbObjectId id = AppendCarrier(platform.p);
    if (!row.erasing) Erase(id);
    platform->m_ownerId = kvs::testing::gate::NewWorkId();
    platform->m_lStatus = row.before;
    kvs::testing::journal("kvtyp.objmgr").clear();
    kvs::testing::journal("kvxctl.object").clear();
    With(id, AcDb::kForWrite, [&](AcDbObject* object) { EXPECT_EQ(object->erase(row.erasing), row.answer); },
         !row.erasing);
    EXPECT_EQ(platform->m_lStatus & ~KVS_DB_BOUND_DIRTY, row.after);
    const std::vector<std::string> erased = kvs::testing::journal("kvxctl.object").lines();
    EXPECT_EQ(std::count(erased.begin(), erased.end(), "OnErase"), row.notice ? 1 : 0);
    // The close that follows forgets the owner too, unless the host object is gone (bit 0x4).
    if (row.before & 0x4) {
      EXPECT_TRUE(platform->m_ownerId.isNull()) << "the erase forgot it";
    }
    const bool erasedNow = row.erasing == (row.answer == Acad::eOk);
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::eOk);
    EXPECT_EQ(object->isErased(), erasedNow);
    object->close();
    const std::vector<std::string> registered = Notices({"RegisterObject"});
    EXPECT_EQ(std::count(registered.begin(), registered.end(), "RegisterObject " + GuidText(platform->m_ID)),
              row.register_ ? 1 : 0);
  }
}

// ---- Close ----

// The host object's close of a modified write open, as the rows arrange it.
TEST_F(CarrierLifecycleTest, CloseOfAChangedObjectRelinksEmptiesThePropertiesAndTellsTheSink) {
  MObjPtr<NotedEntity> platform = Platform();
  const AcDbObjectId id = AppendCarrier(platform.p);
  NotedShape* shape = Shape(platform.p);
  shape->watched = id;
  // The append's close: the new object is linked, registered and updated once, held open, while the
  // display is not refreshed; the sink hears of a new object.
  EXPECT_EQ(AcDbObjectId(platform->m_acadId), id);
  EXPECT_EQ(gIdsManager.getIdByKvsId(platform->m_ID), id);
  ASSERT_EQ(platform->updates.size(), 1u);
  EXPECT_EQ(platform->updates[0].display, 0);
  EXPECT_TRUE(platform->updates[0].held);
  EXPECT_EQ(gCanRefreshDisplay, 1);
  ASSERT_EQ(shape->notices.size(), 1u);
  EXPECT_EQ(shape->notices[0].what, "closed new");

  struct Row {
    const char* name;
    bool slot43;
    DWORD mode;
    bool emptied;
    bool notice;
  };
  const Row rows[] = {
      {"slot 43 false", false, 0, true, true},
      {"slot 43 true", true, 0, false, true},
      {"quiet mode", false, 0x10, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Manager().setSlot43(row.slot43);
    Manager().setModeWord(row.mode);
    platform->m_propCache.setIProperty(kGEP_Color, 5);
    platform->m_ownerId = kvs::testing::gate::NewWorkId();
    shape->notices.clear();
    platform->updates.clear();
    kvs::testing::journal("kvtyp.objmgr").clear();
    With<AcDbEntity>(id, AcDb::kForWrite, [](AcDbEntity* entity) { entity->setColorIndex(3); });
    EXPECT_EQ(platform->m_propCache.isEmpty(), row.emptied);
    EXPECT_TRUE(platform->m_ownerId.isNull()) << "resolved again on demand";
    EXPECT_TRUE(platform->updates.empty());
    EXPECT_TRUE(Notices({"RegisterObject", "OnIdChanged"}).empty()) << "the same work id";
    EXPECT_EQ(shape->notices.size(), row.notice ? 1u : 0u);
    if (row.notice && !shape->notices.empty()) {
      EXPECT_EQ(shape->notices[0].what, "closed");
      EXPECT_TRUE(shape->notices[0].held);
    }
  }
  Manager().setModeWord(0);

  // A close without a change touches neither the properties nor the sink.
  platform->m_propCache.setIProperty(kGEP_Color, 5);
  shape->notices.clear();
  With(id, AcDb::kForWrite, [](AcDbObject*) {});
  EXPECT_FALSE(platform->m_propCache.isEmpty());
  EXPECT_TRUE(shape->notices.empty());
}

// An update that throws in the close of a new object leaves the display flag as the close found it.
TEST_F(CarrierLifecycleTest, AThrowingUpdateInTheCloseLeavesTheDisplayFlagAsItWas) {
  for (const unsigned char before : {1, 0}) {
    SCOPED_TRACE(static_cast<int>(before));
    MObjPtr<NotedEntity> platform = Platform();
    platform->throwOnUpdate = true;
    auto* carrier = new kvsDbObject;
    carrier->setDbObject(platform.p);
    AcDbObjectId id;
    With(m_db->modelSpaceId(), AcDb::kForWrite, [&](AcDbObject* space) {
      ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, carrier), Acad::eOk);
    });
    gCanRefreshDisplay = before;
    EXPECT_THROW(static_cast<CKVSEntity2*>(carrier)->close(carrier, false), KvsThrowCode);
    EXPECT_EQ(platform->updates.size(), 1u);
    EXPECT_EQ(gCanRefreshDisplay, before);
    gCanRefreshDisplay = 1;
    platform->throwOnUpdate = false;
    carrier->close();
  }
}

// Closes that leave the platform object as it is, and a close that moves it to another host id.
TEST_F(CarrierLifecycleTest, CloseKeepsOrMovesTheHostId) {
  MObjPtr<NotedEntity> platform = Platform();
  const AcDbObjectId id = AppendCarrier(platform.p);
  const kvsWorkID workId = platform->m_ID;
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId source;
  ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(source, line), Acad::eOk);
  space->close();
  line->close();
  auto touch = [&] { With<AcDbEntity>(id, AcDb::kForWrite, [](AcDbEntity* e) { e->setColorIndex(4); }); };

  // The database being destroyed: nothing changes.
  platform->m_acadId = source;
  gEventsCaller.m_pDestroyingDb = m_db;
  kvs::testing::journal("kvtyp.objmgr").clear();
  touch();
  gEventsCaller.m_pDestroyingDb = nullptr;
  EXPECT_EQ(AcDbObjectId(platform->m_acadId), source);
  EXPECT_TRUE(Notices({"RegisterObject", "OnIdChanged"}).empty());

  // An erased copy whose platform object names its source (both ids under one work id): nothing, at
  // the erase's close and at a later one.
  gIdsManager.PurgeDatabase(m_db);
  const kvsWorkID shared = kvs::testing::gate::NewWorkId();
  ASSERT_TRUE(gIdsManager.Link(shared, source));
  ASSERT_TRUE(gIdsManager.AddLink(shared, id));
  Erase(id);
  kvs::testing::journal("kvtyp.objmgr").clear();
  With<AcDbEntity>(id, AcDb::kForWrite, [](AcDbEntity* e) { e->setColorIndex(5); }, true);
  EXPECT_EQ(AcDbObjectId(platform->m_acadId), source);
  EXPECT_TRUE(Notices({"RegisterObject", "OnIdChanged"}).empty());
  With(id, AcDb::kForWrite, [](AcDbObject* object) { EXPECT_EQ(object->erase(false), Acad::eOk); }, true);
  gIdsManager.PurgeDatabase(m_db);

  // A live object whose platform object named another host id: both ids' work ids are told, the work
  // id is linked to this object and the object registered again.
  const kvsWorkID thisWorkId = gIdsManager.getKvsIdByAcadId(id, true);
  const kvsWorkID otherWorkId = gIdsManager.getKvsIdByAcadId(source, true);
  platform->m_acadId = source;
  platform->m_ID = workId;
  kvs::testing::journal("kvtyp.objmgr").clear();
  touch();
  EXPECT_EQ(AcDbObjectId(platform->m_acadId), id);
  EXPECT_EQ(platform->m_ID, thisWorkId) << "the host id's work id";
  EXPECT_EQ(Notices({"OnIdChanged", "RegisterObject"}),
            (std::vector<std::string>{"OnIdChanged " + GuidText(otherWorkId), "OnIdChanged " + GuidText(thisWorkId),
                                      "RegisterObject " + GuidText(thisWorkId)}));
  EXPECT_TRUE(platform->updates.size() == 1u) << "only the append's close updated it";
}

// A host entity class that passes the sync flag at its close, over a standard geometry sink.
class SyncedLine : public AcDbLine, public CKVSEntity2 {
 public:
  KVS_ENTITY2_HOST_ANSWERS(AcDbLine)
  SyncedLine() : AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)) {}

 protected:
  Acad::ErrorStatus subClose() override {
    if (const Acad::ErrorStatus status = AcDbLine::subClose(); status != Acad::eOk) return status;
    CKVSEntity2::close(this, true);
    return Acad::eOk;
  }
};

// The standard geometry sink, noting whether the host object is held open when its covering updates.
class NotedStdGeometry : public kvs::gate::CBaseStdGeometry {
 public:
  AcDbObjectId watched;
  std::vector<bool> coveringUpdates;
  HRESULT updateCovering() override {
    coveringUpdates.push_back(gHeldObjects.Contains(watched));
    return kvs::gate::CBaseStdGeometry::updateCovering();
  }
};

TEST_F(CarrierLifecycleTest, SyncOfAStandardGeometrySinkTakesTheHostStyle) {
  MObjPtr<CKvDbEntity> platform(new CKvDbEntity);
  auto* geometry = new NotedStdGeometry;
  geometry->attachTo(static_cast<IKvDbObject*>(platform.p));
  auto* line = new SyncedLine;
  line->setDbObject(platform.p);
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, line), Acad::eOk);
  space->close();
  geometry->watched = id;
  KvsEntityGeometry hostStyle;
  ASSERT_EQ(KvGetEntityStyle(hostStyle, line), S_OK);
  geometry->item() = hostStyle;
  line->close();

  // The host colour changes: the item takes it, the object is marked and the manager told, the
  // covering becomes the item and is updated with the host object held.
  platform->m_lStatus = 0;
  geometry->coveringUpdates.clear();
  kvs::testing::journal("kvtyp.objmgr").clear();
  With<AcDbEntity>(id, AcDb::kForWrite, [](AcDbEntity* entity) { entity->setColorIndex(1); });
  AcDbEntity* reopened = nullptr;
  ASSERT_EQ(acdbOpenObject(reopened, id, AcDb::kForRead), Acad::eOk);
  KvsEntityGeometry red;
  ASSERT_EQ(KvGetEntityStyle(red, reopened), S_OK);
  reopened->close();
  EXPECT_NE(red.color(), hostStyle.color());
  EXPECT_EQ(geometry->item().color(), red.color());
  EXPECT_NE(platform->m_lStatus & KVS_DB_CHANGED, 0);
  EXPECT_EQ(Notices({"OnObjectChanged"}), (std::vector<std::string>{"OnObjectChanged " + GuidText(platform->m_ID) + " 0"}));
  ASSERT_EQ(geometry->covering().GetSize(), 1);
  EXPECT_TRUE(geometry->covering()[0] == geometry->item());
  EXPECT_EQ(geometry->coveringUpdates, std::vector<bool>{true});

  // The same style again: nothing to hand back.
  platform->m_lStatus = 0;
  geometry->coveringUpdates.clear();
  kvs::testing::journal("kvtyp.objmgr").clear();
  With<AcDbEntity>(id, AcDb::kForWrite, [](AcDbEntity* entity) { entity->setColorIndex(1); });
  EXPECT_EQ(platform->m_lStatus & KVS_DB_CHANGED, 0);
  EXPECT_TRUE(Notices({"OnObjectChanged"}).empty());
  EXPECT_TRUE(geometry->coveringUpdates.empty());
}

// ---- Hand-over through the host's handOverTo ----

TEST_F(CarrierLifecycleTest, HandOverPassesTheIdentityToTheSuccessor) {
  struct Row {
    const char* name;
    DWORD mode;
    bool passed;
  };
  for (const Row& row : {Row{"normal", 0, true}, Row{"quiet mode", 0x10, false}}) {
    SCOPED_TRACE(row.name);
    Manager().setModeWord(row.mode);
    MObjPtr<NotedEntity> platform = Platform();
    const AcDbObjectId id = AppendCarrier(platform.p);
    const kvsWorkID workId = platform->m_ID;
    Shape(platform.p)->watched = id;
    ASSERT_EQ(platform->checkGUID(), S_OK);
    platform->m_pExtra = new KvDbObjectExtra;
    platform->m_pExtra->id = kvs::testing::gate::NewWorkId().guid;
    platform->m_pExtra->value = 77;
    MObjPtr<NotedEntity> next = Platform();
    auto* successor = new kvsDbObject;
    successor->setDbObject(next.p);
    Shape(platform.p)->notices.clear();
    kvs::testing::journal("kvtyp.objmgr").clear();

    AcDbObject* old = nullptr;
    ASSERT_EQ(acdbOpenObject(old, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(old->handOverTo(successor), Acad::eObjectToBeDeleted);
    delete old;
    EXPECT_EQ(Notices({"OnObjectChanged", "OnIdChanged"}),
              (std::vector<std::string>{"OnObjectChanged " + GuidText(workId) + " 0", "OnIdChanged " + GuidText(workId)}));
    EXPECT_NE(platform->m_ID, workId) << "the old object answers to a new work id";
    EXPECT_EQ(std::memcmp(&next->m_guid, &platform->m_guid, sizeof(GUID)) == 0, row.passed);
    EXPECT_EQ(next->m_pExtra != nullptr, row.passed);
    if (row.passed && next->m_pExtra) {
      EXPECT_EQ(std::memcmp(&next->m_pExtra->id, &platform->m_pExtra->id, sizeof(GUID)), 0);
      EXPECT_EQ(next->m_pExtra->value, 77);
    }
    EXPECT_EQ((next->m_lStatus & KVS_DB_CHANGED) != 0, row.passed);
    const NotedShape* shape = Shape(platform.p);
    ASSERT_EQ(shape->notices.size(), row.passed ? 1u : 0u);
    if (row.passed) {
      EXPECT_EQ(shape->notices[0].what, "parameters " + std::to_string(0x40000));
      EXPECT_TRUE(shape->notices[0].held);
      ASSERT_EQ(shape->params[0].m_params.GetSize(), 1);
      const KvsParam& param = shape->params[0].m_params[0];
      EXPECT_TRUE(param.m_name == KvsStringW(u"newobject"));
      EXPECT_EQ(param.m_type, KvsParam::kReal);
      const IKvEntity* sink = next->m_pSink.p;
      EXPECT_EQ(std::memcmp(&param.m_real, &sink, sizeof(double)), 0) << "the address's own 8 bytes";
    }
    // The successor is in the old object's place: its close takes over the work id.
    EXPECT_EQ(successor->objectId(), id);
    successor->close();
    EXPECT_EQ(AcDbObjectId(next->m_acadId), id);
    EXPECT_EQ(next->m_ID, workId);
    Manager().setModeWord(0);
  }
}

// A carrier without a platform object hands over, erases and closes as its host class alone.
TEST_F(CarrierLifecycleTest, WithoutPlatformObjectNothingHappens) {
  const AcDbObjectId id = AppendCarrier(nullptr);
  kvs::testing::journal("kvtyp.objmgr").clear();
  Erase(id);
  With(id, AcDb::kForWrite, [](AcDbObject* object) { EXPECT_EQ(object->erase(false), Acad::eOk); }, true);
  auto* successor = new kvsDbObject;
  AcDbObject* old = nullptr;
  ASSERT_EQ(acdbOpenObject(old, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(old->handOverTo(successor), Acad::eObjectToBeDeleted);
  delete old;
  successor->close();
  kvsDbObject loose;
  EXPECT_EQ(loose.CKVSEntity2::transformBy(AcGeMatrix3d::kIdentity), Acad::eOk);
  EXPECT_TRUE(kvs::testing::journal("kvtyp.objmgr").lines().empty());
}

// ---- Transform ----

TEST_F(CarrierLifecycleTest, TransformMarksTheObjectAndTransformsTheSink) {
  MObjPtr<NotedEntity> platform = Platform();
  auto* carrier = new SyncedLine;
  carrier->setDbObject(platform.p);
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, carrier), Acad::eOk);
  space->close();
  carrier->close();
  platform->m_lStatus = 0;
  AcGeMatrix3d move;
  move.setToTranslation(AcGeVector3d(2, 3, 0));
  kvs::testing::journal("host.undo").clear();
  With<SyncedLine>(id, AcDb::kForWrite, [&](SyncedLine* line) {
    EXPECT_EQ(line->CKVSEntity2::transformBy(move), Acad::eOk);
  });
  EXPECT_NE(platform->m_lStatus & 0x2, 0);
  const NotedShape* shape = Shape(platform.p);
  ASSERT_EQ(shape->transforms.size(), 1u);
  EXPECT_EQ(kv2ac(shape->transforms[0]), move);
  const std::vector<std::string> undo = kvs::testing::journal("host.undo").lines();
  ASSERT_FALSE(undo.empty());
  EXPECT_NE(undo[0].find(" modified=1"), std::string::npos) << undo[0];
}

}  // namespace KVS_UNITY_ID
}  // namespace
