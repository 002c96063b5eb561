// kvsDbObject as the host sees it: its reported class, its queries with and without a platform object,
// erase's write check, partial undo, and its notifications as a persistent reactor of other host objects.
#include "EventsCaller/CEventsCaller.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "StartupTestSupport.h"

#include <CKvDbEntity.h>

#include "GateHostFixture.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbField.h>
#include <Host/AcDbText.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/UndoTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GuidText;

using kvs::testing::host::idName;

// Runs kvsDbObject against the test host, with the platform object it carries built around a
// TestShape. Objects go into model space and are closed at once; a test keeps the id and reopens
// the object through With, so no open pointer outlives its step. Many results are read from text
// journals, which a test clears just before the step it measures. The saving list and the id map
// are globals, so TearDown empties them for the next test.
class KvsDbObjectEntityTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
  }
  void TearDown() override {
    // Both steps come before the base's TearDown because they concern m_db: the list may still
    // name this database after a failed test, and the id map is purged by database.
    gEventsCaller.m_savingDbs.RemoveAll();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A platform entity whose entity part (a TestShape) holds the item.
  static MObjPtr<CKvDbEntity> PlatformEntity(const KvsEntityGeometry& item) {
    MObjPtr<CKvDbEntity> entity(new CKvDbEntity);
    IKvObject* sink = nullptr;
    EXPECT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(entity.p), &sink), S_OK);
    // The item goes straight into the part's covering list, the geometry from which the tests
    // expect extents and snap points.
    kvs::testing::testShapeOf(static_cast<IKvDbObject*>(entity.p))->covering().Add(item);
    return entity;
  }
  static KvsEntityGeometry Line(const KvGePoint3d& from, const KvGePoint3d& to) {
    return KvsEntityGeometry(KvGeLineSeg3d(from, to));
  }

  // The entity appended to model space, closed.
  AcDbObjectId Append(AcDbEntity* entity) {
    AcDbBlockTableRecord* space = nullptr;
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    space = AcDbBlockTableRecord::cast(object);
    AcDbObjectId id;
    // After a successful append the database owns the entity, so it is closed and not deleted.
    // Callers must use the returned id from here on, not the pointer they passed in.
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    space->close();
    return id;
  }
  // A new kvsDbObject carrying the platform object (none for null), appended to model space, closed.
  AcDbObjectId AppendCarrier(IKvDbObject* platform) {
    // A bare new is right here, since ownership passes to the database in Append. The platform
    // object is set first, so the carrier already has it when it enters the database.
    auto* carrier = new kvsDbObject;
    carrier->setDbObject(platform);
    return Append(carrier);
  }

  // Opens the object, runs use on it and closes it. A failed open returns from With alone: use is
  // skipped and the calling test goes on. An ASSERT that fails inside use leaves just the lambda,
  // so the close still happens; use must not close the object itself.
  template <class T = AcDbObject, class F>
  static void With(const AcDbObjectId& id, AcDb::OpenMode mode, F&& use) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, mode), Acad::eOk);
    // Unchecked cast: the caller must name a T that the object behind the id really is.
    use(static_cast<T*>(object));
    object->close();
  }
};

