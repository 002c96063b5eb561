// The 2D constraints manager's binding: the scope kinds it resolves to a group, what it makes on the
// way, its refusals, and rebinding after the group is gone; and the native gate's managers.
#include "C2dConstrManFixture.h"

#include "IGate/CKvNativeGate.h"

#include <Host/AcGePlane.h>
#include <KT/Testing/KtTesting.h>
#include <Windows/Testing/Faults.h>
#include <gmock/gmock.h>

#include <functional>
#include <optional>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestPlanarSketch;
using kvs::testing::gate::DependentsObject;
using testing::ElementsAre;

class C2dBindingTest : public kvs::testing::gate::C2dConstrManTest {
 protected:
  static AcGePlane WorkPlane(const AcDbObjectId& groupId) {
    AcDbAssoc2dConstraintGroup* group = nullptr;
    EXPECT_EQ(acdbOpenObject(group, groupId, AcDb::kForRead), Acad::eOk);
    const AcGePlane plane = group ? group->getWorkPlane() : AcGePlane();
    if (group) group->close();
    return plane;
  }
  AcDbObjectIdArray Actions() const {
    const AcDbObjectId networkId = AcDbAssocNetwork::getInstanceFromObject(m_db->modelSpaceId(), false);
    if (networkId.isNull()) return AcDbObjectIdArray();
    AcDbAssocNetwork* network = nullptr;
    EXPECT_EQ(acdbOpenObject(network, networkId, AcDb::kForRead), Acad::eOk);
    AcDbObjectIdArray actions = network->getActions();
    network->close();
    return actions;
  }
  // The group id a manager is bound to (through its platform id).
  static AcDbObjectId Bound(C2dConstrMan* manager) { return manager->groupHostId(); }
};

