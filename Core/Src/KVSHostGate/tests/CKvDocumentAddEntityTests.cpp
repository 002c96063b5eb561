// Tests of the add operation for platform entities and objects already bound: the custom entity, the
// linking rule, pending references, an object carried in another drawing, added twice or erased
// through the platform.
#include "AddObjectFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate::add;

TEST_F(AddObjectTest, PlatformEntityGetsItsCustomEntity) {
  kvs::testing::kvtyp::objManager().bumpStamp();
  kvs::testing::kvtyp::objManager().bumpStamp();
  MObjPtr<IKvObject> object = NewObject(kvs::testing::CLSID_TestShape);
  Entity(object)->m_visibility = 0;  // invisible
  AppendWatcher watcher(true);
  m_db->addReactor(&watcher);
  ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
  m_db->removeReactor(&watcher);
  EXPECT_TRUE(gMadeForShape) << "made for the wrapped class";
  // The own-append flag is raised exactly around the close.
  EXPECT_EQ(gClosesAppending, std::vector<bool>{true});
  EXPECT_FALSE(gGateAppending);
  EXPECT_EQ(watcher.events, (std::vector<std::string>{"appended", "modified+"}));
  EXPECT_EQ(DbObject(object)->m_lStamp, 2) << "the object manager's stamp";

  AcDbObject* made = nullptr;
  ASSERT_EQ(acdbOpenObject(made, gIdsManager.getIdByKvsId(object->getWorkID()), AcDb::kForRead), Acad::eOk);
  auto* entity = kvsDbObject::cast(made);
  ASSERT_TRUE(entity);
  EXPECT_EQ(entity->dbObject(), DbObject(object)) << "bound";
  EXPECT_EQ(entity->visibility(), AcDb::kInvisible);
  EXPECT_EQ(entity->linetypeId(), m_db->celtype()) << "the database defaults";
  made->close();

  // When no custom entity can be made for the class, a plain one carries the object; a visible object
  // stays visible.
  gMakeNothing = true;
  MObjPtr<IKvObject> second = NewObject(kvs::testing::CLSID_TestShape);
  ASSERT_EQ(m_space->AddObjectToDocument(second), S_OK);
  ASSERT_EQ(acdbOpenObject(made, gIdsManager.getIdByKvsId(second->getWorkID()), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(made->isA(), kvsDbObject::desc());
  EXPECT_EQ(AcDbEntity::cast(made)->visibility(), AcDb::kVisible);
  made->close();
}

// The custom entity comes from the constructor pool: a plain kvsDbObject for a class id bound to no slot,
// an object of the run-time class for one bound.
TEST_F(AddObjectTest, TheCustomEntityIsOfTheClassBoundToTheClassId) {
  gAcObjectConstructors.RemoveKey(kvs::testing::CLSID_TestShape);
  AcRxClass* bound = nullptr;
  for (const bool bind : {false, true}) {
    SCOPED_TRACE(bind ? "bound" : "unbound");
    if (bind) bound = kvs::testing::gate::BindRunTimeClass(kvs::testing::CLSID_TestShape, u"kvsDbObjectShape");
    MObjPtr<IKvObject> object = NewObject(kvs::testing::CLSID_TestShape);
    ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
    AcDbObject* made = nullptr;
    ASSERT_EQ(acdbOpenObject(made, gIdsManager.getIdByKvsId(object->getWorkID()), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(made->isA(), bind ? bound : kvsDbObject::desc());
    EXPECT_EQ(static_cast<kvsDbObject*>(made)->dbObject(), DbObject(object));
    made->close();
  }
  EXPECT_FALSE(gMadeForShape);
}

TEST_F(AddObjectTest, AnObjectThatNamedAnotherHostObjectKeepsBoth) {
  const AcDbObjectId previous = AddLine();
  MObjPtr<IKvObject> linked = Line();
  dynamic_cast<CDbObject*>(linked.p)->m_acadId = previous;
  ASSERT_EQ(m_space->AddObjectToDocument(linked), S_OK);
  const AcDbObjectId made = HostIdOf(linked);
  EXPECT_NE(made, previous);
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(previous, false), linked->getWorkID());
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(made, false), linked->getWorkID());

  // Without one: a plain link of the one id.
  MObjPtr<IKvObject> fresh = Line();
  ASSERT_EQ(m_space->AddObjectToDocument(fresh), S_OK);
  EXPECT_EQ(gIdsManager.getIdByKvsId(fresh->getWorkID()), HostIdOf(fresh));
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(previous, false), linked->getWorkID());
}

TEST_F(AddObjectTest, PendingReferencesBecomePersistentReactors) {
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accepted" : "refused");
    gAcceptReferences = accept;
    MObjPtr<IKvObject> object = NewObject(kvs::testing::CLSID_TestShape);
    const AcDbObjectId resident = AddLine();
    AcDbObject* open = nullptr;
    ASSERT_EQ(acdbOpenObject(open, resident, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(DbObject(object)->addPendingReference(open, u"Start"), S_OK);
    // An object in no database cannot follow anything: deleted (the heap check at the end holds it).
    ASSERT_EQ(DbObject(object)->addPendingReference(new AcDbLine, u"Loose"), S_OK);

    ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
    const AcDbObjectId made = gIdsManager.getIdByKvsId(object->getWorkID());
    ASSERT_EQ(acdbOpenObject(open, resident, AcDb::kForWrite), Acad::eOk) << "closed";
    EXPECT_EQ(open->hasPersistentReactor(made), accept);
    open->close();
    EXPECT_EQ(DbObject(object)->pendingReferences(), nullptr) << "emptied";
  }
}

// An object carried live in another drawing is refused here (E_FAIL, nothing made): a carrier here would
// hold the very same object, which the other drawing's erase would then change. The other drawing's
// erase reaches its own carrier and object only; once that carrier is gone the object may come here.
TEST_F(AddObjectTest, AnObjectCarriedLiveInAnotherDrawingIsRefused) {
  auto* other = new AcDbDatabase(true, true);
  IKvDocumentPtr otherTop = gKvDocManager.GetOrCreateDocument(other, true);
  IKvDocumentPtr otherSpace = gKvDocManager.GetSpaceDocument(other->modelSpaceId(), false);
  ASSERT_TRUE(!!otherTop && !!otherSpace);
  for (const BoundKind& c : BoundKinds()) {
    SCOPED_TRACE(c.what);
    MObjPtr<IKvObject> object = c.make();
    ASSERT_EQ((c.top ? otherTop : otherSpace)->AddObjectToDocument(object), S_OK);
    const AcDbObjectId there = HostIdOf(object);
    ASSERT_EQ(there.database(), other);
    const kvsWorkID workId = object->getWorkID();

    const int entities = SpaceEntities();
    const std::size_t logged = MonitorLines().size();
    EXPECT_EQ((c.top ? m_top : m_space)->AddObjectToDocument(object), E_FAIL);
    EXPECT_TRUE(LoggedSince(logged, "CarriedElsewhere(object, m_pDbBase)"));
    EXPECT_EQ(SpaceEntities(), entities);
    EXPECT_EQ(HostIdOf(object), there);
    EXPECT_EQ(object->getWorkID(), workId);
    EXPECT_EQ(gIdsManager.getIdByKvsId(workId), there);
    EXPECT_EQ(DbObject(object)->m_documentId, c.top ? otherTop->getKey() : otherSpace->getWorkID());

    // The other drawing's erase: its carrier goes, and the object may now be carried here.
    AcDbObject* carrier = nullptr;
    ASSERT_EQ(acdbOpenObject(carrier, there, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(carrier->erase(), Acad::eOk);
    carrier->close();
    ASSERT_EQ((c.top ? m_top : m_space)->AddObjectToDocument(object), S_OK);
    const AcDbObjectId here = HostIdOf(object);
    EXPECT_EQ(here.database(), m_db);
    EXPECT_EQ(gIdsManager.getIdByKvsId(object->getWorkID()), here);
    EXPECT_TRUE(there.isErased());
  }

  otherSpace.Release();
  otherTop.Release();
  gKvDocManager.DropDocument(other);
  gIdsManager.PurgeDatabase(other);
  delete other;
}

// Adding an object whose host object is in the drawing already makes no second one: S_FALSE.
TEST_F(AddObjectTest, AnObjectAddedTwiceHasOneHostObject) {
  std::vector<BoundKind> cases{{"geometry", false, [] { return Line(); }}};
  for (const BoundKind& kind : BoundKinds()) cases.push_back(kind);
  for (const BoundKind& c : cases) {
    SCOPED_TRACE(c.what);
    MObjPtr<IKvObject> object = c.make();
    IKvDocumentPtr& document = c.top ? m_top : m_space;
    ASSERT_EQ(document->AddObjectToDocument(object), S_OK);
    const AcDbObjectId first = HostIdOf(object);
    const int entities = SpaceEntities();
    EXPECT_EQ(document->AddObjectToDocument(object), S_FALSE);
    EXPECT_EQ(HostIdOf(object), first);
    EXPECT_EQ(SpaceEntities(), entities);
    EXPECT_EQ(gIdsManager.getIdByKvsId(object->getWorkID()), first);
  }
}

// An object whose host object was erased through the platform (the host-gone mark set) gets that host
// object back, un-erased, when it is added again; restoring asks for the mark and a host id.
TEST_F(AddObjectTest, AnObjectErasedThroughThePlatformGetsItsHostObjectBack) {
  MObjPtr<IKvObject> object = NewObject(kvs::testing::CLSID_TestShape);
  ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
  const AcDbObjectId first = HostIdOf(object);
  auto* bound = dynamic_cast<CDbObject*>(static_cast<IKvObject*>(object));
  ASSERT_NE(bound, nullptr);
  CKvDocument* space = AsDocument(m_space);
  EXPECT_EQ(space->RestoreErasedObject(object), E_FAIL) << "not marked";
  bound->m_lStatus |= KVS_DB_HOST_GONE;
  EXPECT_EQ(space->RestoreErasedObject(object), S_FALSE) << "its host object is live";

  const int entities = SpaceEntities();
  Erase(first);
  EXPECT_EQ(m_space->AddObjectToDocument(object), S_OK);
  EXPECT_EQ(HostIdOf(object), first);
  EXPECT_FALSE(first.isErased());
  EXPECT_EQ(bound->m_lStatus & KVS_DB_HOST_GONE, 0);
  EXPECT_EQ(SpaceEntities(), entities);
  EXPECT_EQ(m_space->AddObjectToDocument(object), S_FALSE) << "added twice, one host object";

  MObjPtr<IKvObject> unbound = NewObject(kvs::testing::CLSID_TestShape);
  EXPECT_EQ(space->RestoreErasedObject(unbound), E_FAIL);
}

}  // namespace KVS_UNITY_ID
}  // namespace