TEST_F(KvsDbObjectEntityTest, ReportedClassFollowsTheRegistrationAndThePerInstanceClass) {
  // Both steps are needed to reach a state with no class: one drops the remembered class pointers,
  // the other removes the class itself. Forgetting alone would let desc() find it again, as the
  // check after the registration shows.
  ForgetModuleClasses();
  DeleteModuleClass(ModuleClass::kvsDbObject);
  EXPECT_EQ(kvsDbObject::desc(), nullptr);
  // Made while no class exists and kept through the registration, so the same instance answers
  // null first and the new class later: isA() is worked out at the call, not fixed at
  // construction.
  kvsDbObject loose;
  EXPECT_EQ(loose.isA(), nullptr);
  EXPECT_EQ(kvsDbObject::cast(&loose), nullptr) << "no class yet";

  AcRxClass* made = RegisterModuleClass(ModuleClass::kvsDbObject);
  ASSERT_NE(made, nullptr);
  // Forgets the pointer that the registration has just stored, so desc() has to find the class by
  // another way than the remembered one.
  ForgetModuleClasses();
  EXPECT_EQ(kvsDbObject::desc(), made) << "found again in the class dictionary";
  EXPECT_EQ(loose.isA(), made);
  AcRxClass* bound = newAcRxClass(u"KvTestBoundClass", u"kvsDbObject");
  // Links the new class to its parent, named above by string. The cast below needs that link,
  // because loose then reports KvTestBoundClass and passes as a kvsDbObject through its parent.
  acrxBuildClassHierarchy();
  loose.setInstanceClass(bound);
  EXPECT_EQ(loose.isA(), bound);
  EXPECT_EQ(kvsDbObject::cast(&loose), &loose);
  AcDbLine line;
  EXPECT_EQ(kvsDbObject::cast(&line), nullptr);
  EXPECT_EQ(kvsDbObject::cast(nullptr), nullptr);
  EXPECT_FALSE(loose.isPlanar());

  int context = 0;
  auto converter = [](AcDbDwgFiler*, GUID*, IKvsStream*, double*, LegacyReadRecord*, AcDbObjectIdArray*) -> HRESULT {
    return S_OK;
  };
  kvsDbObject legacy(converter, &context);
  // A lambda without captures converts to a plain function pointer, so the stored pointer can be
  // compared with the same conversion made here. The context is compared by address alone.
  EXPECT_EQ(legacy.converter(), static_cast<KvsHostFilingCallback>(converter));
  EXPECT_EQ(legacy.converterContext(), &context);
  EXPECT_TRUE(legacy.hostFieldsFirst());
  EXPECT_FALSE(legacy.inPartialUndo());
  EXPECT_EQ(legacy.dbObject(), nullptr);
  EXPECT_EQ(legacy.instanceClass(), nullptr);
}

TEST_F(KvsDbObjectEntityTest, WithoutPlatformObjectNothingIsDrawnNoExtentsNoSnaps) {
  const AcDbObjectId id = AppendCarrier(nullptr);
  kvs::testing::host::GiRecorder recorder;
  EXPECT_EQ(kvs::testing::host::regen(id, recorder), Acad::eOk);
  EXPECT_TRUE(recorder.primitives().empty());
  With<kvsDbObject>(id, AcDb::kForRead, [](kvsDbObject* carrier) {
    AcDbExtents extents;
    // Having nothing to show is answered in three ways, and callers must tell them apart: extents
    // fail with eInvalidExtents, snap points succeed and add none, explode answers eNotApplicable.
    EXPECT_EQ(carrier->getGeomExtents(extents), Acad::eInvalidExtents);
    AcGePoint3dArray snaps;
    AcGeIntArray geomIds;
    EXPECT_EQ(carrier->getOsnapPoints(AcDb::kOsModeEnd, 0, AcGePoint3d(), AcGePoint3d(), AcGeMatrix3d(), snaps, geomIds),
              Acad::eOk);
    EXPECT_EQ(snaps.length(), 0);
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(carrier->explode(pieces), Acad::eNotApplicable);
    EXPECT_EQ(pieces.length(), 0);
  });
}

// The platform entity's box, flattened onto the XY plane; a platform object without a box has none.
TEST_F(KvsDbObjectEntityTest, ExtentsAreTheFlattenedBoundBlock) {
  // The entity base's box of its entity part's list.
  MObjPtr<kvs::testing::SampleDbEntity> platform(new kvs::testing::SampleDbEntity);
  IKvObject* sink = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(platform.p), &sink), S_OK);
  // The line's box runs from (1, 2, 5) to (3, 4, 7). With z dropped, the carrier must report (1,
  // 2, 0) to (3, 4, 0).
  kvs::testing::testShapeOf(static_cast<IKvDbObject*>(platform.p))->covering().Add(Line({1, 2, 5}, {3, 4, 7}));
  const AcDbObjectId id = AppendCarrier(platform.p);
  With<kvsDbObject>(id, AcDb::kForRead, [](kvsDbObject* carrier) {
    AcDbExtents extents;
    ASSERT_EQ(carrier->getGeomExtents(extents), Acad::eOk);
    EXPECT_EQ(extents.minPoint(), AcGePoint3d(1, 2, 0));
    EXPECT_EQ(extents.maxPoint(), AcGePoint3d(3, 4, 0));
  });

  // An entity part with an empty list gives no box: no extents rather than a box at the origin.
  kvs::testing::testShapeOf(static_cast<IKvDbObject*>(platform.p))->covering().RemoveAll();
  // The list was emptied directly, without going through the entity, so the test sets the dirty
  // bit itself; the next query must not rest on the box worked out for the first one.
  platform->m_lStatus |= KVS_DB_BOUND_DIRTY;
  With<kvsDbObject>(id, AcDb::kForRead, [](kvsDbObject* carrier) {
    AcDbExtents extents;
    EXPECT_EQ(carrier->getGeomExtents(extents), Acad::eInvalidExtents);
  });
}

