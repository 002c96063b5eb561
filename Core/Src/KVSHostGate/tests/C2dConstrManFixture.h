// 2D constraints manager fixture: a drawing with its model-space document, managers released at the
// end, groups and sketches to bind to, complex ids, and recording creation steps.
#pragma once

#include "ConstraintTestFixture.h"
#include "Constraints2d/C2dConstrMan.h"
#include "Constraints2d/C2dCreationSteps.h"
#include "Constraints2d/ConstraintGroupLookup.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/SketchSamples.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

// A platform object that is neither document nor sketch, with the dependents a test gives it.
class DependentsObject : public kvs::testing::SampleObjectBase<CDbObjectPrototype> {
 public:
  std::vector<kvsWorkID> dependents;

  // A new object registered with the object manager (which holds the one reference).
  static DependentsObject* registerNew() {
    auto* object = new DependentsObject;
    if (!object) return nullptr;
    object->AddRef();
    gpKvObjManager->RegisterObject(object);
    object->Release();
    return object;
  }

  HRESULT GetDependentIds(KvsArray<kvsWorkID>& ids) override {
    ids.RemoveAll();
    for (const kvsWorkID& id : dependents) ids.Add(id);
    return S_OK;
  }
};

class C2dConstrManTest : public ConstraintTest {
 protected:
  void SetUp() override {
    ConstraintTest::SetUp();
    m_top = gKvDocManager.GetOrCreateDocument(m_db, true);
    m_space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
    ASSERT_TRUE(m_top && m_space);
    m_previousSteps = SetC2dCreationSteps(C2dCreationSteps{});
  }
  void TearDown() override {
    for (C2dConstrMan* manager : m_managers) ReleaseAll(manager);
    m_managers.clear();
    // The sketches outlive the test in the object manager: they let go of the document now.
    for (kvs::testing::TestPlanarSketch* sketch : m_sketches) sketch->document = nullptr;
    m_sketches.clear();
    SetC2dCreationSteps(m_previousSteps);
    EXPECT_EQ(m_db->transactionManager()->numActiveTransactions(), 0) << "a transaction is left active";
    m_space = nullptr;
    m_top = nullptr;
    ConstraintTest::TearDown();
  }
  static void ReleaseAll(C2dConstrMan* manager) {
    while (manager && manager->Release() != 0) {
    }
  }

  // A new manager (one reference, released at the end unless the test releases it first).
  C2dConstrMan* NewManager(const KvGePlane* plane = nullptr) {
    auto* manager = new C2dConstrMan(plane);
    m_managers.push_back(manager);
    return manager;
  }
  // The test releases the manager itself.
  void Forget(C2dConstrMan* manager) { std::erase(m_managers, manager); }

  // The model space's network (made) and a new group of it on the plane.
  AcDbObjectId AddGroup(const AcGePlane& plane = AcGePlane()) {
    const AcDbObjectId networkId = AcDbAssocNetwork::getInstanceFromObject(m_db->modelSpaceId(), true);
    auto* group = new AcDbAssoc2dConstraintGroup(plane);
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, group), Acad::eOk);
    AcDbAssocNetwork* network = nullptr;
    EXPECT_EQ(acdbOpenObject(network, networkId, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(network->addAction(id, true), Acad::eOk);
    network->close();
    group->close();
    return id;
  }
  static kvsWorkID WorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }
  // The number of constraints of the group.
  static int ConstraintCount(const AcDbObjectId& groupId) {
    AcDbAssoc2dConstraintGroup* group = nullptr;
    if (acdbOpenObject(group, groupId, AcDb::kForRead) != Acad::eOk) return -1;
    AcArray<AcGeomConstraint*> constraints;
    group->getConstraints(constraints);
    group->close();
    return constraints.length();
  }
  // The dimensions in the drawing's model space.
  static int ModelSpaceDimensions(AcDbDatabase* db) {
    int count = 0;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return -1;
    AcDbBlockTableRecordIterator* iterator = nullptr;
    if (space->newIterator(iterator) == Acad::eOk) {
      for (; !iterator->done(); iterator->step()) {
        AcDbObjectId id;
        iterator->getEntityId(id);
        AcDbObject* object = nullptr;
        if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) continue;
        if (AcDbDimension::cast(object)) ++count;
        object->close();
      }
      delete iterator;
    }
    space->close();
    return count;
  }
  // The network's actions that still open (erased ones stay listed) and that `keep` accepts.
  template <class Keep>
  static int LiveActions(const AcDbObjectId& networkId, Keep keep) {
    AcDbAssocNetwork* network = nullptr;
    if (acdbOpenObject(network, networkId, AcDb::kForRead) != Acad::eOk) return 0;
    const AcDbObjectIdArray actions = network->getActions();
    network->close();
    int count = 0;
    for (int i = 0; i < actions.length(); ++i) {
      AcDbObject* object = nullptr;
      if (acdbOpenObject(object, actions[i], AcDb::kForRead) != Acad::eOk) continue;
      if (keep(object)) ++count;
      object->close();
    }
    return count;
  }
  // A sketch double in model space, linked to a new line, its document the model space.
  kvs::testing::TestPlanarSketch* AddSketch(AcDbObjectId* lineId = nullptr) {
    auto* sketch = kvs::testing::TestPlanarSketch::registerNew();
    const AcDbObjectId line = AddLine();
    EXPECT_TRUE(gIdsManager.Link(sketch->m_ID, line));
    sketch->document = m_space;
    m_sketches.push_back(sketch);
    if (lineId) *lineId = line;
    return sketch;
  }
  // A complex id of the chain of host objects.
  static kvsComplexWorkID Complex(std::initializer_list<AcDbObjectId> chain) {
    kvsComplexWorkID id;
    for (const AcDbObjectId& hostId : chain) id.append(WorkId(hostId));
    return id;
  }
  // The transaction entries of the undo journal ("start", "end", "abort").
  static std::vector<std::string> TransactionSteps() {
    std::vector<std::string> steps;
    for (const auto& entry : kvs::testing::journal("host.undo").entries())
      if (entry.kind == "start" || entry.kind == "end" || entry.kind == "abort") steps.push_back(entry.kind);
    return steps;
  }
  // The monitor lines since a count of lines.
  std::vector<std::string> LinesSince(std::size_t count) const {
    const std::vector<std::string> all = MonitorLines();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end());
  }

  IKvDocumentPtr m_top;
  IKvDocumentPtr m_space;
  std::vector<C2dConstrMan*> m_managers;
  std::vector<kvs::testing::TestPlanarSketch*> m_sketches;
  C2dCreationSteps m_previousSteps{};
};

}  // namespace kvs::testing::gate