// Each row prepares a scope; init (scope, create) answers, binds and logs as the row says.
TEST_F(C2dBindingTest, ScopesResolveToTheirGroups) {
  const AcDbObjectId modelGroup = AddGroup();
  enum Made { kNothing, kGroup };
  struct Row {
    const char* name;
    std::function<kvsWorkID()> scope;  // prepares the drawing; the scope to bind
    bool create;
    HRESULT hr;
    std::function<AcDbObjectId()> group;  // the group bound afterwards (null: unbound)
    std::vector<std::string> logged;
    Made made = kNothing;
  };
  AcDbObjectId erased, sketchGroup;
  TestPlanarSketch* groupSketch = nullptr;
  const std::vector<Row> rows = {
      {"current space, its group", [] { return kvsWorkID(); }, false, S_OK, [&] { return modelGroup; }, {}},
      {"no current space",
       [&] {
         acdbHostApplicationServices()->setWorkingDatabase(nullptr);
         return kvsWorkID();
       },
       false, E_FAIL, [] { return AcDbObjectId(); }, {"WARNING(80004005) 'RETWARNIF marco, expr: !pDoc '"}},
      {"a constraint id",
       [&] {
         kvsWorkID id = kvs::testing::gate::NewWorkId();
         kvs::testing::kvtyp::subentIdent().setSubent(id, {WorkId(modelGroup), KVS_SUBENT_CONSTRAINT, 7});
         return id;
       },
       false, S_OK, [&] { return modelGroup; }, {}},
      {"a group id", [&] { return WorkId(modelGroup); }, false, S_OK, [&] { return modelGroup; }, {}},
      {"an erased group",
       [&] {
         erased = AddGroup();
         Erase(erased);
         return WorkId(erased);
       },
       true, E_FAIL, [] { return AcDbObjectId(); },
       {"WARNING(80004005) 'RETWARNIF marco, expr: odScopeId_arg.isErased() '"}},
      {"an object whose dependents lead to a group",
       [&] {
         // The group's geometry dependency on a line is a persistent reactor of the line.
         const AcDbObjectId line = AddLine();
         AcDbAssoc2dConstraintGroup* group = nullptr;
         EXPECT_EQ(acdbOpenObject(group, modelGroup, AcDb::kForWrite), Acad::eOk);
         AcConstrainedGeometry* node = nullptr;
         EXPECT_EQ(group->addConstrainedGeometry(AcDbFullSubentPath(line, AcDb::kEdgeSubentType, 1), node),
                   Acad::eOk);
         group->close();
         const std::vector<AcDbObjectId> reactors = kvs::testing::gate::PersistentReactors(line);
         EXPECT_EQ(reactors.size(), 1u);
         DependentsObject* object = DependentsObject::registerNew();
         object->dependents = {kvs::testing::gate::NewWorkId(), WorkId(line), WorkId(reactors.at(0))};
         return object->m_ID;
       },
       false, S_OK, [&] { return modelGroup; }, {}},
      {"a top document",
       [&] {
         gpKvObjManager->RegisterObject(m_top);
         return m_top->getWorkID();
       },
       true, E_INVALIDARG, [] { return AcDbObjectId(); },
       {"ERROR(80070057) 'RETERRIF marco, expr: !pDoc.p->isSub() '"}},
      {"an unknown id", [] { return kvs::testing::gate::NewWorkId(); }, true, E_INVALIDARG,
       [] { return AcDbObjectId(); }, {"ERROR(80070057) 'RETERRIF marco, expr: !pScope '"}},
      {"neither document nor sketch", [] { return DependentsObject::registerNew()->m_ID; }, true, E_INVALIDARG,
       [] { return AcDbObjectId(); }, {"ERROR(80070057) 'RETERRIF marco, expr: !pPS '"}},
      {"a group with its sketch",
       [&] {
         sketchGroup = AddGroup(AcGePlane(AcGePoint3d(0, 0, 4), AcGeVector3d::kZAxis));
         AcDbObjectId line;
         groupSketch = AddSketch(&line);
         AcDbObject* object = nullptr;
         EXPECT_EQ(acdbOpenObject(object, sketchGroup, AcDb::kForWrite), Acad::eOk);
         object->addPersistentReactor(line);
         object->close();
         return WorkId(sketchGroup);
       },
       false, S_OK, [&] { return sketchGroup; }, {}},
      {"a sketch whose group id has no host object",
       [&] {
         TestPlanarSketch* sketch = AddSketch();
         sketch->groupId = kvs::testing::gate::NewWorkId();
         return sketch->m_ID;
       },
       true, E_FAIL, [] { return AcDbObjectId(); },
       {"ERROR(80004005) 'RETERRIF marco, expr: !gIdsManager.LookupByKvsId(idCG, odidScope) '"}},
      {"a sketch without gate document",
       [&] {
         TestPlanarSketch* sketch = AddSketch();
         sketch->document = nullptr;
         return sketch->m_ID;
       },
       true, E_FAIL, [] { return AcDbObjectId(); }, {"ERROR(80004005) 'RETERRIF marco, expr: !pCDoc '"}},
      {"the same in mode 64",
       [&] {
         gpKvObjManager->SetMode(KVS_2DC_SKETCH_MODE);
         TestPlanarSketch* sketch = AddSketch();
         sketch->document = nullptr;
         return sketch->m_ID;
       },
       true, E_FAIL, [] { return AcDbObjectId(); }, {"ERROR(80004005) 'RETERRIF marco, expr: !pCDoc '"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kvsWorkID scope = row.scope();
    const std::size_t lines = MonitorLines().size();
    const std::size_t actions = Actions().length();
    C2dConstrMan* manager = NewManager();
    EXPECT_EQ(manager->init(scope, row.create), row.hr);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    gpKvObjManager->SetMode(0);
    EXPECT_EQ(LinesSince(lines), row.logged);
    EXPECT_EQ(Bound(manager), row.group());
    EXPECT_EQ(manager->isInitialized(), !row.group().isNull());
    EXPECT_EQ(manager->scopeId(), scope);
    EXPECT_EQ(Actions().length(), actions) << "nothing made";
    EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
    if (!row.group().isNull()) {
      EXPECT_EQ(manager->getGroupId(), WorkId(row.group()));
      EXPECT_EQ(manager->getDocumentId(), m_space->getWorkID());
    }
  }
  // The sketch of a group that has one.
  C2dConstrMan* manager = NewManager();
  ASSERT_EQ(manager->init(WorkId(sketchGroup), false), S_OK);
  EXPECT_EQ(manager->getSketchId(), groupSketch->m_ID);
}

// A document without a group: unbound with create false, a group on the manager's plane (or on the
// UCS without one) with create true.
TEST_F(C2dBindingTest, SubDocumentGroupIsMadeOnlyWhenAsked) {
  gpKvObjManager->RegisterObject(m_space);
  const KvGePlane raised(KvGePoint3d(0, 0, 3), KvGeVector3d::kXAxis, KvGeVector3d::kYAxis);
  for (const KvGePlane* plane : {static_cast<const KvGePlane*>(&raised), static_cast<const KvGePlane*>(nullptr)}) {
    SCOPED_TRACE(plane ? "the manager's plane" : "the UCS");
    C2dConstrMan* manager = NewManager(plane);
    const std::size_t actions = Actions().length();
    EXPECT_EQ(manager->init(m_space->getWorkID(), false), S_FALSE);
    EXPECT_FALSE(manager->isInitialized());
    EXPECT_EQ(Actions().length(), actions);

    ASSERT_EQ(manager->init(m_space->getWorkID(), true), S_OK);
    ASSERT_EQ(Actions().length(), actions + 1);
    EXPECT_EQ(Bound(manager), Actions()[actions]);
    const AcGePlane expected = plane ? AcGePlane(AcGePoint3d(0, 0, 3), AcGeVector3d::kZAxis) : AcGePlane();
    EXPECT_TRUE(WorkPlane(Bound(manager)).isCoplanarTo(expected));
    EXPECT_TRUE(manager->getSketchId().isNull());
    Forget(manager);
    ReleaseAll(manager);  // the empty group goes with it
  }
}

// A sketch without a group gets one although create is false: on its plane, in its space's network,
// with the sketch's entity as persistent reactor, and its id handed to the sketch.
TEST_F(C2dBindingTest, SketchWithoutGroupGetsOne) {
  AcDbObjectId line;
  TestPlanarSketch* sketch = AddSketch(&line);
  sketch->plane = KvGePlane(KvGePoint3d(0, 0, 5), KvGeVector3d::kXAxis, KvGeVector3d::kYAxis);
  kvs::testing::journal("kvxctl.samples").clear();
  C2dConstrMan* manager = NewManager();
  ASSERT_EQ(manager->init(sketch->m_ID, false), S_OK);
  const AcDbObjectId group = Bound(manager);
  ASSERT_FALSE(group.isNull());
  EXPECT_EQ(sketch->groupId, WorkId(group));
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").size(), 1u);
  EXPECT_EQ(Actions()[Actions().length() - 1], group);
  EXPECT_TRUE(WorkPlane(group).isCoplanarTo(AcGePlane(AcGePoint3d(0, 0, 5), AcGeVector3d::kZAxis)));
  EXPECT_THAT(kvs::testing::gate::PersistentReactors(group), ElementsAre(line));
  EXPECT_EQ(manager->getSketchId(), sketch->m_ID);
  EXPECT_EQ(manager->getDocumentId(), m_space->getWorkID());

  // A second manager finds it through the sketch; the sketch's group outlives both.
  C2dConstrMan* second = NewManager();
  EXPECT_EQ(second->init(sketch->m_ID, false), S_OK);
  EXPECT_EQ(Bound(second), group);
  Forget(manager);
  Forget(second);
  ReleaseAll(manager);
  ReleaseAll(second);
  EXPECT_TRUE(kvs::testing::gate::IsClosed(group));
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, group, AcDb::kForRead), Acad::eOk) << "the group stays";
  if (object) object->close();
}