TEST_F(KvsDbObjectEntityTest, SnapPointsAreConvertedAndAppended) {
  MObjPtr<CKvDbEntity> platform = PlatformEntity(Line({1, 2, 3}, {4, 5, 6}));
  const AcDbObjectId id = AppendCarrier(platform.p);
  With<kvsDbObject>(id, AcDb::kForRead, [](kvsDbObject* carrier) {
    AcGePoint3dArray snaps;
    // A point already in the array shows that the call appends instead of replacing: one old point
    // and the line's two ends make the three expected below.
    snaps.append(AcGePoint3d(9, 9, 9));
    AcGeIntArray geomIds;
    EXPECT_EQ(carrier->getOsnapPoints(AcDb::kOsModeEnd, 7, AcGePoint3d(1, 1, 1), AcGePoint3d(), AcGeMatrix3d(), snaps,
                                      geomIds),
              Acad::eOk);
    ASSERT_EQ(snaps.length(), 3);
    EXPECT_EQ(snaps[0], AcGePoint3d(9, 9, 9));
    EXPECT_EQ(snaps[1], AcGePoint3d(1, 2, 3));
    EXPECT_EQ(snaps[2], AcGePoint3d(4, 5, 6));
    // No geometry ids come with the points, so the two arrays cannot be paired by index.
    EXPECT_EQ(geomIds.length(), 0);
  });
}

// Erase asserts write access before the host's part; unerase needs none. (What the mix-in does with
// the platform object: CKVSEntity2LifecycleTests.cpp.)
TEST_F(KvsDbObjectEntityTest, EraseAssertsWriteAccessUneraseDoesNot) {
  MObjPtr<CKvDbEntity> platform = PlatformEntity(Line({0, 0, 0}, {1, 0, 0}));
  const AcDbObjectId id = AppendCarrier(platform.p);
  const std::string name = idName(id);
  // Drops what appending the carrier wrote, so that the first lines below belong to the erase.
  kvs::testing::journal("host.undo").clear();
  With(id, AcDb::kForWrite, [](AcDbObject* object) { EXPECT_EQ(object->erase(true), Acad::eOk); });
  std::vector<std::string> undo = kvs::testing::journal("host.undo").lines();
  ASSERT_GE(undo.size(), 2u);
  // rfind with position 0 is a prefix test; the modify line goes on after the name. Its place
  // before the erase line shows that write access was asserted first.
  EXPECT_EQ(undo[0].rfind("modify " + name + " ", 0), 0u) << undo[0];
  EXPECT_EQ(undo[1], "erase " + name);
  kvs::testing::journal("host.undo").clear();
  AcDbObject* erased = nullptr;
  // The last argument lets an erased object be opened. With does not pass it, hence the open and
  // close by hand.
  ASSERT_EQ(acdbOpenObject(erased, id, AcDb::kForWrite, true), Acad::eOk);
  EXPECT_EQ(erased->erase(false), Acad::eOk);
  erased->close();
  // With the journal cleared just before, unerase as the very first line means that no modify line
  // came ahead of it.
  EXPECT_EQ(kvs::testing::journal("host.undo").lines().front(), "unerase " + name) << "no write check to unerase";

  // The object is unerased by now, so the ordinary open works again.
  With<kvsDbObject>(id, AcDb::kForWrite,
                    [](kvsDbObject* carrier) { EXPECT_EQ(carrier->subHandOverTo(nullptr), Acad::eInvalidInput); });
}