// A bound manager whose group opens keeps its binding without resolving again; once the group is
// erased the next call binds anew from the scope.
TEST_F(C2dBindingTest, RebindsOnlyWhenTheGroupIsGone) {
  C2dConstrMan* manager = NewManager();
  ASSERT_EQ(manager->init(kvsWorkID(), true), S_OK);
  const AcDbObjectId first = Bound(manager);
  ASSERT_FALSE(first.isNull());

  acdbHostApplicationServices()->setWorkingDatabase(nullptr);  // resolving again would fail
  EXPECT_EQ(manager->init(kvsWorkID(), true), S_OK);
  EXPECT_EQ(Bound(manager), first);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);

  Erase(first);
  EXPECT_EQ(manager->init(kvsWorkID(), false), S_FALSE) << "no group any more, none made";
  EXPECT_FALSE(manager->isInitialized());
  EXPECT_EQ(manager->init(kvsWorkID(), true), S_OK);
  EXPECT_NE(Bound(manager), first);
  EXPECT_FALSE(Bound(manager).isNull());
}

// The native gate's slot 79: a bound manager, an unbound one, none on a failure (its block freed),
// none when memory runs out.
TEST_F(C2dBindingTest, NativeGateHandsOutManagers) {
  CKvNativeGate gate;
  const AcDbObjectId group = AddGroup();
  gpKvObjManager->RegisterObject(m_top);
  const KvGePlane plane(KvGePoint3d(0, 0, 9), KvGeVector3d::kXAxis, KvGeVector3d::kYAxis);
  struct Row {
    const char* name;
    kvsWorkID scope;
    bool allocationFails;
    bool manager;
    bool bound;
  };
  const Row rows[] = {
      {"a scope that binds", WorkId(group), false, true, true},
      {"a document without a group on the plane", kvsWorkID(), false, true, false},
      {"a top document", m_top->getWorkID(), false, false, false},
      {"no memory", WorkId(group), true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t blocks = kvs::testing::kt::liveBlocks().size();
    if (row.allocationFails) kvs::testing::failNthAllocation(1);
    IKvs2dConstraintsManager* made = gate.Get2dConstraintsManager(row.scope, &plane);
    kvs::testing::faults().clear();
    ASSERT_EQ(made != nullptr, row.manager);
    if (!made) {
      EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), blocks) << "the manager's block is freed";
      continue;
    }
    auto* manager = static_cast<C2dConstrMan*>(made);
    EXPECT_EQ(manager->GetRefCount(), 1) << "the caller's reference";
    EXPECT_EQ(manager->isInitialized(), row.bound);
    if (row.bound) {
      EXPECT_EQ(manager->getGroupId(), WorkId(group));
    }
    EXPECT_EQ(made->Release(), 0u);
    EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), blocks);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