TEST_F(KvsDbObjectEntityTest, PartialUndoAlwaysAnswersOkWithTheFlagCleared) {
  const AcDbObjectId id = AppendCarrier(nullptr);
  kvs::testing::journal("host.undo").clear();
  With<kvsDbObject>(id, AcDb::kForWrite, [](kvsDbObject* carrier) {
    EXPECT_EQ(carrier->applyPartialUndo(nullptr, kvsDbObject::desc()), Acad::eOk);
    // Arms a single throw, which the next call meets. Even then the caller gets eOk, and the flag
    // must be down afterwards, or the object would go on believing that an undo is running.
    kvs::testing::host::throwInPartialUndoOnce();
    EXPECT_EQ(carrier->applyPartialUndo(nullptr, kvsDbObject::desc()), Acad::eOk);
    EXPECT_FALSE(carrier->inPartialUndo());
  });
  // One line for each call, the throwing one included; the journal was cleared after the carrier
  // was appended.
  EXPECT_EQ(kvs::testing::journal("host.undo").lines().size(), 2u) << "the base ran both times";
}

// ---- Notifications as a persistent reactor ----

// An object manager that forwards to the recording one and notes, at each dependency notice, whether
// the notice's host object is held open.
class HeldCheckingManager final : public IKvObjManager {
 public:
  // Keeps a reference, not a copy, so the wrapped manager must outlive this one.
  explicit HeldCheckingManager(IKvObjManager& inner) : m_inner(inner) {}
  std::vector<bool> held;
  AcDbObjectId watched;

  HRESULT OnDependency(const kvsWorkID& object, const kvsWorkID& other, std::int32_t kind) override {
    // Asked before forwarding, while the notice is being delivered, since the object may be
    // released once the notice is over. The question is about watched, whichever object the notice
    // names, and each notice adds one entry in order of arrival.
    held.push_back(gHeldObjects.Contains(watched));
    return m_inner.OnDependency(object, other, kind);
  }
  // From here on the calls are passed through unchanged, so code under test meets the recording
  // manager's behaviour and its journal stays complete.
  HRESULT RegisterFactory(REFCLSID c, KvObjectFactory f, const WCHAR* n, std::int32_t i, std::int32_t a,
                          std::int32_t b) override {
    return m_inner.RegisterFactory(c, f, n, i, a, b);
  }
  HRESULT UnregisterFactory(REFCLSID c) override { return m_inner.UnregisterFactory(c); }
  HRESULT CreateObject(REFCLSID c, IKvObject** o, DWORD f) override { return m_inner.CreateObject(c, o, f); }
  HRESULT RegisterObject(IKvObject* o) override { return m_inner.RegisterObject(o); }
  HRESULT UnregisterObject(const kvsWorkID& id) override { return m_inner.UnregisterObject(id); }
  HRESULT GetObjectByID(const kvsWorkID& id, IKvObject** o) override { return m_inner.GetObjectByID(id, o); }
  HRESULT AddObject(IKvObject* o) override { return m_inner.AddObject(o); }
  HRESULT RemoveObject(const kvsWorkID& id) override { return m_inner.RemoveObject(id); }
  HRESULT SelectObjects(KvsArray<kvsWorkID>& ids, std::int32_t m, const WCHAR* p, KvGePoint3d* pt = nullptr,
                        KvsEntityGeometry* g = nullptr) override {
    return m_inner.SelectObjects(ids, m, p, pt, g);
  }
  HRESULT OnIdChanged(const kvsWorkID& id) override { return m_inner.OnIdChanged(id); }
  HRESULT OnObjectChanged(const kvsWorkID& id, DWORD f) override { return m_inner.OnObjectChanged(id, f); }
  HRESULT OnObjectAppended(const kvsWorkID& id, std::int32_t c) override { return m_inner.OnObjectAppended(id, c); }
  HRESULT OnObjectErased(const kvsWorkID& id, std::int32_t c) override { return m_inner.OnObjectErased(id, c); }
  HRESULT OnIdsHandedOver(const KvsArray<kvsWorkID>& ids) override { return m_inner.OnIdsHandedOver(ids); }
  HRESULT OnNewClassId(REFCLSID c) override { return m_inner.OnNewClassId(c); }
  HRESULT Flush() override { return m_inner.Flush(); }
  HRESULT OnGripTrigger() override { return m_inner.OnGripTrigger(); }
  HRESULT GetObjectsOfClass(const WCHAR* n, REFIID i, KvsArray<IKvObject*>& o) override {
    return m_inner.GetObjectsOfClass(n, i, o);
  }
  bool IsKnownObject(const kvsWorkID& id) override { return m_inner.IsKnownObject(id); }
  bool _slot73() override { return m_inner._slot73(); }
  DWORD GetMode(std::int32_t k, std::int32_t a, std::int32_t b) override { return m_inner.GetMode(k, a, b); }
  DWORD GetState() override { return m_inner.GetState(); }
  DWORD SetMode(DWORD m) override { return m_inner.SetMode(m); }
  LONG GetRefreshStamp() override { return m_inner.GetRefreshStamp(); }
  bool _slot43() override { return m_inner._slot43(); }
  bool IsRefreshSuspended() override { return m_inner.IsRefreshSuspended(); }
  HRESULT BeginBatch(void* d) override { return m_inner.BeginBatch(d); }
  HRESULT EndBatch() override { return m_inner.EndBatch(); }
  HRESULT BeginLoad() override { return m_inner.BeginLoad(); }
  HRESULT EndLoad() override { return m_inner.EndLoad(); }

 private:
  IKvObjManager& m_inner;
};

// Adds one carrier that listens to other host objects. A test makes it a reactor with Watch,
// changes the watched object, and compares the journal's dependency lines with those Notice
// builds.
class KvsDbObjectReactorTest : public KvsDbObjectEntityTest {
 protected:
  void SetUp() override {
    KvsDbObjectEntityTest::SetUp();
    // The fixture keeps its own reference because the tests read the platform object's id and
    // change its status bits after the carrier has been closed.
    m_platform = PlatformEntity(Line({0, 0, 0}, {1, 0, 0}));
    m_carrier = AppendCarrier(m_platform.p);
  }
  void TearDown() override {
    // Put back here as well as in the test that replaces it: an ASSERT that fails there returns
    // early, and the global would be left pointing at a destroyed local manager.
    gpKvObjManager = m_previous;
    m_platform = nullptr;
    KvsDbObjectEntityTest::TearDown();
  }
  // The carrier made a persistent reactor of the object.
  void Watch(const AcDbObjectId& id) {
    // A persistent reactor is recorded by object id, so the carrier must already be in the
    // database but need not be open.
    With(id, AcDb::kForWrite, [&](AcDbObject* object) { EXPECT_EQ(object->addPersistentReactor(m_carrier), Acad::eOk); });
  }
  static void Touch(const AcDbObjectId& id) {
    // Asserting write access counts as a modification although no data changes. With then closes
    // the object, and the notice is expected in the journal once Touch returns.
    With(id, AcDb::kForWrite, [](AcDbObject* object) { object->assertWriteEnabled(); });
  }
  std::vector<std::string> Notices() {
    // Keeps the dependency lines in journal order and leaves out the manager's other calls, so
    // tests can compare whole lists.
    std::vector<std::string> lines;
    for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
      if (line.rfind("OnDependency", 0) == 0) lines.push_back(line);
    return lines;
  }
  std::string Notice(const AcDbObjectId& watched, int kind) {
    // The first id is the carrier's platform object, the one that depends; the second is the
    // watched object's. The kind is 1 for a modification and 2 for an erase.
    return "OnDependency " + GuidText(m_platform->m_ID) + " " + GuidText(gIdsManager.getKvsIdByAcadId(watched, true)) +
           " " + std::to_string(kind);
  }

  MObjPtr<CKvDbEntity> m_platform;
  AcDbObjectId m_carrier;
  // Initialised when the fixture is constructed, before SetUp runs, so it holds the manager
  // installed at that moment.
  IKvObjManager* const m_previous = gpKvObjManager;
};

// What each watched object's change names: the object itself, an attribute's block reference, a
// field's carrier.
TEST_F(KvsDbObjectReactorTest, ModifiedNamesTheObjectThatStandsForTheChange) {
  const AcDbObjectId line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  auto* reference = new AcDbBlockReference;
  const AcDbObjectId referenceId = Append(reference);
  AcDbObjectId attribute;
  With<AcDbBlockReference>(referenceId, AcDb::kForWrite, [&](AcDbBlockReference* owner) {
    auto* made = new AcDbAttribute;
    EXPECT_EQ(owner->appendAttribute(attribute, made), Acad::eOk);
    made->close();
  });
  const AcDbObjectId text = Append(new AcDbText);
  AcDbObjectId field;
  With(text, AcDb::kForWrite, [&](AcDbObject* carrier) {
    auto* made = new AcDbField;
    EXPECT_EQ(carrier->setField(u"TextString", made, field), Acad::eOk);
    made->close();
  });
  struct Row {
    const char* name;
    AcDbObjectId changed;
    AcDbObjectId named;
  };
  // The second column is touched, the third must be named in the notice. Touching the attribute,
  // for example, has to name the block reference that owns it.
  const Row rows[] = {{"plain object", line, line}, {"attribute", attribute, referenceId}, {"field", field, text}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Watch(row.changed);
    // Cleared after Watch, which opens the object for write itself and could leave lines of its
    // own.
    kvs::testing::journal("kvtyp.objmgr").clear();
    Touch(row.changed);
    // Comparing the whole list also rules out a second notice, such as one naming the attribute
    // beside its block reference.
    EXPECT_EQ(Notices(), (std::vector<std::string>{Notice(row.named, 1)}));
  }
}

// No notice while bit 0x4 is set or without a platform object; a change while the drawing is saved is
// told (the plain entity has no save-time skip).
TEST_F(KvsDbObjectReactorTest, NoNoticesWhileGoneOrWithoutPlatformObjectButWhileSaving) {
  const AcDbObjectId line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  Watch(line);
  enum class Arrange { Gone, Saving, NoPlatformObject };
  const std::pair<const char*, Arrange> rows[] = {
      {"bit 0x4", Arrange::Gone}, {"saving", Arrange::Saving}, {"no platform object", Arrange::NoPlatformObject}};
  // The row without a platform object has to stay last: the other two arrangements are undone at
  // the end of the loop, but the carrier does not get its platform object back.
  for (const auto& [name, arrange] : rows) {
    SCOPED_TRACE(name);
    if (arrange == Arrange::Gone) m_platform->m_lStatus |= KVS_DB_HOST_GONE;
    if (arrange == Arrange::Saving) gEventsCaller.m_savingDbs.Add(m_db);
    if (arrange == Arrange::NoPlatformObject)
      With<kvsDbObject>(m_carrier, AcDb::kForWrite, [](kvsDbObject* carrier) { carrier->setDbObject(nullptr); });
    kvs::testing::journal("kvtyp.objmgr").clear();
    Touch(line);
    if (arrange == Arrange::Saving)
      EXPECT_EQ(Notices(), (std::vector<std::string>{Notice(line, 1)}));
    else
      EXPECT_TRUE(Notices().empty());
    // Still valid after the carrier has let go of the platform object, because the fixture holds a
    // reference. Clearing a bit that was not set changes nothing.
    m_platform->m_lStatus &= ~KVS_DB_HOST_GONE;
    gEventsCaller.m_savingDbs.RemoveAll();
  }
}

// An erase (not an unerase) is a notice of kind 2, sent with the erased object held open.
TEST_F(KvsDbObjectReactorTest, ErasedSendsKindTwoWithTheObjectHeldOpen) {
  const AcDbObjectId line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  Watch(line);
  HeldCheckingManager manager(*m_previous);
  manager.watched = line;
  gpKvObjManager = &manager;
  kvs::testing::journal("kvtyp.objmgr").clear();
  Erase(line);
  const std::vector<std::string> erased = Notices();
  // Counts the kind 2 line instead of comparing the list, so other notices may accompany the
  // erase, but the erase itself must be told exactly once.
  EXPECT_EQ(std::count(erased.begin(), erased.end(), Notice(line, 2)), 1);
  // Guards front() below, which is undefined on an empty vector.
  ASSERT_FALSE(manager.held.empty());
  EXPECT_TRUE(manager.held.front()) << "held open for the erase notice";

  kvs::testing::journal("kvtyp.objmgr").clear();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, line, AcDb::kForWrite, true), Acad::eOk);
  EXPECT_EQ(object->erase(false), Acad::eOk);
  object->close();
  // Rules out kind 2 alone; an unerase may still cause notices of another kind.
  for (const std::string& notice : Notices()) EXPECT_NE(notice, Notice(line, 2));

  // The line is alive again after the unerase, so it can be erased a second time, now with bit 0x4
  // set, and no notice of any kind may come.
  m_platform->m_lStatus |= KVS_DB_HOST_GONE;
  kvs::testing::journal("kvtyp.objmgr").clear();
  Erase(line);
  EXPECT_TRUE(Notices().empty());
  // The global must stop pointing at manager before that local is destroyed at the end of the
  // test.
  gpKvObjManager = m_previous;
}

}  // namespace KVS_UNITY_ID
}  // namespace
